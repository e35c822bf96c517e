import { describe, expect, it } from "vitest";
import type { Publication } from "../../../ipc/generated";
import { changeOf, firstDraftOf, saveMark, scheduleButton, splitAtTakes, titleOf, type Written } from "./rules";

const saved: Publication = {
  id: "p1",
  status: "draft",
  content: "Hiring is a team sport",
  channels: ["linkedin-a", "twitter-b"],
  scheduledAt: null,
  firstComment: null,
  media: [],
  posts: [],
  ideaId: null,
  refIds: [],
  tags: [],
  createdBy: "u-ada",
};
const same: Written = { content: saved.content, channels: ["linkedin-a", "twitter-b"], firstComment: "" };
const none = { content: null, channels: null, firstComment: null, refIds: null, tagIds: null };

describe("what a later save sends", () => {
  it.each<[string, Partial<Written>, ReturnType<typeof changeOf>]>([
    ["nothing when nothing changed", {}, null],
    ["nothing for the same channels in another order", { channels: ["twitter-b", "linkedin-a"] }, null],
    ["no content for a cleared text", { content: "" }, null],
    ["no content for a text of blanks", { content: "  \n " }, null],
    ["no channels for an empty set", { channels: [] }, null],
    ["nothing for a first comment of blanks, none being empty", { firstComment: "   " }, null],
    ["the new text alone", { content: "Hiring is a team sport!" }, { ...none, content: "Hiring is a team sport!" }],
    ["the channel set when one is dropped", { channels: ["linkedin-a"] }, { ...none, channels: ["linkedin-a"] }],
    ["the first comment trimmed", { firstComment: "  Read more: x.com \n" }, { ...none, firstComment: "Read more: x.com" }],
    ["a cleared text beside a new channel: the channels only", { content: "", channels: ["linkedin-a"] }, { ...none, channels: ["linkedin-a"] }],
  ])("%s", (_, change, expected) => {
    expect(changeOf(saved, { ...same, ...change })).toEqual(expected);
  });

  it("clears a saved first comment with an empty one", () => {
    expect(changeOf({ ...saved, firstComment: "Link below" }, same)).toEqual({ ...none, firstComment: "" });
  });
});

describe("the first save", () => {
  const seed = { content: "", ideaId: "i1", refIds: ["r1"], tagIds: [], assetIds: ["a-seed"] };
  it.each<[string, Written]>([
    ["text without a channel", { content: "Hello", channels: [], firstComment: "" }],
    ["a channel without text", { content: " \n", channels: ["linkedin-a"], firstComment: "" }],
  ])("is not made from %s", (_, written) => {
    expect(firstDraftOf(written, seed, [], [])).toBeNull();
  });

  it("carries the seed, the tags, the waiting files and a trimmed comment, or none", () => {
    const written = { content: "Hello", channels: ["linkedin-a"], firstComment: "  " };
    expect(firstDraftOf(written, seed, ["t1"], ["a-seed", "a-dropped"])).toEqual({
      content: "Hello",
      channels: ["linkedin-a"],
      firstComment: null,
      ideaId: "i1",
      refIds: ["r1"],
      tagIds: ["t1"],
      assetIds: ["a-seed", "a-dropped"],
    });
  });
});

describe("the save mark", () => {
  it.each<[number, boolean, Written, string]>([
    [1, false, { content: "", channels: [], firstComment: "" }, "Saving…"],
    [0, true, { content: "", channels: [], firstComment: "" }, "Saved"],
    [0, false, { content: "Hello", channels: [], firstComment: "" }, "Pick a channel to save it"],
    [0, false, { content: "  ", channels: ["x"], firstComment: "" }, "Write something to save it"],
    [0, false, { content: "", channels: [], firstComment: "" }, "Pick a channel to save it"],
    [0, false, { content: "Hello", channels: ["x"], firstComment: "" }, "Not saved yet"],
  ])("%d running, saved %s, %j: %s", (running, isSaved, written, mark) => {
    expect(saveMark(running, isSaved, written)).toBe(mark);
  });
});

describe("the part of a text past what a platform takes", () => {
  it.each<[string, string, number | null, string, string]>([
    ["fits", "hello", 10, "hello", ""],
    ["fits exactly", "hello", 5, "hello", ""],
    ["runs over", "hello world", 5, "hello", " world"],
    ["counts an emoji as one", "ab😀cd", 3, "ab😀", "cd"],
    ["counts a flag's two code points as two", "a🇫🇷b", 2, "a🇫", "🇷b"],
    ["keeps all without a known limit", "hello", null, "hello", ""],
  ])("%s", (_, text, takes, kept, excess) => {
    expect(splitAtTakes(text, takes)).toEqual({ kept, excess });
  });
});

describe("the scheduling button", () => {
  const ready: Written = { content: "Hello", channels: ["x"], firstComment: "" };
  it.each<[string, Publication["status"], Written, boolean, ReturnType<typeof scheduleButton>]>([
    ["a draft ready", "draft", ready, false, { kind: "schedule", hint: "Pick a moment to send it at, or publish it now.", disabled: false }],
    ["a draft without text", "draft", { ...ready, content: "" }, false, { kind: "schedule", hint: "Write something and pick a channel first.", disabled: true }],
    ["a draft with files uploading", "draft", ready, true, { kind: "schedule", hint: "Wait for the files to finish uploading.", disabled: true }],
    ["a scheduled post", "scheduled", ready, false, { kind: "reschedule", hint: "Pick another moment, or publish it now.", disabled: false }],
    ["a scheduled post with files uploading", "scheduled", ready, true, { kind: "reschedule", hint: "Wait for the files to finish uploading.", disabled: true }],
    ["a published post", "published", ready, false, { kind: "none" }],
  ])("%s", (_, status, written, uploading, expected) => {
    expect(scheduleButton(status, written, uploading)).toEqual(expected);
  });
});

it.each([
  ["", "Untitled"],
  ["\n  \nFirst line\nSecond", "First line"],
  ["  Padded  ", "Padded"],
])("the title of %j is %j", (content, title) => {
  expect(titleOf(content)).toBe(title);
});

