import { z } from "zod";
import { call } from "../ipc/call";
import { AccountChange, Invited, Session, Signed, Standing, User } from "../ipc/generated";

// Signing in and out, the account, its devices and picture, and choosing an org: one method per
// command, so that views never name a command themselves.
export const accountApi = {
  account: () => call(Standing, "account"),
  signIn: (email: string, password: string) => call(Signed, "sign_in", { email, password }),
  lookUpInvitation: (code: string) => call(Invited, "look_up_invitation", { code }),
  acceptInvitation: (code: string, password: string) => call(Signed, "accept_invitation", { code, password }),
  createOrg: (name: string) => call(Signed, "create_org", { name }),
  joinOrg: (code: string) => call(Signed, "join_org", { code }),
  switchOrg: (org: string) => call(Signed, "switch_org", { org }),
  signOut: () => call(z.null(), "sign_out"),
  pickPicture: () => call(User.nullable(), "pick_picture"),
  updateAccount: (change: AccountChange) => call(User, "update_account", { change }),
  changePassword: (current: string, password: string) => call(z.null(), "change_password", { current, password }),
  sessions: () => call(z.array(Session), "sessions"),
  endSession: (id: string) => call(z.null(), "end_session", { id }),
};
