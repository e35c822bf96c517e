// Generated from the records that the back end's commands read and answer, by the test
// PageModule.is_generated_from_the_registered_commands (tests/page/generated.test.cpp); do not edit
// it by hand. After changing a record or a command, run that test and move generated.ts.new over
// this file.
import { z } from "zod";

// The records.

/** What changes of the account. */
export const AccountChange = z.strictObject({
  name: z.string().nullable(),
});
export type AccountChange = z.output<typeof AccountChange>;

/** What the move waits for. */
export const Busy = z.enum(["run", "writer", "chat"]);
export type Busy = z.output<typeof Busy>;

export const DesktopSetup = z.strictObject({
  installed: z.boolean(),
  added: z.boolean(),
  current: z.boolean(),
});
export type DesktopSetup = z.output<typeof DesktopSetup>;

/** The event log saved to a file. */
export const Exported = z.strictObject({
  path: z.string(),
  entries: z.int().min(0),
});
export type Exported = z.output<typeof Exported>;

export const ItemKind = z.enum([
  "publication",
  "idea",
  "issue",
  "project",
  "ref",
  "org-strategy",
  "member-strategy",
  "skill",
  "lead",
  "proposal",
]);
export type ItemKind = z.output<typeof ItemKind>;

/** One shared item. */
export const Item = z.strictObject({
  kind: ItemKind,
  id: z.string(),
});
export type Item = z.output<typeof Item>;

export const McpConnection = z.strictObject({
  claudeDesktop: z.string(),
});
export type McpConnection = z.output<typeof McpConnection>;

/** An organisation named in an invitation. */
export const OrgNamed = z.strictObject({
  id: z.string().min(1),
  name: z.string(),
});
export type OrgNamed = z.output<typeof OrgNamed>;

/** One member having one item open. */
export const Presence = z.strictObject({
  member: z.string(),
  email: z.string(),
  item: Item,
});
export type Presence = z.output<typeof Presence>;

export const Role = z.enum(["admin", "member"]);
export type Role = z.output<typeof Role>;

/** One open invitation. */
export const Invitation = z.strictObject({
  id: z.string(),
  email: z.string(),
  role: Role,
  createdBy: z.string(),
  createdAt: z.int(),
  expiresAt: z.int(),
});
export type Invitation = z.output<typeof Invitation>;

/** What an invitation code offers. */
export const Invited = z.strictObject({
  email: z.string(),
  org: OrgNamed.nullable(),
  role: Role.nullable(),
  hasAccount: z.boolean(),
});
export type Invited = z.output<typeof Invited>;

/** An invitation just made. */
export const Made = z.strictObject({
  id: z.string(),
  code: z.string(),
  email: z.string(),
  role: Role,
  expiresAt: z.int(),
});
export type Made = z.output<typeof Made>;

/** A member of an organisation. */
export const Member = z.strictObject({
  userId: z.string().min(1),
  email: z.string(),
  name: z.string(),
  pictureAt: z.int().nullable(),
  role: Role,
  createdAt: z.int(),
});
export type Member = z.output<typeof Member>;

/** An organisation the user belongs to, with their role in it. */
export const Org = z.strictObject({
  id: z.string().min(1),
  name: z.string(),
  role: Role,
});
export type Org = z.output<typeof Org>;

/** A live message from the page. */
export const Said = z.discriminatedUnion("type", [
  z.strictObject({
    type: z.literal("open"),
    item: Item,
  }),
  z.strictObject({
    type: z.literal("close"),
  }),
  z.strictObject({
    type: z.literal("update"),
    data: z.string(),
  }),
  z.strictObject({
    type: z.literal("awareness"),
    data: z.string(),
  }),
  z.strictObject({
    type: z.literal("compact"),
    data: z.string(),
    upTo: z.int(),
  }),
]);
export type Said = z.output<typeof Said>;

/** One signed-in device of the account. */
export const Session = z.strictObject({
  id: z.string().min(1),
  device: z.string(),
  createdAt: z.int(),
  usedAt: z.int(),
  current: z.boolean(),
});
export type Session = z.output<typeof Session>;

/** A row the server did not take. */
export const Skipped = z.strictObject({
  id: z.string(),
  reason: z.string(),
});
export type Skipped = z.output<typeof Skipped>;

/** A kind of local data that moves. */
export const TableKind = z.enum([
  "leads",
  "blocklist",
  "tags",
  "notes",
  "runs",
  "scrapes",
  "usage",
  "researches",
  "activities",
  "activity-tags",
  "proposals",
  "choices",
  "transcripts",
  "engagements",
  "schedules",
  "responses",
  "profile-views",
  "refs",
  "chats",
  "messages",
  "message-images",
  "links",
  "files",
]);
export type TableKind = z.output<typeof TableKind>;

/** Where the move to the cloud stands. */
export const MoveStatus = z.discriminatedUnion("state", [
  z.strictObject({
    state: z.literal("needed"),
  }),
  z.strictObject({
    state: z.literal("waiting"),
    on: z.array(Busy),
  }),
  z.strictObject({
    state: z.literal("copying"),
  }),
  z.strictObject({
    state: z.literal("sending"),
    table: TableKind,
    sent: z.int().min(0),
    total: z.int().min(0),
  }),
  z.strictObject({
    state: z.literal("checking"),
    table: TableKind,
  }),
  z.strictObject({
    state: z.literal("failed"),
    reason: z.string(),
  }),
  z.strictObject({
    state: z.literal("done"),
  }),
]);
export type MoveStatus = z.output<typeof MoveStatus>;

/** How one kind's rows moved. */
export const TableReport = z.strictObject({
  table: TableKind,
  total: z.int().min(0),
  sent: z.int().min(0),
  merged: z.int().min(0),
  skipped: z.array(Skipped),
});
export type TableReport = z.output<typeof TableReport>;

/** Where the move of this computer's data to the cloud stands. */
export const BackupReport = z.strictObject({
  needed: z.boolean(),
  status: MoveStatus,
  tables: z.array(TableReport),
});
export type BackupReport = z.output<typeof BackupReport>;

/** Where updating this copy stands. In JSON, tagged by its state: */
export const Update = z.discriminatedUnion("state", [
  z.strictObject({
    state: z.literal("off"),
  }),
  z.strictObject({
    state: z.literal("unknown"),
  }),
  z.strictObject({
    state: z.literal("current"),
  }),
  z.strictObject({
    state: z.literal("downloading"),
    version: z.string(),
  }),
  z.strictObject({
    state: z.literal("ready"),
    version: z.string(),
  }),
  z.strictObject({
    state: z.literal("installing"),
    version: z.string(),
  }),
]);
export type Update = z.output<typeof Update>;

/** An account as the API server shows it. */
export const User = z.strictObject({
  id: z.string().min(1),
  email: z.string(),
  name: z.string(),
  pictureAt: z.int().nullable(),
});
export type User = z.output<typeof User>;

/** Who is signed in. */
export const Signed = z.strictObject({
  user: User,
  orgs: z.array(Org),
  org: z.string().min(1).nullable(),
});
export type Signed = z.output<typeof Signed>;

/** Where this device stands with its account. */
export const Standing = z.discriminatedUnion("state", [
  z.strictObject({
    state: z.literal("signed-out"),
  }),
  z.strictObject({
    state: z.literal("signed-in"),
    user: User,
    orgs: z.array(Org),
    org: z.string().min(1).nullable(),
  }),
  z.strictObject({
    state: z.literal("unreachable"),
    reason: z.string(),
  }),
]);
export type Standing = z.output<typeof Standing>;

/** The extension's versions. */
export const Versions = z.strictObject({
  bundled: z.string().nullable(),
  installed: z.string().nullable(),
  current: z.boolean(),
});
export type Versions = z.output<typeof Versions>;

// Each command's arguments and answer.

// check_for_update
export const CheckForUpdateArguments = z.strictObject({});
export type CheckForUpdateArguments = z.input<typeof CheckForUpdateArguments>;
export const CheckForUpdateAnswer = Update;
export type CheckForUpdateAnswer = z.output<typeof CheckForUpdateAnswer>;

// download_extension
export const DownloadExtensionArguments = z.strictObject({});
export type DownloadExtensionArguments = z.input<typeof DownloadExtensionArguments>;
export const DownloadExtensionAnswer = z.string();
export type DownloadExtensionAnswer = z.output<typeof DownloadExtensionAnswer>;

// export_logs
export const ExportLogsArguments = z.strictObject({});
export type ExportLogsArguments = z.input<typeof ExportLogsArguments>;
export const ExportLogsAnswer = Exported.nullable();
export type ExportLogsAnswer = z.output<typeof ExportLogsAnswer>;

// extension_versions
export const ExtensionVersionsArguments = z.strictObject({});
export type ExtensionVersionsArguments = z.input<typeof ExtensionVersionsArguments>;
export const ExtensionVersionsAnswer = Versions;
export type ExtensionVersionsAnswer = z.output<typeof ExtensionVersionsAnswer>;

// install_update
export const InstallUpdateArguments = z.strictObject({});
export type InstallUpdateArguments = z.input<typeof InstallUpdateArguments>;
export const InstallUpdateAnswer = z.null();
export type InstallUpdateAnswer = z.output<typeof InstallUpdateAnswer>;

// accept_invitation
export const AcceptInvitationArguments = z.strictObject({
  code: z.string(),
  password: z.string(),
});
export type AcceptInvitationArguments = z.input<typeof AcceptInvitationArguments>;
export const AcceptInvitationAnswer = Signed;
export type AcceptInvitationAnswer = z.output<typeof AcceptInvitationAnswer>;

// account
export const AccountArguments = z.strictObject({});
export type AccountArguments = z.input<typeof AccountArguments>;
export const AccountAnswer = Standing;
export type AccountAnswer = z.output<typeof AccountAnswer>;

// change_password
export const ChangePasswordArguments = z.strictObject({
  current: z.string(),
  password: z.string(),
});
export type ChangePasswordArguments = z.input<typeof ChangePasswordArguments>;
export const ChangePasswordAnswer = z.null();
export type ChangePasswordAnswer = z.output<typeof ChangePasswordAnswer>;

// create_org
export const CreateOrgArguments = z.strictObject({
  name: z.string(),
});
export type CreateOrgArguments = z.input<typeof CreateOrgArguments>;
export const CreateOrgAnswer = Signed;
export type CreateOrgAnswer = z.output<typeof CreateOrgAnswer>;

// end_session
export const EndSessionArguments = z.strictObject({
  id: z.string(),
});
export type EndSessionArguments = z.input<typeof EndSessionArguments>;
export const EndSessionAnswer = z.null();
export type EndSessionAnswer = z.output<typeof EndSessionAnswer>;

// invite
export const InviteArguments = z.strictObject({
  org: z.string(),
  email: z.string(),
  role: Role,
});
export type InviteArguments = z.input<typeof InviteArguments>;
export const InviteAnswer = Made;
export type InviteAnswer = z.output<typeof InviteAnswer>;

// join_org
export const JoinOrgArguments = z.strictObject({
  code: z.string(),
});
export type JoinOrgArguments = z.input<typeof JoinOrgArguments>;
export const JoinOrgAnswer = Signed;
export type JoinOrgAnswer = z.output<typeof JoinOrgAnswer>;

// look_up_invitation
export const LookUpInvitationArguments = z.strictObject({
  code: z.string(),
});
export type LookUpInvitationArguments = z.input<typeof LookUpInvitationArguments>;
export const LookUpInvitationAnswer = Invited;
export type LookUpInvitationAnswer = z.output<typeof LookUpInvitationAnswer>;

// org_invitations
export const OrgInvitationsArguments = z.strictObject({
  org: z.string(),
});
export type OrgInvitationsArguments = z.input<typeof OrgInvitationsArguments>;
export const OrgInvitationsAnswer = z.array(Invitation);
export type OrgInvitationsAnswer = z.output<typeof OrgInvitationsAnswer>;

// org_members
export const OrgMembersArguments = z.strictObject({
  org: z.string(),
});
export type OrgMembersArguments = z.input<typeof OrgMembersArguments>;
export const OrgMembersAnswer = z.array(Member);
export type OrgMembersAnswer = z.output<typeof OrgMembersAnswer>;

// pick_picture
export const PickPictureArguments = z.strictObject({});
export type PickPictureArguments = z.input<typeof PickPictureArguments>;
export const PickPictureAnswer = User.nullable();
export type PickPictureAnswer = z.output<typeof PickPictureAnswer>;

// presences
export const PresencesArguments = z.strictObject({});
export type PresencesArguments = z.input<typeof PresencesArguments>;
export const PresencesAnswer = z.array(Presence);
export type PresencesAnswer = z.output<typeof PresencesAnswer>;

// remove_member
export const RemoveMemberArguments = z.strictObject({
  org: z.string(),
  user: z.string(),
});
export type RemoveMemberArguments = z.input<typeof RemoveMemberArguments>;
export const RemoveMemberAnswer = z.null();
export type RemoveMemberAnswer = z.output<typeof RemoveMemberAnswer>;

// revoke_invitation
export const RevokeInvitationArguments = z.strictObject({
  org: z.string(),
  id: z.string(),
});
export type RevokeInvitationArguments = z.input<typeof RevokeInvitationArguments>;
export const RevokeInvitationAnswer = z.null();
export type RevokeInvitationAnswer = z.output<typeof RevokeInvitationAnswer>;

// say
export const SayArguments = z.strictObject({
  said: Said,
});
export type SayArguments = z.input<typeof SayArguments>;
export const SayAnswer = z.null();
export type SayAnswer = z.output<typeof SayAnswer>;

// sessions
export const SessionsArguments = z.strictObject({});
export type SessionsArguments = z.input<typeof SessionsArguments>;
export const SessionsAnswer = z.array(Session);
export type SessionsAnswer = z.output<typeof SessionsAnswer>;

// set_member_role
export const SetMemberRoleArguments = z.strictObject({
  org: z.string(),
  user: z.string(),
  role: Role,
});
export type SetMemberRoleArguments = z.input<typeof SetMemberRoleArguments>;
export const SetMemberRoleAnswer = z.null();
export type SetMemberRoleAnswer = z.output<typeof SetMemberRoleAnswer>;

// sign_in
export const SignInArguments = z.strictObject({
  email: z.string(),
  password: z.string(),
});
export type SignInArguments = z.input<typeof SignInArguments>;
export const SignInAnswer = Signed;
export type SignInAnswer = z.output<typeof SignInAnswer>;

// sign_out
export const SignOutArguments = z.strictObject({});
export type SignOutArguments = z.input<typeof SignOutArguments>;
export const SignOutAnswer = z.null();
export type SignOutAnswer = z.output<typeof SignOutAnswer>;

// switch_org
export const SwitchOrgArguments = z.strictObject({
  org: z.string(),
});
export type SwitchOrgArguments = z.input<typeof SwitchOrgArguments>;
export const SwitchOrgAnswer = Signed;
export type SwitchOrgAnswer = z.output<typeof SwitchOrgAnswer>;

// update_account
export const UpdateAccountArguments = z.strictObject({
  change: AccountChange,
});
export type UpdateAccountArguments = z.input<typeof UpdateAccountArguments>;
export const UpdateAccountAnswer = User;
export type UpdateAccountAnswer = z.output<typeof UpdateAccountAnswer>;

// add_to_claude_desktop
export const AddToClaudeDesktopArguments = z.strictObject({});
export type AddToClaudeDesktopArguments = z.input<typeof AddToClaudeDesktopArguments>;
export const AddToClaudeDesktopAnswer = DesktopSetup;
export type AddToClaudeDesktopAnswer = z.output<typeof AddToClaudeDesktopAnswer>;

// claude_desktop
export const ClaudeDesktopArguments = z.strictObject({});
export type ClaudeDesktopArguments = z.input<typeof ClaudeDesktopArguments>;
export const ClaudeDesktopAnswer = DesktopSetup;
export type ClaudeDesktopAnswer = z.output<typeof ClaudeDesktopAnswer>;

// mcp_connection
export const McpConnectionArguments = z.strictObject({});
export type McpConnectionArguments = z.input<typeof McpConnectionArguments>;
export const McpConnectionAnswer = McpConnection;
export type McpConnectionAnswer = z.output<typeof McpConnectionAnswer>;

// remove_from_claude_desktop
export const RemoveFromClaudeDesktopArguments = z.strictObject({});
export type RemoveFromClaudeDesktopArguments = z.input<typeof RemoveFromClaudeDesktopArguments>;
export const RemoveFromClaudeDesktopAnswer = DesktopSetup;
export type RemoveFromClaudeDesktopAnswer = z.output<typeof RemoveFromClaudeDesktopAnswer>;

// back_up
export const BackUpArguments = z.strictObject({});
export type BackUpArguments = z.input<typeof BackUpArguments>;
export const BackUpAnswer = z.null();
export type BackUpAnswer = z.output<typeof BackUpAnswer>;

// backup
export const BackupArguments = z.strictObject({});
export type BackupArguments = z.input<typeof BackupArguments>;
export const BackupAnswer = BackupReport;
export type BackupAnswer = z.output<typeof BackupAnswer>;

// The commands the back end serves, by name.
export const commands = {
  check_for_update: { arguments: CheckForUpdateArguments, answer: CheckForUpdateAnswer, raw: false },
  download_extension: { arguments: DownloadExtensionArguments, answer: DownloadExtensionAnswer, raw: false },
  export_logs: { arguments: ExportLogsArguments, answer: ExportLogsAnswer, raw: false },
  extension_versions: { arguments: ExtensionVersionsArguments, answer: ExtensionVersionsAnswer, raw: false },
  install_update: { arguments: InstallUpdateArguments, answer: InstallUpdateAnswer, raw: false },
  accept_invitation: { arguments: AcceptInvitationArguments, answer: AcceptInvitationAnswer, raw: false },
  account: { arguments: AccountArguments, answer: AccountAnswer, raw: false },
  change_password: { arguments: ChangePasswordArguments, answer: ChangePasswordAnswer, raw: false },
  create_org: { arguments: CreateOrgArguments, answer: CreateOrgAnswer, raw: false },
  end_session: { arguments: EndSessionArguments, answer: EndSessionAnswer, raw: false },
  invite: { arguments: InviteArguments, answer: InviteAnswer, raw: false },
  join_org: { arguments: JoinOrgArguments, answer: JoinOrgAnswer, raw: false },
  look_up_invitation: { arguments: LookUpInvitationArguments, answer: LookUpInvitationAnswer, raw: false },
  org_invitations: { arguments: OrgInvitationsArguments, answer: OrgInvitationsAnswer, raw: false },
  org_members: { arguments: OrgMembersArguments, answer: OrgMembersAnswer, raw: false },
  pick_picture: { arguments: PickPictureArguments, answer: PickPictureAnswer, raw: false },
  presences: { arguments: PresencesArguments, answer: PresencesAnswer, raw: false },
  remove_member: { arguments: RemoveMemberArguments, answer: RemoveMemberAnswer, raw: false },
  revoke_invitation: { arguments: RevokeInvitationArguments, answer: RevokeInvitationAnswer, raw: false },
  say: { arguments: SayArguments, answer: SayAnswer, raw: false },
  sessions: { arguments: SessionsArguments, answer: SessionsAnswer, raw: false },
  set_member_role: { arguments: SetMemberRoleArguments, answer: SetMemberRoleAnswer, raw: false },
  sign_in: { arguments: SignInArguments, answer: SignInAnswer, raw: false },
  sign_out: { arguments: SignOutArguments, answer: SignOutAnswer, raw: false },
  switch_org: { arguments: SwitchOrgArguments, answer: SwitchOrgAnswer, raw: false },
  update_account: { arguments: UpdateAccountArguments, answer: UpdateAccountAnswer, raw: false },
  add_to_claude_desktop: { arguments: AddToClaudeDesktopArguments, answer: AddToClaudeDesktopAnswer, raw: false },
  claude_desktop: { arguments: ClaudeDesktopArguments, answer: ClaudeDesktopAnswer, raw: false },
  mcp_connection: { arguments: McpConnectionArguments, answer: McpConnectionAnswer, raw: false },
  remove_from_claude_desktop: { arguments: RemoveFromClaudeDesktopArguments, answer: RemoveFromClaudeDesktopAnswer, raw: false },
  back_up: { arguments: BackUpArguments, answer: BackUpAnswer, raw: false },
  backup: { arguments: BackupArguments, answer: BackupAnswer, raw: false },
} as const;

export type Command = keyof typeof commands;
export type Arguments<C extends Command> = z.input<(typeof commands)[C]["arguments"]>;
export type Answer<C extends Command> = z.output<(typeof commands)[C]["answer"]>;
