import { call } from "./call";
import {
  Account, Backup, Invitation, Knowledge, Member, Nothing, Session, SignedIn, Status, User,
  type OrgId, type SessionId,
} from "./schemas";
import { z } from "zod";

// One method per command: views never name a command themselves.
export const api = {
  account: () => call(Account, "account"),
  signIn: (email: string, password: string) => call(SignedIn, "sign_in", { email, password }),
  lookUpInvitation: (code: string) => call(Invitation, "look_up_invitation", { code }),
  acceptInvitation: (code: string, password: string) => call(SignedIn, "accept_invitation", { code, password }),
  createOrg: (name: string) => call(SignedIn, "create_org", { name }),
  joinOrg: (code: string) => call(SignedIn, "join_org", { code }),
  switchOrg: (org: OrgId) => call(SignedIn, "switch_org", { org }),
  signOut: () => call(Nothing, "sign_out"),
  orgMembers: (org: OrgId) => call(z.array(Member), "org_members", { org }),
  backup: () => call(Backup, "backup"),
  backUp: () => call(Nothing, "back_up"),
  status: () => call(Status, "status"),
  installUpdate: () => call(Nothing, "install_update"),
  pickPicture: () => call(User.nullable(), "pick_picture"),
  updateAccount: (change: { name: string }) => call(User, "update_account", { change }),
  changePassword: (current: string, password: string) => call(Nothing, "change_password", { current, password }),
  sessions: () => call(z.array(Session), "sessions"),
  endSession: (id: SessionId) => call(Nothing, "end_session", { id }),
  knowledge: () => call(Knowledge, "knowledge"),
};
