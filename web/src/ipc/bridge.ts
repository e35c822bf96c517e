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

async function posted(command: string, init: RequestInit): Promise<Response> {
  try {
    return await fetch(`/ipc/${encodeURIComponent(command)}`, { method: "POST", ...init });
  } catch {
    throw new CommandError(NO_ANSWER);
  }
}

async function post(command: string, init: RequestInit): Promise<unknown> {
  return answerOf(await posted(command, init));
}

const asJson = (args: Record<string, unknown>): RequestInit => ({ headers: { "content-type": "application/json" }, body: JSON.stringify(args) });

/** Invokes a command with its named arguments as one JSON object. */
export function invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  return post(command, asJson(args));
}

/**
 * Invokes a command whose answer the caller does not use: settles once the application has answered,
 * without reading the answer, and fails as `invoke` does where the command failed.
 */
export async function invokeUnread(command: string, args: Record<string, unknown> = {}): Promise<void> {
  const response = await posted(command, asJson(args));
  if (!response.ok) await answerOf(response);
}

/**
 * A file's parts, read from it as they go, so that the page never holds more of it than a few parts.
 * The web view, WebKitGTK, crashes on a file or blob body sent to its own scheme, so each goes as bytes.
 */
export const PART_BYTES = 2 * 1024 * 1024;
/** Parts on their way at once, after the first: the application keeps one that passes another. */
export const PARTS_AT_ONCE = 2;
const PART_TRIES = 3;

export type Sending = {
  /** Told how many of the file's bytes the application holds from the start, as that grows. */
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

// Frees a piece's memory now, by moving it into a buffer of no bytes, where the piece owns its whole buffer.
function release(piece: Uint8Array): void {
  const memory = piece.buffer as ArrayBuffer & { transfer?: (length: number) => ArrayBuffer };
  if (piece.byteOffset === 0 && piece.byteLength === memory.byteLength) memory.transfer?.(0);
}

/**
 * Reads a part of the file into `buffer`, which holds PART_BYTES, and answers the bytes read, in the
 * same memory: a new buffer for each part would leave a gigabyte of them to collect. A byte stream
 * fills the buffer itself; another stream's pieces (WebKitGTK's) are copied in, and each piece's
 * memory is given back at once, as the collector of the page's large heap would let hundreds of MiB
 * of them wait. A stream of its own for each part: WebKitGTK's reads a whole file ahead of its reader.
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
      release(value);
    }
    return new Uint8Array(buffer, 0, filled);
  } catch {
    throw new UnreadableFile("The file couldn't be read.");
  }
}

/**
 * Sends a file in parts of PART_BYTES, each read from the file into one of a few buffers kept for
 * the whole file (a request copies its bytes as it is made, and its buffer is read into again once
 * it is answered). The first part goes alone, as it opens the upload; then up to PARTS_AT_ONCE go
 * at once while the next is read; `opened` is called once the first is in. A failure or an abort
 * drops what was sent, once the parts on their way have answered.
 */
async function sendParts(file: Blob, id: string, sending: Sending, opened?: () => void): Promise<void> {
  const total = file.size;
  const parts = Math.max(1, Math.ceil(total / PART_BYTES));
  const buffers = Array.from({ length: Math.min(parts, PARTS_AT_ONCE + 1) }, () => new ArrayBuffer(Math.min(total, PART_BYTES)));
  const read = (offset: number) => readInto(file.slice(offset, offset + PART_BYTES), buffers.pop() as ArrayBuffer);

  let whole = 0;
  const ahead = new Map<number, number>();
  const arrived = (offset: number, end: number) => {
    ahead.set(offset, end);
    const had = whole;
    for (let next = ahead.get(whole); next !== undefined; next = ahead.get(whole)) {
      ahead.delete(whole);
      whole = next;
    }
    if (whole > had || total === 0) sending.onSent?.(whole, total);
  };
  const going = new Set<Promise<void>>();
  let failure = null as { error: unknown } | null;
  const send = (offset: number, bytes: Uint8Array<ArrayBuffer>) => {
    const part: Promise<void> = sendPart(id, offset, total, bytes)
      .then(
        () => {
          arrived(offset, offset + bytes.byteLength);
          buffers.push(bytes.buffer);
        },
        (error: unknown) => {
          failure ??= { error };
        },
      )
      .finally(() => going.delete(part));
    going.add(part);
  };
  const waitWhile = async (busy: () => boolean) => {
    while (busy() && failure === null) await Promise.race(going);
    if (failure !== null) throw failure.error;
  };

  let reading: Promise<Uint8Array<ArrayBuffer>> | null = null;
  try {
    let offset = 0;
    reading = read(0);
    for (let first = true; reading; first = false) {
      sending.signal?.throwIfAborted();
      const bytes: Uint8Array<ArrayBuffer> = await reading;
      reading = null;
      const at = offset;
      offset += bytes.byteLength;
      const more = bytes.byteLength > 0 && offset < total;
      if (first) {
        if (more) reading = read(offset);
        await sendPart(id, at, total, bytes);
        arrived(at, offset);
        buffers.push(bytes.buffer);
        opened?.();
        continue;
      }
      await waitWhile(() => going.size >= PARTS_AT_ONCE);
      sending.signal?.throwIfAborted();
      send(at, bytes);
      if (more) {
        await waitWhile(() => buffers.length === 0);
        reading = read(offset);
      }
    }
    await waitWhile(() => going.size > 0);
  } catch (error) {
    // A part read ahead is no longer wanted; its failure says nothing more.
    reading?.catch(() => undefined);
    // The parts on their way land before the drop, so that none outlives it.
    await Promise.allSettled([...going]);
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
