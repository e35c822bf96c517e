// The one way the page reaches the back end: commands go out as POSTs to /ipc/<name> on the
// application's own scheme, and events come back through window.__quorvel_event.

export class CommandError extends Error {}

/** A file the page could no longer read while sending it (moved or deleted meanwhile). */
export class UnreadableFile extends CommandError {}

const NO_ANSWER = "Quorvel did not answer. Restart Quorvel and try again.";

async function answerOf(response: Response): Promise<unknown> {
  const text = await response.text();
  let body: unknown = null;
  if (text.length > 0) {
    try {
      body = JSON.parse(text);
    } catch {
      throw new CommandError(response.ok ? NO_ANSWER : text);
    }
  }
  if (!response.ok) {
    throw new CommandError(typeof body === "string" && body.length > 0 ? body : NO_ANSWER);
  }
  return body;
}

async function post(command: string, init: RequestInit): Promise<unknown> {
  let response: Response;
  try {
    response = await fetch(`/ipc/${encodeURIComponent(command)}`, { method: "POST", ...init });
  } catch {
    throw new CommandError(NO_ANSWER);
  }
  return answerOf(response);
}

/** Invokes a command with its named arguments as one JSON object. */
export function invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  return post(command, {
    headers: { "content-type": "application/json" },
    body: JSON.stringify(args),
  });
}

/** A file's parts: read as they go, so the page never holds more of the file than two of them. */
export const PART_BYTES = 4 * 1024 * 1024;
const PART_TRIES = 3;

export type Sending = {
  /** Told how many of the file's bytes the application holds, after each part. */
  onSent?: (sent: number, total: number) => void;
  /** Aborted, the parts stop and the application drops what it holds. */
  signal?: AbortSignal;
  /**
   * The command is called once the first part is in, and sends the file on as the rest arrive; only
   * for commands that send the file on from the disk (the library's).
   */
  alongside?: boolean;
};

// A part that failed on its way is sent again; one the application refused is not.
async function sendPart(id: string, offset: number, total: number, bytes: Uint8Array<ArrayBuffer>): Promise<void> {
  for (let tried = 1; ; tried++) {
    let response: Response | null = null;
    try {
      response = await fetch(`/upload/${id}`, { method: "PUT", headers: { "content-type": "application/octet-stream", "x-offset": String(offset), "x-total": String(total) }, body: bytes });
    } catch {
      response = null;
    }
    if (response && response.status < 500) {
      await answerOf(response);
      return;
    }
    if (tried >= PART_TRIES) throw new CommandError(NO_ANSWER);
  }
}

/**
 * Reads a part of the file into `buffer`, which holds PART_BYTES, and answers the bytes read, in the
 * same memory: a new buffer for each part would leave the web process a gigabyte of them to collect.
 * A byte stream fills the buffer itself; another stream's pieces are copied in.
 */
async function readInto(part: Blob, buffer: ArrayBuffer): Promise<Uint8Array<ArrayBuffer>> {
  let filled = 0;
  try {
    const stream = part.stream();
    let reader: ReadableStreamBYOBReader | null = null;
    try {
      reader = stream.getReader({ mode: "byob" });
    } catch {
      reader = null;
    }
    if (reader) {
      let memory = buffer;
      while (filled < part.size) {
        const { value, done } = await reader.read(new Uint8Array(memory, filled, memory.byteLength - filled));
        if (value) memory = value.buffer as ArrayBuffer;
        if (done || !value) break;
        filled += value.byteLength;
      }
      return new Uint8Array(memory, 0, filled);
    }
    const pieces = stream.getReader();
    const into = new Uint8Array(buffer);
    for (;;) {
      const { value, done } = await pieces.read();
      if (done) break;
      into.set(value, filled);
      filled += value.byteLength;
    }
    return new Uint8Array(buffer, 0, filled);
  } catch {
    throw new UnreadableFile("The file couldn't be read.");
  }
}

/**
 * Sends a file in parts of PART_BYTES, each read from the file as it goes (the web view, WebKitGTK,
 * crashes on a file or blob body sent to its own scheme, so each is sent as bytes): the next part is
 * read into one buffer while the other's part is sent (its bytes are copied as the request is made),
 * and the parts go one after another, in order. `opened` is called once the first is in. A failure
 * or an abort drops what was sent.
 */
async function sendParts(file: Blob, id: string, sending: Sending, opened?: () => void): Promise<void> {
  const total = file.size;
  const read = (offset: number, buffer: ArrayBuffer) => readInto(file.slice(offset, offset + PART_BYTES), buffer);
  let spare: ArrayBuffer | null = total > PART_BYTES ? new ArrayBuffer(PART_BYTES) : null;
  let next: Promise<Uint8Array<ArrayBuffer>> | null = null;
  try {
    let offset = 0;
    next = read(0, new ArrayBuffer(Math.min(total, PART_BYTES)));
    while (next) {
      sending.signal?.throwIfAborted();
      const bytes: Uint8Array<ArrayBuffer> = await next;
      const size: number = bytes.byteLength;
      next = size > 0 && offset + size < total && spare ? read(offset + size, spare) : null;
      sending.signal?.throwIfAborted();
      await sendPart(id, offset, total, bytes);
      spare = bytes.buffer;
      if (offset === 0) opened?.();
      offset += size;
      sending.onSent?.(offset, total);
    }
  } catch (error) {
    // A part read ahead is no longer wanted; its failure says nothing more.
    next?.catch(() => undefined);
    void fetch(`/upload/${id}`, { method: "DELETE" }).catch(() => undefined);
    throw error;
  }
}

/**
 * Invokes a raw-body command: the named values travel as headers, and the bytes are the body; a
 * file goes in parts, which the command names: after them, or alongside them once the first is in.
 */
export async function invokeRaw(
  command: string,
  bytes: Blob | ArrayBuffer | Uint8Array<ArrayBuffer>,
  headers: Record<string, string>,
  sending: Sending = {},
): Promise<unknown> {
  if (!(bytes instanceof Blob)) {
    return post(command, { headers: { "content-type": "application/octet-stream", ...headers }, body: bytes });
  }
  const upload = crypto.randomUUID();
  let answer: Promise<unknown> | null = null;
  const start = () => {
    answer = post(command, { headers: { "content-type": "application/octet-stream", ...headers, "x-upload-file": upload } });
    // Awaited below once the parts are in; a failure of the parts speaks first.
    answer.catch(() => undefined);
  };
  await sendParts(bytes, upload, sending, sending.alongside ? start : undefined);
  if (answer === null) start();
  return await (answer as unknown as Promise<unknown>);
}

type EventCallback = (payload: unknown) => void;
const listeners = new Map<string, Set<EventCallback>>();

declare global {
  interface Window {
    __quorvel_event?: (name: string, payload: unknown) => void;
  }
}

function deliver(name: string, payload: unknown): void {
  const set = listeners.get(name);
  if (!set) return;
  // A listener may remove itself while it runs; walk a copy.
  for (const callback of [...set]) {
    try {
      callback(payload);
    } catch (error) {
      console.error(`listener of "${name}" failed`, error);
    }
  }
}

if (typeof window !== "undefined") window.__quorvel_event = deliver;

/** Listens to one back-end event; answers the function that stops listening. */
export function listen(name: string, callback: EventCallback): () => void {
  let set = listeners.get(name);
  if (!set) {
    set = new Set();
    listeners.set(name, set);
  }
  set.add(callback);
  return () => {
    set.delete(callback);
  };
}

/** Test seam: delivers an event as the shell would. */
export const emitForTests = deliver;
