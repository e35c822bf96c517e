import { describe, expect, it } from "vitest";
import { BackupReport, Standing } from "./generated";

describe("the generated answer schemas", () => {
  it("reads each state of the account", () => {
    const user = { id: "u1", email: "a@b.c", name: "Ada", pictureAt: null };
    expect(Standing.parse({ state: "signed-out" })).toEqual({ state: "signed-out" });
    expect(Standing.parse({ state: "signed-in", user, orgs: [{ id: "o1", name: "Org", role: "admin" }], org: "o1" }).state).toBe("signed-in");
    expect(Standing.parse({ state: "unreachable", reason: "Down" })).toEqual({ state: "unreachable", reason: "Down" });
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
    expect(Standing.safeParse(answer).success).toBe(false);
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
    for (const status of forms) expect(BackupReport.safeParse({ needed: true, status, tables: [] }).success).toBe(true);
    expect(BackupReport.safeParse({ needed: true, status: { state: "waiting", on: ["nap"] }, tables: [] }).success).toBe(false);
    expect(BackupReport.safeParse({ needed: true, status: { state: "checking", table: "activity_tags" }, tables: [] }).success).toBe(false);
    expect(BackupReport.safeParse({ needed: true, status: { state: "done" }, tables: [], copy: null }).success).toBe(false);
  });
});
