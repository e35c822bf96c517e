import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as Y from "yjs";
import { FakeRelay, relayWire } from "../../../tests/fake-relay";
import { seeded } from "../../../tests/random";
import type { Item } from "./live";
import { AWARENESS_MS, COMPACT_QUIET_MS, Room, type Fill } from "./room";

// Pages over the fake relay, each with its own wire, as two windows of two members would be.

const idea: Item = { kind: "idea", id: "i1" };
const skill: Item = { kind: "skill", id: "writing" };

type Page = ReturnType<typeof relayWire> & { rooms: Room[] };

function pages(relay: FakeRelay, ...names: string[]): Record<string, Page> {
  return Object.fromEntries(names.map((name) => [name, Object.assign(relayWire(relay, name), { rooms: [] as Room[] })]));
}

function open(page: Page, item: Item, fill: Fill = () => undefined): Room {
  const room = new Room(item, page.wire, fill);
  page.rooms.push(room);
  return room;
}

const text = (room: Room) => room.doc.getText("plain").toString();
const type = (room: Room, at: number, what: string) => room.doc.getText("plain").insert(at, what);

function storedText(item: Item): string {
  const doc = new Y.Doc();
  for (const { data } of relay.stored(item)) Y.applyUpdate(doc, Buffer.from(data, "base64"));
  return doc.getText("plain").toString();
}

async function settle(relay: FakeRelay) {
  for (let i = 0; i < 3; i++) {
    await relay.settled();
    await vi.advanceTimersByTimeAsync(50);
  }
  await relay.settled();
}

let relay: FakeRelay;
let all: Page[] = [];

beforeEach(() => {
  vi.useFakeTimers();
  relay = new FakeRelay();
});

afterEach(() => {
  for (const page of all) for (const room of page.rooms) room.close();
  all = [];
  vi.useRealTimers();
});

function start(...names: string[]) {
  const made = pages(relay, ...names);
  all.push(...Object.values(made));
  return made;
}

describe("a room", () => {
  it("is filled by the keeper alone, once, and both pages end with one copy", async () => {
    const { ann, ben } = start("ann", "ben");
    relay.choose(idea, "ben");
    const fills: string[] = [];
    const fill = (who: string) => (doc: Y.Doc) => {
      fills.push(who);
      doc.getText("plain").insert(0, "Saved body");
    };
    const a = open(ann, idea, fill("ann"));
    const b = open(ben, idea, fill("ben"));
    await settle(relay);
    expect(fills).toEqual(["ben"]);
    expect([text(a), text(b)]).toEqual(["Saved body", "Saved body"]);
    expect([a.ready, a.keeps, b.keeps]).toEqual([true, false, true]);

    // Opened again later, the room's stored updates say it is filled already.
    b.close();
    const again = open(ben, idea, fill("ben"));
    await settle(relay);
    expect(fills).toEqual(["ben"]);
    expect(text(again)).toBe("Saved body");
  });

  it("fills when it becomes the keeper, and is read-only until caught up", async () => {
    const { ann } = start("ann");
    relay.choose(idea, "nobody");
    const a = open(ann, idea, (doc) => doc.getText("plain").insert(0, "body"));
    expect(a.ready).toBe(false);
    await settle(relay);
    expect([a.ready, a.keeps, text(a)]).toEqual([true, false, ""]);
    relay.keeper("ann", idea);
    await settle(relay);
    expect([a.keeps, text(a)]).toEqual([true, "body"]);
  });

  it("converges when both type at once, and batches a burst into one update", async () => {
    const { ann, ben } = start("ann", "ben");
    const a = open(ann, idea, (doc) => doc.getText("plain").insert(0, "Hello"));
    const b = open(ben, idea);
    await settle(relay);
    const before = relay.saidBy("ann", "update").length;
    type(a, 5, " world");
    type(a, 0, ">");
    type(b, 5, ", there");
    await settle(relay);
    expect(text(a)).toBe(text(b));
    expect(text(a)).toContain(" world");
    expect(text(a)).toContain(", there");
    expect(relay.saidBy("ann", "update").length - before).toBe(1);
  });

  it("lets a change held back go in before another page's, and says it", async () => {
    const { ann, ben } = start("ann", "ben");
    const a = open(ann, idea, (doc) => doc.getText("plain").insert(0, "Pay"));
    const b = open(ben, idea);
    await settle(relay);
    const seen: string[] = [];
    a.beforeRemote(() => {
      seen.push(text(a));
      if (seen.length === 1) type(a, text(a).length, "!");
    });
    type(b, 0, "Cloud ");
    await settle(relay);
    expect(seen[0]).toBe("Pay");
    expect([text(a), text(b)]).toEqual(["Cloud Pay!", "Cloud Pay!"]);
  });

  it("says a burst of caret moves once, after the changes they point into", async () => {
    const { ann, ben } = start("ann", "ben");
    const a = open(ann, idea, (doc) => doc.getText("plain").insert(0, "Hello"));
    const b = open(ben, idea);
    await settle(relay);
    const before = relay.saidBy("ann").length;
    for (let at = 1; at <= 5; at++) {
      type(a, 5, "!");
      a.awareness.setLocalStateField("cursor", { at: 5 + at });
    }
    await settle(relay);
    expect(relay.saidBy("ann").slice(before).map((said) => said.type)).toEqual(["update", "awareness"]);
    expect(text(b)).toBe("Hello!!!!!");
    expect((b.awareness.getStates().get(a.doc.clientID) as { cursor?: unknown }).cursor).toEqual({ at: 10 });
  });

  it("says the caret of a run of keys at most once every 250 ms, its latest place last and after the text", async () => {
    const { ann, ben } = start("ann", "ben");
    const a = open(ann, idea, (doc) => doc.getText("plain").insert(0, "Hello"));
    const b = open(ben, idea);
    await settle(relay);
    const before = relay.saidBy("ann").length;
    const keys = 20;
    const gap = 100;
    for (let key = 1; key <= keys; key++) {
      type(a, 4 + key, "!");
      a.awareness.setLocalStateField("cursor", { at: 5 + key });
      await vi.advanceTimersByTimeAsync(gap);
      await relay.settled();
    }
    await settle(relay);
    await vi.advanceTimersByTimeAsync(AWARENESS_MS);
    await settle(relay);
    const said = relay.saidBy("ann").slice(before).map((message) => message.type);
    // Each key's change goes in its own 50 ms batch; the caret goes with the first and then at most
    // once in each 250 ms.
    expect(said.filter((kind) => kind === "update")).toHaveLength(keys);
    const carets = said.filter((kind) => kind === "awareness").length;
    expect(carets).toBeGreaterThanOrEqual(Math.floor((keys * gap) / AWARENESS_MS));
    expect(carets).toBeLessThanOrEqual(Math.ceil((keys * gap) / AWARENESS_MS) + 1);
    expect(said.at(-1)).toBe("awareness");
    expect(text(b)).toBe("Hello" + "!".repeat(keys));
    expect((b.awareness.getStates().get(a.doc.clientID) as { cursor?: unknown }).cursor).toEqual({ at: 5 + keys });
  });

  it("says a caret moved after a quiet spell with the next batch, and one moved again soon after 250 ms", async () => {
    const { ann, ben } = start("ann", "ben");
    const a = open(ann, idea, (doc) => doc.getText("plain").insert(0, "Hello"));
    const b = open(ben, idea);
    await settle(relay);
    await vi.advanceTimersByTimeAsync(AWARENESS_MS);
    const caretOf = () => (b.awareness.getStates().get(a.doc.clientID) as { cursor?: unknown } | undefined)?.cursor;
    a.awareness.setLocalStateField("cursor", { at: 1 });
    await vi.advanceTimersByTimeAsync(50);
    await relay.settled();
    expect(caretOf()).toEqual({ at: 1 });
    type(a, 5, "?");
    a.awareness.setLocalStateField("cursor", { at: 6 });
    await vi.advanceTimersByTimeAsync(60);
    await relay.settled();
    expect(text(b)).toBe("Hello?");
    expect(caretOf()).toEqual({ at: 1 });
    await vi.advanceTimersByTimeAsync(AWARENESS_MS - 60);
    await relay.settled();
    expect(caretOf()).toEqual({ at: 6 });
  });

  it("keeps every key and the latest caret, the caret at most once in each 250 ms, over seeded random runs of keys and pauses", async () => {
    for (let seed = 1; seed <= 12; seed++) {
      const next = seeded(seed).below;
      const made = start(`ann${seed}`, `ben${seed}`);
      const ann = made[`ann${seed}`];
      const ben = made[`ben${seed}`];
      const item: Item = { kind: "idea", id: `random-${seed}` };
      const a = open(ann, item, (doc) => doc.getText("plain").insert(0, "Hello"));
      const b = open(ben, item);
      await settle(relay);
      await vi.advanceTimersByTimeAsync(AWARENESS_MS);
      await relay.settled();
      const before = relay.saidBy(`ann${seed}`).length;
      const started = Date.now();
      let caret = 0;
      for (let step = 0; step < 60; step++) {
        const kind = next(4);
        if (kind < 2) type(a, next(text(a).length + 1), "abc"[next(3)]);
        if (kind !== 3) a.awareness.setLocalStateField("cursor", { at: (caret = next(1000)) });
        await vi.advanceTimersByTimeAsync(next(3) === 0 ? 300 + next(400) : next(60));
        await relay.settled();
      }
      const spent = Date.now() - started;
      await settle(relay);
      await vi.advanceTimersByTimeAsync(AWARENESS_MS);
      await settle(relay);
      const said = relay.saidBy(`ann${seed}`).slice(before).map((message) => message.type);
      expect(text(b), `seed ${seed}`).toBe(text(a));
      expect((b.awareness.getStates().get(a.doc.clientID) as { cursor?: unknown }).cursor, `seed ${seed}`).toEqual({ at: caret });
      expect(said.filter((kind) => kind === "awareness").length, `seed ${seed}`).toBeLessThanOrEqual(Math.ceil(spent / AWARENESS_MS) + 2);
    }
  });

  it("carries what was typed while the connection was down to the others after the reset", async () => {
    const { ann, ben } = start("ann", "ben");
    const a = open(ann, idea);
    const b = open(ben, idea);
    await settle(relay);
    ann.offline = true;
    type(a, 0, "typed offline");
    await settle(relay);
    expect(text(b)).toBe("");
    ann.offline = false;
    relay.reset("ann");
    await settle(relay);
    expect(text(b)).toBe("typed offline");
    expect(a.ready).toBe(true);
  });

  it("is silenced by a dialog's room opened on top until the dialog closes", async () => {
    const { ann, ben } = start("ann", "ben");
    const page = open(ann, idea);
    const other = open(ben, idea);
    await settle(relay);
    const dialog = open(ann, skill);
    await settle(relay);
    type(page, 0, "typed under the dialog");
    dialog.doc.getText("plain").insert(0, "skill text");
    await settle(relay);
    expect(text(other)).toBe("");
    expect(storedText(skill)).toBe("skill text");
    dialog.close();
    await settle(relay);
    expect(text(other)).toBe("typed under the dialog");
    expect(relay.saidBy("ann").map((said) => said.type)).toContain("close");
  });

  it("asks the server to compact after 100 updates when it keeps the room", async () => {
    const { ann, ben, cy } = start("ann", "ben", "cy");
    relay.choose(idea, "ben");
    const a = open(ann, idea);
    open(ben, idea);
    await settle(relay);
    for (let i = 0; i < 100; i++) {
      type(a, i, "x");
      await settle(relay);
    }
    await vi.advanceTimersByTimeAsync(COMPACT_QUIET_MS);
    await settle(relay);
    const compacts = relay.saidBy("ben", "compact");
    expect(compacts).toHaveLength(1);
    expect(relay.saidBy("ann", "compact")).toHaveLength(0);
    // Every update up to the pause: the keeper's fill and the 100 keys.
    expect(compacts[0]).toMatchObject({ upTo: 101 });
    expect(relay.stored(idea).length).toBeLessThan(10);
    const late = open(cy, idea);
    await settle(relay);
    expect(text(late)).toBe("x".repeat(100));
  });

  it("compacts once typing pauses, or at once past twice its count, keeping every update", async () => {
    const { ann, ben, cy } = start("ann", "ben", "cy");
    const b = open(ben, idea);
    open(ann, idea);
    await settle(relay);
    // The keeper's own keys, a quick typist's, through its 100th update and on.
    const typeFor = async (count: number) => {
      for (let i = 0; i < count; i++) {
        type(b, text(b).length, "y");
        await vi.advanceTimersByTimeAsync(100);
        await relay.settled();
      }
    };
    await typeFor(100);
    expect(relay.saidBy("ben", "compact")).toHaveLength(0);
    await typeFor(20);
    expect(relay.saidBy("ben", "compact")).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(COMPACT_QUIET_MS);
    await settle(relay);
    const paused = relay.saidBy("ben", "compact");
    expect(paused).toHaveLength(1);
    expect(storedText(idea)).toBe("y".repeat(120));
    // Typing that never pauses is compacted as its 200th update is said.
    await typeFor(199);
    expect(relay.saidBy("ben", "compact")).toHaveLength(1);
    await typeFor(1);
    expect(relay.saidBy("ben", "compact")).toHaveLength(2);
    await settle(relay);
    expect(storedText(idea)).toBe("y".repeat(320));
    const late = open(cy, idea);
    await settle(relay);
    expect(text(late)).toBe("y".repeat(320));
  });

  it("keeps every update in what is stored while two pages type and the keeper compacts, over seeded random runs of keys and pauses", async () => {
    for (let seed = 1; seed <= 8; seed++) {
      const next = seeded(seed).below;
      const made = start(`kim${seed}`, `lee${seed}`, `max${seed}`);
      const item: Item = { kind: "idea", id: `compacted-${seed}` };
      relay.choose(item, `kim${seed}`);
      const k = open(made[`kim${seed}`], item);
      const l = open(made[`lee${seed}`], item);
      await settle(relay);
      for (let step = 0; step < 320; step++) {
        const who = next(3) === 0 ? l : k;
        type(who, next(text(who).length + 1), "abc"[next(3)]);
        // Mostly quick keys, now and then a pause long enough for a compaction.
        await vi.advanceTimersByTimeAsync(next(10) === 0 ? COMPACT_QUIET_MS + next(300) : next(120));
        await relay.settled();
      }
      await settle(relay);
      expect(text(l), `seed ${seed}`).toBe(text(k));
      expect(storedText(item), `seed ${seed}`).toBe(text(k));
      expect(relay.saidBy(`kim${seed}`, "compact").length, `seed ${seed}`).toBeGreaterThan(0);
      const late = open(made[`max${seed}`], item);
      await settle(relay);
      expect(text(late), `seed ${seed}`).toBe(text(k));
    }
  });

  it("says a compaction that waits before it closes", async () => {
    const { ann, ben } = start("ann", "ben");
    const b = open(ben, idea);
    open(ann, idea);
    await settle(relay);
    for (let i = 0; i < 100; i++) {
      type(b, i, "z");
      await settle(relay);
    }
    expect(relay.saidBy("ben", "compact")).toHaveLength(0);
    b.close();
    await settle(relay);
    expect(relay.saidBy("ben").slice(-3).map((said) => said.type)).toEqual(["compact", "awareness", "close"]);
    expect(storedText(idea)).toBe("z".repeat(100));
  });

  it("ignores what does not fit the schema and what is about another item", async () => {
    const { ann, ben } = start("ann", "ben");
    const a = open(ann, idea);
    open(ben, idea);
    await settle(relay);
    const elsewhere = new Y.Doc();
    elsewhere.getText("plain").insert(0, "other item");
    const data = Buffer.from(Y.encodeStateAsUpdate(elsewhere)).toString("base64");
    for (const message of [
      { type: "update", item: { kind: "idea", id: "i2" }, data, seq: 9 },
      { type: "update", item: idea, data, seq: 1.5 },
      { type: "update", item: idea, data, seq: 9, extra: 1 },
      { type: "update", item: idea, data: "%%%", seq: 9 },
      { type: "opened", item: idea },
    ]) {
      relay.deliver("ann", message);
    }
    await settle(relay);
    expect(text(a)).toBe("");
    expect(a.ready).toBe(true);
  });

  it("drops the carets of members the presence list no longer shows on the item", async () => {
    const { ann, ben } = start("ann", "ben");
    const a = open(ann, idea);
    const b = open(ben, idea);
    await settle(relay);
    b.awareness.setLocalStateField("user", { member: "u-ben", name: "Ben", color: "#5e6ad2" });
    await settle(relay);
    const bensCaret = () => a.awareness.getStates().has(b.doc.clientID);
    expect(bensCaret()).toBe(true);
    const here = (member: string, item: Item) => ({ member, email: `${member}@example.com`, item });
    a.present([here("u-ann", idea), here("u-ben", idea)]);
    expect(bensCaret()).toBe(true);
    a.present([here("u-ann", idea), here("u-ben", skill)]);
    expect(bensCaret()).toBe(false);
    expect(a.awareness.getStates().has(a.doc.clientID)).toBe(true);
  });

  it("on close sends what is pending, clears its awareness and says close", async () => {
    const { ann, ben } = start("ann", "ben");
    const a = open(ann, idea);
    const b = open(ben, idea);
    await settle(relay);
    a.awareness.setLocalStateField("user", { member: "u-ann", name: "Ann", color: "#5e6ad2" });
    await settle(relay);
    expect(b.awareness.getStates().has(a.doc.clientID)).toBe(true);
    type(a, 0, "last words");
    a.close();
    await settle(relay);
    expect(text(b)).toBe("last words");
    expect(b.awareness.getStates().has(a.doc.clientID)).toBe(false);
    expect(relay.saidBy("ann").slice(-3).map((said) => said.type)).toEqual(["update", "awareness", "close"]);
  });
});
