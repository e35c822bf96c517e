// The one way the page reaches the back end: commands go out as POSTs to /ipc/<name> on the
// application's own scheme, and events come back through window.__quorvel_event.

export class CommandError extends Error {}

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

/** Invokes a raw-body command: the bytes are the whole body and the named values travel as headers. */
export async function invokeRaw(
  command: string,
  bytes: Blob | ArrayBuffer | Uint8Array<ArrayBuffer>,
  headers: Record<string, string>,
): Promise<unknown> {
  // The web view (WebKitGTK) crashes on a file or blob body sent to its own scheme: send the bytes.
  let body: ArrayBuffer | Uint8Array<ArrayBuffer>;
  try {
    body = bytes instanceof Blob ? await bytes.arrayBuffer() : bytes;
  } catch {
    throw new CommandError("The file couldn't be read.");
  }
  return post(command, {
    headers: { "content-type": "application/octet-stream", ...headers },
    body,
  });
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
