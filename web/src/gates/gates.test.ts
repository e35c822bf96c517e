import { describe, expect, it } from "vitest";
import { acceptButton, acceptSentence, canAccept, isInvitationCode } from "./invitation";
import { leftOut, sendingShare, statusLine, waitingSentence } from "./move";
import type { Invited, MoveStatus } from "../ipc/generated";

const invitation = (over: Partial<Invited>): Invited => ({ email: "new@example.com", org: null, role: null, hasAccount: false, ...over });
const org: Invited["org"] = { id: "o1", name: "Northwind" };

describe("invitation codes", () => {
  it.each([
    ["1234", false],
    ["1234a", false],
    ["123456", false],
    [" 12345 ", true],
    ["12345", true],
  ])("%j is a code: %s", (typed, ok) => expect(isInvitationCode(typed)).toBe(ok));
});

describe("accepting an invitation", () => {
  it.each([
    [{ hasAccount: true }, "You already have an account: sign in to it.", "Sign in"],
    [{ hasAccount: false }, "Create your Quorvel account. You'll name your org next.", "Create account"],
    [{ hasAccount: true, org, role: "member" as const }, "Sign in to your account to join Northwind as member.", "Sign in and join"],
    [{ hasAccount: false, org, role: "admin" as const }, "You're invited to join Northwind as admin.", "Create account"],
    [{ hasAccount: false, org, role: null }, "You're invited to join Northwind.", "Create account"],
  ])("%j", (over, sentence, button) => {
    expect(acceptSentence(invitation(over))).toBe(sentence);
    expect(acceptButton(invitation(over))).toBe(button);
  });

  it("asks a new account for twelve characters and an existing one for any", () => {
    expect(canAccept(invitation({ hasAccount: false }), "a".repeat(11))).toBe(false);
    expect(canAccept(invitation({ hasAccount: false }), "a".repeat(12))).toBe(true);
    expect(canAccept(invitation({ hasAccount: true }), "a")).toBe(true);
    expect(canAccept(invitation({ hasAccount: true }), "")).toBe(false);
  });
});

describe("the move screen's wording", () => {
  it("names what the move waits on, the run first", () => {
    expect(waitingSentence(["chat", "run"])).toBe("Waiting for the run collecting your leads' activity and Claude finishing an answer in a chat to finish first.");
    expect(waitingSentence(["writer"])).toBe("Waiting for Claude finishing a proposal to finish first.");
    expect(waitingSentence(["run", "writer", "chat"])).toBe(
      "Waiting for the run collecting your leads' activity, Claude finishing a proposal and Claude finishing an answer in a chat to finish first.",
    );
  });

  it.each<[MoveStatus, string]>([
    [{ state: "needed" }, "Starting."],
    [{ state: "copying" }, "Copying your data on this computer."],
    [{ state: "sending", table: "profile-views", sent: 1500, total: 12000 }, "Sending profile views · 1,500 of 12,000"],
    [{ state: "checking", table: "message-images" }, "Checking images in chats arrived."],
    [{ state: "done" }, "Done. Opening Quorvel."],
  ])("%j reads %s", (status, line) => expect(statusLine(status)).toBe(line));

  it("fills the bar by share, full when there is nothing to send", () => {
    expect(sendingShare(0, 0)).toBe(1);
    expect(sendingShare(1500, 12000)).toBe(0.125);
    expect(sendingShare(13, 12)).toBe(1);
  });

  it("lists left-out rows with their count and the first row's reason", () => {
    const lines = leftOut({
      needed: true,
      status: { state: "done" },
      tables: [
        { table: "leads", total: 3, sent: 3, merged: 3, skipped: [] },
        {
          table: "refs",
          total: 9,
          sent: 9,
          merged: 6,
          skipped: [
            { id: "a", reason: "Too long" },
            { id: "b", reason: "Broken link" },
            { id: "c", reason: "Duplicate" },
          ],
        },
      ],
    });
    expect(lines).toEqual(["Refs: 3 · Too long"]);
  });
});
