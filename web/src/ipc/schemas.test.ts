import { describe, expect, it } from "vitest";
import { Account, Backup, Status } from "./schemas";
import { sampleStatus } from "../../tests/fixtures";

describe("answer schemas", () => {
  it("reads each state of the account", () => {
    const user = { id: "u1", email: "a@b.c", name: "Ada", pictureAt: null };
    expect(Account.parse({ state: "signed-out" })).toEqual({ state: "signed-out" });
    expect(Account.parse({ state: "signed-in", user, orgs: [{ id: "o1", name: "Org", role: "admin" }], org: "o1" }).state).toBe("signed-in");
    expect(Account.parse({ state: "unreachable", reason: "Down" })).toEqual({ state: "unreachable", reason: "Down" });
  });

  it.each([
    ["an extra member", { state: "unreachable", reason: "x", extra: 1 }],
    ["an extra member when signed in", { state: "signed-in", user: { id: "u", email: "", name: "", pictureAt: null }, orgs: [], org: null, extra: 1 }],
    ["an unknown state", { state: "sleeping" }],
    ["an empty id", { state: "signed-in", user: { id: "", email: "", name: "", pictureAt: null }, orgs: [], org: null }],
    ["a fraction of a millisecond", { state: "signed-in", user: { id: "u", email: "", name: "", pictureAt: 1.5 }, orgs: [], org: null }],
    ["an unsafe integer", { state: "signed-in", user: { id: "u", email: "", name: "", pictureAt: 2 ** 60 }, orgs: [], org: null }],
    ["an unknown role", { state: "signed-in", user: { id: "u", email: "", name: "", pictureAt: null }, orgs: [{ id: "o", name: "O", role: "owner" }], org: null }],
  ])("refuses an account with %s", (_what, answer) => {
    expect(Account.safeParse(answer).success).toBe(false);
  });

  it("reads every form of the move status and refuses foreign ones", () => {
    const forms = [
      { state: "needed" },
      { state: "waiting", on: ["run", "writer", "chat"] },
      { state: "copying" },
      { state: "sending", table: "activities", sent: 300, total: 1200 },
      { state: "checking", table: "message-images" },
      { state: "failed", reason: "No room" },
      { state: "done" },
    ];
    for (const status of forms) expect(Backup.safeParse({ needed: true, status, tables: [] }).success).toBe(true);
    expect(Backup.safeParse({ needed: true, status: { state: "waiting", on: ["nap"] }, tables: [] }).success).toBe(false);
    expect(Backup.safeParse({ needed: true, status: { state: "checking", table: "activity_tags" }, tables: [] }).success).toBe(false);
    expect(Backup.safeParse({ needed: true, status: { state: "done" }, tables: [], copy: null }).success).toBe(false);
  });

  it("reads the status record and refuses one with a member it does not know", () => {
    expect(Status.safeParse(sampleStatus()).success).toBe(true);
    expect(Status.safeParse({ ...sampleStatus(), surprise: true }).success).toBe(false);
    expect(Status.safeParse({ ...sampleStatus(), toReview: { ...sampleStatus().toReview, later: 1 } }).success).toBe(false);
  });
});
