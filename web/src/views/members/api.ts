import { z } from "zod";
import { call } from "../../ipc/call";
import { Member } from "../../ipc/generated";

// An org's members and invitations.
export const membersApi = {
  orgMembers: (org: string) => call(z.array(Member), "org_members", { org }),
};
