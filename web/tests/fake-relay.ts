// A stand-in for the server's shared-editing rooms: it takes each page's `say`, keeps numbered
// updates per item, answers `open` with `opened` (the keeper chosen by the test, else the first
// page to open), forwards `update` and `awareness` to the item's other pages and applies
// `compact`. Tests push `keeper`, `monitor-live-reset` and presence lists when they choose.
import type { Page } from "playwright-core";
import type { Item, Said } from "../src/ipc/generated";
import type { FakeBackend } from "./fake-backend";
import { signedIn } from "./fixtures";
import { Wire } from "../src/editor/sharing/wire";

export type LiveEvent = "monitor-live" | "monitor-live-reset" | "monitor-presence";
/** How the relay reaches one page: the event and payload the shell would deliver. */
export type Deliver = (event: LiveEvent, payload?: unknown) => void | Promise<void>;

type Stored = { seq: number; data: string };
type Room = { updates: Stored[]; seq: number; keeper: string | null };
type Connected = { deliver: Deliver; opened: Item[]; queue: Promise<void> };

const keyOf = (item: Item) => `${item.kind}:${item.id}`;

export class FakeRelay {
  /** Everything said, in order, with the page that said it. */
  readonly said: { page: string; said: Said }[] = [];
  private pages = new Map<string, Connected>();
  private rooms = new Map<string, Room>();
  private holding = new Map<string, unknown[]>();

  connect(page: string, deliver: Deliver): void {
    this.pages.set(page, { deliver, opened: [], queue: Promise.resolve() });
  }

  /** Names the page that keeps the item's room from its next `open` on. */
  choose(item: Item, page: string): void {
    this.room(item).keeper = page;
  }

  /** The stored updates of an item, as the server would hand them to a page opening it. */
  stored(item: Item): Stored[] {
    return [...this.room(item).updates];
  }

  saidBy(page: string, type?: Said["type"]): Said[] {
    return this.said.filter((entry) => entry.page === page && (!type || entry.said.type === type)).map((entry) => entry.said);
  }

  /** The pages that have the item open now. */
  openers(item: Item): string[] {
    return [...this.pages].filter(([, page]) => page.opened.some((opened) => keyOf(opened) === keyOf(item))).map(([name]) => name);
  }

  say(page: string, said: Said): void {
    this.said.push({ page, said });
    const from = this.pages.get(page);
    if (!from) return;
    switch (said.type) {
      case "open": {
        from.opened = from.opened.filter((item) => keyOf(item) !== keyOf(said.item));
        from.opened.push(said.item);
        const room = this.room(said.item);
        room.keeper ??= page;
        this.send(page, "monitor-live", { type: "opened", item: said.item, keeper: room.keeper === page, updates: room.updates.map((u) => u.data), seq: room.seq });
        return;
      }
      case "close":
        from.opened.pop();
        return;
      case "update": {
        const item = from.opened.at(-1);
        if (!item) return;
        const room = this.room(item);
        room.seq += 1;
        room.updates.push({ seq: room.seq, data: said.data });
        this.others(page, item, { type: "update", item, data: said.data, seq: room.seq });
        return;
      }
      case "awareness": {
        const item = from.opened.at(-1);
        if (item) this.others(page, item, { type: "awareness", item, data: said.data });
        return;
      }
      case "compact": {
        const item = from.opened.at(-1);
        if (!item) return;
        const room = this.room(item);
        room.updates = [{ seq: said.upTo, data: said.data }, ...room.updates.filter((u) => u.seq > said.upTo)];
        return;
      }
    }
  }

  /** Makes the page the item's keeper and tells it. */
  keeper(page: string, item: Item): void {
    this.room(item).keeper = page;
    this.send(page, "monitor-live", { type: "keeper", item });
  }

  /** The page's live connection started again: the server forgot what it had open. */
  reset(page: string): void {
    const connected = this.pages.get(page);
    if (!connected) return;
    connected.opened = [];
    this.send(page, "monitor-live-reset");
  }

  presence(list: { member: string; email: string; item: Item }[]): void {
    for (const page of this.pages.keys()) this.send(page, "monitor-presence", list);
  }

  /** Hands a message to a page as the live stream would, however it came. */
  deliver(page: string, message: unknown): void {
    this.send(page, "monitor-live", message);
  }

  /** Keeps the live messages sent to the page from now on, for the test to hand over itself. */
  hold(page: string): void {
    this.holding.set(page, []);
  }

  /** The live messages kept for the page so far. */
  held(page: string): unknown[] {
    return [...(this.holding.get(page) ?? [])];
  }

  /** Stops keeping the page's messages; answers those kept. */
  release(page: string): unknown[] {
    const kept = this.held(page);
    this.holding.delete(page);
    return kept;
  }

  /** Waits until every page has been handed what was sent to it. */
  async settled(): Promise<void> {
    await Promise.all([...this.pages.values()].map((page) => page.queue));
  }

  private room(item: Item): Room {
    let room = this.rooms.get(keyOf(item));
    if (!room) {
      room = { updates: [], seq: 0, keeper: null };
      this.rooms.set(keyOf(item), room);
    }
    return room;
  }

  private others(from: string, item: Item, message: unknown): void {
    for (const name of this.openers(item)) if (name !== from) this.send(name, "monitor-live", message);
  }

  // Each page hears in the order things were sent to it.
  private send(page: string, event: LiveEvent, payload?: unknown): void {
    const connected = this.pages.get(page);
    if (!connected) return;
    const kept = event === "monitor-live" ? this.holding.get(page) : undefined;
    if (kept) {
      kept.push(payload);
      return;
    }
    connected.queue = connected.queue.then(() => connected.deliver(event, payload)).catch(() => undefined);
  }
}

/** Answers every page's `say` through the relay; each page names itself in a header. */
export function relayThrough(backend: FakeBackend, relay: FakeRelay): void {
  backend.on("say", (args, headers) => {
    relay.say(String(headers["x-page"] ?? ""), args.said as Said);
    return null;
  });
}

/** Answers `account` as signed in for the member each page names in its header, by `users`. */
export function accountPerPage(backend: FakeBackend, users: Record<string, string>, members: readonly { userId: string; name: string }[]): void {
  backend.on("account", (_, headers) => {
    const standing = signedIn();
    const id = users[String(headers["x-page"])] ?? standing.user.id;
    return { ...standing, user: { ...standing.user, id, name: members.find((m) => m.userId === id)!.name } };
  });
}

/** The header by which the relay tells pages apart: give it to the page's context. */
export const pageHeader = (name: string) => ({ "x-page": name });

/** Connects a browser page, opened with `pageHeader(name)`, to the relay under that name. */
export function joinRelay(relay: FakeRelay, name: string, page: Page): void {
  relay.connect(name, async (event, payload) => {
    await page.evaluate(([name, payload]) => window.__quorvel_event?.(name, payload), [event, payload] as const);
  });
}

/** A window's wire connected straight to the relay, for tests without a browser. */
export function relayWire(relay: FakeRelay, name: string): { wire: Wire; offline: boolean } {
  let live: (payload: unknown) => void = () => undefined;
  let reset: () => void = () => undefined;
  const window = {
    offline: false,
    wire: new Wire({
      // While offline, what the page says is lost, as a failed `say` is.
      say: (said) => {
        if (!window.offline) relay.say(name, said);
      },
      listen: (onLive, onReset) => {
        live = onLive;
        reset = onReset;
        return () => undefined;
      },
    }),
  };
  relay.connect(name, (event, payload) => {
    if (event === "monitor-live") live(payload);
    if (event === "monitor-live-reset") reset();
  });
  return window;
}
