// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeRelay, relayWire } from "../../../tests/fake-relay";
import type { Item } from "./live";
import { Room } from "./room";

// What waits for its batch (the last key's change, the caret held back) is not lost when the page
// goes out of sight or away before the batch's timer fires.

const idea: Item = { kind: "idea", id: "i1" };

let relay: FakeRelay;
let rooms: Room[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  relay = new FakeRelay();
  rooms = [];
});

afterEach(() => {
  for (const room of rooms) room.close();
  Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
  vi.useRealTimers();
});

async function twoPages() {
  const a = new Room(idea, relayWire(relay, "ann").wire, (doc) => doc.getText("plain").insert(0, "Hello"));
  const b = new Room(idea, relayWire(relay, "ben").wire, () => undefined);
  rooms.push(a, b);
  for (let i = 0; i < 3; i++) {
    await relay.settled();
    await vi.advanceTimersByTimeAsync(300);
  }
  return { a, b };
}

describe("a room's batch", () => {
  it.each([
    ["the page is hidden", () => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    }],
    ["the page is unloaded", () => window.dispatchEvent(new Event("pagehide"))],
  ])("goes out at once when %s", async (_when, leave) => {
    const { a, b } = await twoPages();
    a.doc.getText("plain").insert(5, "!");
    a.awareness.setLocalStateField("cursor", { at: 6 });
    a.doc.getText("plain").insert(6, "?");
    a.awareness.setLocalStateField("cursor", { at: 7 });
    const before = relay.saidBy("ann").length;
    leave();
    await relay.settled();
    expect(relay.saidBy("ann").slice(before).map((said) => said.type)).toEqual(["update", "awareness"]);
    expect(b.doc.getText("plain").toString()).toBe("Hello!?");
    expect((b.awareness.getStates().get(a.doc.clientID) as { cursor?: unknown }).cursor).toEqual({ at: 7 });
  });

  it("says nothing more when the page is shown again, nor after the room closed", async () => {
    const { a } = await twoPages();
    const before = relay.saidBy("ann").length;
    document.dispatchEvent(new Event("visibilitychange"));
    a.close();
    window.dispatchEvent(new Event("pagehide"));
    await relay.settled();
    expect(relay.saidBy("ann").slice(before).map((said) => said.type)).toEqual(["awareness", "close"]);
  });
});
