import { z } from "zod";
import { call } from "../ipc/call";
import {
  type AccountRole,
  InviteAnswer,
  Member,
  OrgInvitationsAnswer,
  RemoveMemberAnswer,
  RevokeInvitationAnswer,
  SetMemberRoleAnswer,
} from "../ipc/generated";

// An org's members and invitations.
export const membersApi = {
  orgMembers: (org: string) => call(z.array(Member), "org_members", { org }),
  setMemberRole: (org: string, user: string, role: AccountRole) => call(SetMemberRoleAnswer, "set_member_role", { org, user, role }),
  // The member's own id leaves the org.
  removeMember: (org: string, user: string) => call(RemoveMemberAnswer, "remove_member", { org, user }),
  invite: (org: string, email: string, role: AccountRole) => call(InviteAnswer, "invite", { org, email, role }),
  invitations: (org: string) => call(OrgInvitationsAnswer, "org_invitations", { org }),
  revokeInvitation: (org: string, id: string) => call(RevokeInvitationAnswer, "revoke_invitation", { org, id }),
};
