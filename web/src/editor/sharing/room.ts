import * as Y from "yjs";
import { Awareness, applyAwarenessUpdate, encodeAwarenessUpdate, removeAwarenessStates } from "y-protocols/awareness";
import { fromBase64, sameItem, toBase64, type Heard, type Item } from "./live";
import type { Speaker, Wire } from "./wire";

// One open item's shared document: opened over the window's wire, caught up from the server's
// stored updates, sending local changes in 50 ms batches and this page's caret after them, at most
// once every 250 ms while it keeps moving; the keeper fills it once and compacts once typing pauses.

/** The origin of every change that came from another page. */
export const REMOTE = "remote";
const BATCH_MS = 50;
/**
 * The caret said at most this often: typing moves it on every key, and each message costs the page
 * a call to the application, so that a key's caret alone cost as much as its change. A move after a
 * quiet spell still goes with the next batch, and only the latest place is said.
 */
export const AWARENESS_MS = 250;
const COMPACT_EVERY = 100;
/**
 * A compaction encodes the whole document, which in a long text costs more than several keys: once
 * due, it waits for this long without a change, so that it is not made between a key and its
 * drawing; past twice its count of updates it is made at once.
 */
export const COMPACT_QUIET_MS = 1000;

/** Writes a thing's saved content into an empty document. */
export type Fill = (doc: Y.Doc) => void;

/** The members the presence list shows on an item, for dropping carets of those who left. */
export type Present = readonly { member: string; item: { kind: string; id: string } }[];

export class Room {
  readonly doc = new Y.Doc();
  readonly awareness = new Awareness(this.doc);
  private caught = false;
  private keeper = false;
  private seen = 0;
  private counted = 0;
  private pending: Uint8Array[] = [];
  // The local caret moved since it was last said: a keystroke moves it, and only its latest place counts.
  private moved = false;
  private sending: ReturnType<typeof setTimeout> | null = null;
  private compacting: ReturnType<typeof setTimeout> | null = null;
  // When the timer fires, and when the caret was last said.
  private due = 0;
  private caretSaid = -Infinity;
  private listeners = new Set<() => void>();
  private ahead = new Set<() => void>();
  private speaker: Speaker;
  private closed = false;

  constructor(
    readonly item: Item,
    wire: Wire,
    private readonly fill: Fill,
  ) {
    this.doc.on("update", (update: Uint8Array, origin: unknown) => this.changed(update, origin));
    this.awareness.on("update", (_: unknown, origin: unknown) => this.aware(origin));
    this.speaker = wire.speaker({ heard: (message) => this.heard(message), reset: () => this.open() });
    // What waits for its batch goes out before the page is hidden or unloaded.
    if (typeof window !== "undefined") {
      window.addEventListener("pagehide", this.unloaded);
      document.addEventListener("visibilitychange", this.hidden);
    }
    this.open();
  }

  private readonly unloaded = () => {
    if (!this.closed) this.flush();
  };

  private readonly hidden = () => {
    if (document.visibilityState === "hidden") this.unloaded();
  };

  get ready(): boolean {
    return this.caught;
  }

  /** Caught up and keeping the room: fills, compacts and applies outside changes. */
  get keeps(): boolean {
    return this.caught && this.keeper;
  }

  /** Tells the callback whenever readiness or keeping changes; answers the function that stops. */
  watch(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Calls back before another page's change goes into the document, for a change held back to go in first. */
  beforeRemote(listener: () => void): () => void {
    this.ahead.add(listener);
    return () => this.ahead.delete(listener);
  }

  /** Drops the carets of clients whose member no longer has this item open. */
  present(list: Present): void {
    const here = new Set(list.filter((entry) => sameItem(entry.item, this.item)).map((entry) => entry.member));
    const gone: number[] = [];
    for (const [client, state] of this.awareness.getStates()) {
      if (client === this.doc.clientID) continue;
      const member = (state as { user?: { member?: unknown } }).user?.member;
      if (typeof member !== "string" || !here.has(member)) gone.push(client);
    }
    if (gone.length > 0) removeAwarenessStates(this.awareness, gone, REMOTE);
  }

  close(): void {
    if (this.closed) return;
    this.moved = false;
    this.flush();
    this.awareness.setLocalState(null);
    // The others drop this page's caret now rather than after a batch.
    this.flush();
    this.speaker.say({ type: "close" });
    this.closed = true;
    this.speaker.remove();
    if (typeof window !== "undefined") {
      window.removeEventListener("pagehide", this.unloaded);
      document.removeEventListener("visibilitychange", this.hidden);
    }
    if (this.sending) clearTimeout(this.sending);
    this.sending = null;
    this.quiet();
    this.listeners.clear();
    this.ahead.clear();
    this.awareness.destroy();
    this.doc.destroy();
  }

  private open(): void {
    if (this.closed) return;
    this.caught = false;
    this.tell();
    this.speaker.say({ type: "open", item: this.item });
  }

  private heard(message: Heard): void {
    if (this.closed || !sameItem(message.item, this.item)) return;
    switch (message.type) {
      case "opened":
        return this.opened(message);
      case "update": {
        const bytes = fromBase64(message.data);
        if (!bytes || !this.apply(bytes)) return;
        this.seen = Math.max(this.seen, message.seq);
        return this.count();
      }
      case "awareness": {
        const bytes = fromBase64(message.data);
        if (bytes) this.safely(() => applyAwarenessUpdate(this.awareness, bytes, REMOTE));
        return;
      }
      case "keeper":
        this.keeper = true;
        if (this.caught) this.fillOnce();
        return this.tell();
    }
  }

  private opened(message: Extract<Heard, { type: "opened" }>): void {
    // A document with content here is a re-open after a reset: what was typed meanwhile must go out.
    const held = this.doc.store.clients.size > 0;
    for (const data of message.updates) {
      const bytes = fromBase64(data);
      if (bytes) this.apply(bytes);
    }
    this.seen = message.seq;
    this.keeper = message.keeper;
    this.caught = true;
    this.pending = [];
    this.moved = false;
    if (held) this.speaker.say({ type: "update", data: toBase64(Y.encodeStateAsUpdate(this.doc)) });
    if (this.keeper) this.fillOnce();
    this.sayAwareness();
    this.tell();
  }

  private fillOnce(): void {
    const meta = this.doc.getMap("meta");
    if (meta.get("filled") === true) return;
    this.doc.transact(() => {
      this.fill(this.doc);
      meta.set("filled", true);
    });
  }

  private apply(bytes: Uint8Array): boolean {
    for (const listener of [...this.ahead]) listener();
    return this.safely(() => Y.applyUpdate(this.doc, bytes, REMOTE));
  }

  // A message whose bytes the library cannot read is dropped like one that fails the schema.
  private safely(action: () => void): boolean {
    try {
      action();
      return true;
    } catch {
      return false;
    }
  }

  private changed(update: Uint8Array, origin: unknown): void {
    if (this.compacting !== null) this.compactLater();
    if (origin === REMOTE || !this.caught || this.closed) return;
    this.pending.push(update);
    this.later(BATCH_MS);
  }

  // The timer fires in `delay` ms, or sooner when it was set for sooner.
  private later(delay: number): void {
    const due = performance.now() + delay;
    if (this.sending !== null) {
      if (this.due <= due) return;
      clearTimeout(this.sending);
    }
    this.due = due;
    this.sending = setTimeout(() => {
      this.sending = null;
      this.batch();
    }, delay);
  }

  // The batch: the changes, and the caret when it was last said long enough ago.
  private batch(): void {
    if (!this.caught) return;
    this.sayUpdates();
    if (!this.moved) return;
    const wait = this.caretSaid + AWARENESS_MS - performance.now();
    if (wait <= 0) this.sayAwareness();
    else this.later(wait);
  }

  // Everything held, now: the room closes or the page goes out of sight.
  private flush(): void {
    if (!this.caught) return;
    this.sayUpdates();
    if (this.moved) this.sayAwareness();
    if (this.compacting !== null) this.compact();
  }

  // The changes go before the caret, so that the others place it in the text it points into.
  private sayUpdates(): void {
    if (this.pending.length === 0) return;
    const merged = Y.mergeUpdates(this.pending);
    this.pending = [];
    this.speaker.say({ type: "update", data: toBase64(merged) });
    this.count();
  }

  private count(): void {
    this.counted += 1;
    if (!this.keeper || this.counted < COMPACT_EVERY) return;
    if (this.counted >= 2 * COMPACT_EVERY) this.compact();
    else if (this.compacting === null) this.compactLater();
  }

  // The compaction waits for a spell without changes, each change starting it again.
  private compactLater(): void {
    if (this.compacting !== null) clearTimeout(this.compacting);
    this.compacting = setTimeout(() => {
      this.compacting = null;
      this.compact();
    }, COMPACT_QUIET_MS);
  }

  private quiet(): void {
    if (this.compacting !== null) clearTimeout(this.compacting);
    this.compacting = null;
  }

  // The whole document, standing for every update up to the last one heard.
  private compact(): void {
    this.quiet();
    if (!this.caught || this.closed || !this.keeper) return;
    this.counted = 0;
    this.speaker.say({ type: "compact", data: toBase64(Y.encodeStateAsUpdate(this.doc)), upTo: this.seen });
  }

  private aware(origin: unknown): void {
    if (origin === REMOTE || !this.caught || this.closed) return;
    this.moved = true;
    this.later(Math.max(BATCH_MS, this.caretSaid + AWARENESS_MS - performance.now()));
  }

  private sayAwareness(): void {
    this.moved = false;
    this.caretSaid = performance.now();
    this.speaker.say({ type: "awareness", data: toBase64(encodeAwarenessUpdate(this.awareness, [this.doc.clientID])) });
  }

  private tell(): void {
    for (const listener of [...this.listeners]) listener();
  }
}
