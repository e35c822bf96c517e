import { invokeUnread, listen } from "../../ipc/bridge";
import { Heard, type Said } from "./live";

// One wire for the window: every room hears everything, but only the room opened last speaks.
// A dialog's room on top of a page's therefore silences the page's until the dialog closes.
// What the rooms say goes out one message at a time: the page's calls may reach the application
// out of order, and the server files an update under the item opened last, so a dialog's `close`
// overtaken by the page's `open` would put the page's typing into the dialog's item.

export type Hearing = { heard: (message: Heard) => void; reset: () => void };
export type Speaker = { say: (said: Said) => void; remove: () => void };

export type Transport = {
  /** Sends one message; a promise it answers holds the next message back until it settles. */
  say: (said: Said) => void | Promise<unknown>;
  /** Starts hearing `monitor-live` and `monitor-live-reset`; answers the function that stops. */
  listen: (live: (payload: unknown) => void, reset: () => void) => () => void;
};

export class Wire {
  private stack: Hearing[] = [];
  private stop: (() => void) | null = null;
  private waiting: Said[] = [];
  private sending = false;
  constructor(private readonly transport: Transport) {}

  speaker(hearing: Hearing): Speaker {
    if (!this.stop) this.stop = this.transport.listen((payload) => this.hear(payload), () => this.reset());
    this.stack.push(hearing);
    return {
      say: (said) => {
        if (this.stack[this.stack.length - 1] === hearing) this.send(said);
      },
      remove: () => this.remove(hearing),
    };
  }

  private send(said: Said): void {
    this.waiting.push(said);
    if (!this.sending) this.next();
  }

  private next(): void {
    for (let said = this.waiting.shift(); said; said = this.waiting.shift()) {
      const answered = this.transport.say(said);
      if (!answered) continue;
      this.sending = true;
      const done = () => {
        this.sending = false;
        this.next();
      };
      answered.then(done, done);
      return;
    }
  }

  private remove(hearing: Hearing): void {
    const at = this.stack.indexOf(hearing);
    if (at < 0) return;
    const wasTop = at === this.stack.length - 1;
    this.stack.splice(at, 1);
    if (this.stack.length === 0) {
      this.stop?.();
      this.stop = null;
      return;
    }
    // The room below speaks again: it opens once more so the server knows it is back.
    if (wasTop) this.stack[this.stack.length - 1].reset();
  }

  private hear(payload: unknown): void {
    const parsed = Heard.safeParse(payload);
    if (!parsed.success) return;
    for (const hearing of [...this.stack]) hearing.heard(parsed.data);
  }

  private reset(): void {
    for (const hearing of [...this.stack]) hearing.reset();
  }
}

type Channel = { postMessage: (text: string) => void };

// The application's window takes what the rooms say by its message channel: one way and in order, so
// no message waits for the one before it, and lighter than a call, which a room would make after
// nearly every key. Elsewhere (a browser of the page's tests) they go as calls.
function channel(): Channel | undefined {
  return (globalThis as { webkit?: { messageHandlers?: { say?: Channel } } }).webkit?.messageHandlers?.say;
}

const bridged: Transport = {
  // A failed say is dropped: the re-open after the connection's reset carries the whole state. Its
  // answer (none) is not read: a room says something after nearly every key.
  say: (said) => {
    const messages = channel();
    if (!messages) return invokeUnread("say", { said }).catch(() => undefined);
    messages.postMessage(JSON.stringify({ said }));
  },
  listen: (live, reset) => {
    const stops = [listen("monitor-live", live), listen("monitor-live-reset", () => reset())];
    return () => stops.forEach((stop) => stop());
  },
};

let windowWire: Wire | null = null;

export function theWire(): Wire {
  windowWire ??= new Wire(bridged);
  return windowWire;
}
