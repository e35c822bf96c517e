import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeRelay, relayWire } from "../../../tests/fake-relay";
import { followSaved, putText, readText } from "./fragments";
import { pushSave } from "./parts";
import { Room } from "./room";

const idea = { kind: "idea", id: "i1" } as const;
let relay: FakeRelay;
let rooms: Room[] = [];

function open(name: string, body: string): Room {
  const room = new Room(idea, relayWire(relay, name).wire, (doc) => putText(doc, "page", "page", body));
  rooms.push(room);
  return room;
}

async function settle() {
  for (let i = 0; i < 3; i++) {
    await relay.settled();
    await vi.advanceTimersByTimeAsync(50);
  }
}

// What a view does when the thing's saved text changes: only the keeper may rebuild the part.
const follow = (room: Room, saved: string, produced: string | null) => room.keeps && followSaved(room.doc, "page", "page", saved, produced);

beforeEach(() => {
  vi.useFakeTimers();
  relay = new FakeRelay();
  relay.choose(idea, "ben");
});
afterEach(() => {
  rooms.forEach((room) => room.close());
  rooms = [];
  vi.useRealTimers();
});

describe("a page part", () => {
  it("is filled from Markdown through the editor's schema and read back the same", async () => {
    const body = "# Plan\n\nFirst **bold** step\n\n- [ ] todo\n- [x] done";
    const ann = open("ann", "never used");
    open("ben", body);
    await settle();
    expect(readText(ann.doc, "page", "page")).toBe(body);
  });

  it("takes a change made outside the room once, on the keeper, and both pages show it", async () => {
    const ann = open("ann", "Old body");
    const ben = open("ben", "Old body");
    await settle();
    const updatesBefore = relay.stored(idea).length;
    expect([follow(ann, "The agent's body", "Old body"), follow(ben, "The agent's body", "Old body")]).toEqual([false, true]);
    await settle();
    expect([readText(ann.doc, "page", "page"), readText(ben.doc, "page", "page")]).toEqual(["The agent's body", "The agent's body"]);
    expect(relay.stored(idea).length - updatesBefore).toBe(1);
  });

  it.each([
    ["what the keeper's editor produced", "Typed here", "Typed here", []],
    ["a text saved by another page of the room", "Typed by Ann", "Typed here", ["Typed by Ann"]],
    ["a save as the editor writes it back", "* one\n* two", "Typed here", ["- one\n- two"]],
  ])("leaves the part alone for %s", async (_, saved, produced, saves) => {
    open("ann", "Typed here");
    const ben = open("ben", "Typed here");
    await settle();
    for (const text of saves) pushSave(ben.doc, "page", text);
    expect(follow(ben, saved, produced)).toBe(false);
    expect(readText(ben.doc, "page", "page")).toBe("Typed here");
  });
});
