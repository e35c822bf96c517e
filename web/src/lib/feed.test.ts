import { describe, expect, it } from "vitest";
import { feedEntries, type FeedEvent } from "./feed";

const created: FeedEvent = { kind: "created", at: 100, by: "u1" };
const started: FeedEvent = { kind: "started", at: 300 };
const completed: FeedEvent = { kind: "completed", at: 500 };
const thread = (id: string, createdAt: number) => ({ id, createdAt });

const names = (entries: ReturnType<typeof feedEntries>) => entries.map((entry) => entry.event?.kind ?? entry.thread?.id);

describe("the order of a feed", () => {
  it.each([
    ["events only", [created, started], [], false, ["created", "started"]],
    ["threads only", [], [thread("c1", 10), thread("c2", 20)], false, ["c1", "c2"]],
    ["interleaved by time", [created, started, completed], [thread("c1", 200), thread("c2", 400)], false, ["created", "c1", "started", "c2", "completed"]],
    ["an event before a thread of the same moment", [started], [thread("c1", 300)], false, ["started", "c1"]],
    ["later events held back while threads remain", [created, started, completed], [thread("c1", 200), thread("c2", 300)], true, ["created", "c1", "started", "c2"]],
    ["every event held back while no thread has loaded", [created], [], true, []],
    ["nothing held back once every thread is in", [created, completed], [thread("c1", 200)], false, ["created", "c1", "completed"]],
  ])("%s", (_, events, threads, more, order) => {
    expect(names(feedEntries(events, threads, more))).toEqual(order);
  });
});
