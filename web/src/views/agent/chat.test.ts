import { describe, expect, it } from "vitest";
import type { Attachment, Chat, ChatView, Message } from "../../ipc/generated";
import { attachmentCard, clampWidth, compactionLine, groupByDay, mergeChanges, sinceOf, storedWidth } from "./chat";

function message(id: string, extra: Partial<Message> = {}): Message {
  return {
    id,
    chatId: "c1",
    role: "user",
    text: id,
    toolInput: null,
    toolStatus: null,
    toolOutput: null,
    proposalId: null,
    images: [],
    files: [],
    page: null,
    attachments: [],
    compacted: null,
    createdAt: 1,
    ...extra,
  };
}

const chat: Chat = { id: "c1", title: null, createdAt: 1, updatedAt: 2 };

describe("the panel's width", () => {
  it.each([
    { stored: "1000", window: 1200, width: 720 },
    { stored: "1000", window: 500, width: 320 },
    { stored: "1000", window: 2000, width: 800 },
    { stored: "100", window: 1200, width: 320 },
    { stored: "500.6", window: 1200, width: 501 },
    { stored: null, window: 1200, width: 416 },
    { stored: "0", window: 1200, width: 416 },
    { stored: "-5", window: 1200, width: 416 },
    { stored: "abc", window: 1200, width: 416 },
    { stored: "abc", window: 600, width: 360 },
  ])("stored $stored on a window of $window px is $width", ({ stored, window, width }) => {
    expect(clampWidth(storedWidth(stored), window)).toBe(width);
  });
});

describe("reading a chat again", () => {
  it("asks for what follows the last message and for the tools still running", () => {
    const view: ChatView = {
      chat,
      answering: true,
      messages: [message("u1"), message("t1", { role: "tool", toolStatus: "running" }), message("t2", { role: "tool", toolStatus: "done" }), message("t3", { role: "tool", toolStatus: "running" })],
    };
    expect(sinceOf(view)).toEqual({ after: "t3", refresh: ["t1", "t3"] });
    expect(sinceOf({ chat, answering: false, messages: [] })).toEqual({ after: null, refresh: [] });
  });

  it("replaces held messages in place and appends new ones in the order given", () => {
    const view: ChatView = { chat, answering: true, messages: [message("u1"), message("t1", { role: "tool", toolStatus: "running" }), message("c1")] };
    const merged = mergeChanges(view, {
      chat: { ...chat, title: "Hiring" },
      answering: false,
      messages: [message("n2"), message("t1", { role: "tool", toolStatus: "done" }), message("n3")],
    });
    expect(merged.messages.map((m) => [m.id, m.toolStatus])).toEqual([
      ["u1", null],
      ["t1", "done"],
      ["c1", null],
      ["n2", null],
      ["n3", null],
    ]);
    expect(merged.chat.title).toBe("Hiring");
    expect(merged.answering).toBe(false);
  });
});

describe("the chat list's days", () => {
  it("groups chats by the local day of their last change, in order of first appearance", () => {
    const now = new Date(2026, 4, 14, 15, 0);
    const at = (day: number, hour: number) => new Date(2026, 4, day, hour).getTime();
    const chats: Chat[] = [
      { ...chat, id: "a", updatedAt: at(14, 9) },
      { ...chat, id: "b", updatedAt: at(13, 23) },
      { ...chat, id: "c", updatedAt: at(14, 1) },
      { ...chat, id: "d", updatedAt: at(10, 12) },
    ];
    expect(groupByDay(chats, now, "en-US").map((g) => [g.heading, g.chats.map((c) => c.id)])).toEqual([
      ["Today", ["a", "c"]],
      ["Yesterday", ["b"]],
      ["Sun, May 10", ["d"]],
    ]);
  });
});

describe("what a compaction and an attachment card say", () => {
  it.each([
    [{ before: 12_345, after: 4_000 }, "· 12.3k → 4k tokens"],
    [{ before: 950, after: 12 }, "· 950 → 12 tokens"],
    [{ before: 2_500_000, after: 1_000 }, "· 2.5m → 1k tokens"],
    [null, null],
  ])("a compaction of %j shows %j", (compacted, line) => {
    expect(compactionLine(compacted, "en-US")).toBe(line);
  });

  const long = "An idea whose first line runs well past the sixty characters a card shows";
  it.each<[Attachment, { label: string; title: string; preview: string }]>([
    [
      { kind: "idea", id: "i1", body: "## **Bold** plan ![x](asset:a1)\n\nsecond line\nthird", tags: [], takenAt: 1 },
      { label: "Idea", title: "Bold plan", preview: "second line third" },
    ],
    [{ kind: "idea", id: "i2", body: long, tags: [], takenAt: 1 }, { label: "Idea", title: "An idea whose first line runs well past the sixty characters…", preview: "" }],
    [{ kind: "idea", id: "i3", body: "  \n ![](asset:a2)", tags: [], takenAt: 1 }, { label: "Idea", title: "Untitled idea", preview: "" }],
    [
      { kind: "publication", id: "p1", status: "processing", content: "", channels: [], scheduledAt: null, firstComment: null, files: [], tags: [], takenAt: 1 },
      { label: "Going out", title: "Untitled post", preview: "" },
    ],
    [
      { kind: "publication", id: "p2", status: "partially-published", content: "Launch\nday", channels: [], scheduledAt: null, firstComment: null, files: [], tags: [], takenAt: 1 },
      { label: "Partly published", title: "Launch", preview: "day" },
    ],
    [{ kind: "asset", id: "a1", title: "Logo.svg", data: {}, takenAt: 1 }, { label: "Library file", title: "Logo.svg", preview: "" }],
  ])("card of %#", (attachment, card) => {
    expect(attachmentCard(attachment)).toEqual(card);
  });
});
