import { afterEach, describe, expect, it, vi } from "vitest";
import { z } from "zod";
import { call, callRaw, callUnlisted, OUT_OF_DATE } from "./call";
import { Signed } from "./generated";
import { PART_BYTES } from "./bridge";

function answer(status: number, body: unknown) {
  return vi.fn(async (_url: string, _init: RequestInit) => new Response(JSON.stringify(body), { status }));
}

afterEach(() => vi.unstubAllGlobals());

describe("the call wrapper", () => {
  it("posts the named arguments as one JSON object and returns the answer as the schema reads it", async () => {
    const fetch = answer(200, { id: "x" });
    vi.stubGlobal("fetch", fetch);
    expect(await callUnlisted(z.strictObject({ id: z.string() }), "end_session", { id: "x" })).toEqual({ id: "x" });
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe("/ipc/end_session");
    expect(init.method).toBe("POST");
    expect(JSON.parse(init.body as string)).toEqual({ id: "x" });
  });

  it("fails with the back end's sentence unchanged", async () => {
    vi.stubGlobal("fetch", answer(400, "That code has expired."));
    await expect(callUnlisted(z.null(), "join_org", { code: "1" })).rejects.toThrow("That code has expired.");
  });

  it("fails with the out-of-date sentence and tells the console which command answered oddly", async () => {
    vi.stubGlobal("fetch", answer(200, { id: "x", extra: true }));
    const console_ = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(callUnlisted(z.strictObject({ id: z.string() }), "account")).rejects.toThrow(OUT_OF_DATE);
    expect(console_.mock.calls[0][0]).toBe('"account" answered in an unexpected shape');
    console_.mockRestore();
  });

  it("sends a file as the whole body with its name percent-encoded in x-name", async () => {
    const fetch = answer(200, null);
    vi.stubGlobal("fetch", fetch);
    const bytes = new Uint8Array([1, 2, 3]);
    await callRaw(z.null(), "add_asset_bytes", bytes, { name: "Café plan 1/2.pdf", mime: "application/pdf", purpose: "post" });
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe("/ipc/add_asset_bytes");
    expect(init.body).toBe(bytes);
    expect(init.headers).toMatchObject({ "x-name": "Caf%C3%A9%20plan%201%2F2.pdf", "x-mime": "application/pdf", "x-purpose": "post" });
    expect(init.headers).not.toHaveProperty("x-upload");
  });

  it("sends a file ahead in parts of bytes read one at a time, which the command then names", async () => {
    // The bytes as each request is made: the request copies them, and the page then reads the next part into their memory.
    const bodies: number[][] = [];
    const fetch = vi.fn(async (_url: string, init: RequestInit) => {
      const body = init.body as Uint8Array | undefined;
      bodies.push(body ? [body.byteLength, body[0], body[body.byteLength - 1]] : []);
      return new Response("null", { status: 200 });
    });
    vi.stubGlobal("fetch", fetch);
    const bytes = new Uint8Array(PART_BYTES * 2 + 3).fill(7, 0, PART_BYTES).fill(8, PART_BYTES, PART_BYTES * 2).fill(9, PART_BYTES * 2);
    const file = new File([bytes], "plan.pdf", { type: "application/pdf" });
    const sent: number[] = [];
    await callRaw(z.null(), "add_file_ref", file, { name: file.name, mime: file.type }, { onSent: (n) => sent.push(n) });
    const calls = fetch.mock.calls.map(([url, init]) => ({ url, method: init.method, headers: init.headers as Record<string, string>, body: init.body }));
    const id = calls[0].url.slice("/upload/".length);
    expect(calls.map((c) => [c.url, c.method, c.headers["x-offset"], c.headers["x-total"]])).toEqual([
      [`/upload/${id}`, "PUT", "0", String(file.size)],
      [`/upload/${id}`, "PUT", String(PART_BYTES), String(file.size)],
      [`/upload/${id}`, "PUT", String(PART_BYTES * 2), String(file.size)],
      ["/ipc/add_file_ref", "POST", undefined, undefined],
    ]);
    expect(bodies.slice(0, 3)).toEqual([
      [PART_BYTES, 7, 7],
      [PART_BYTES, 8, 8],
      [3, 9, 9],
    ]);
    expect(calls[3].headers).toMatchObject({ "x-upload-file": id, "x-name": "plan.pdf" });
    expect(calls[3].body).toBeUndefined();
    expect(sent).toEqual([PART_BYTES, PART_BYTES * 2, file.size]);
  });

  it("sends a failed part again, and drops the upload when a part is refused or the sending stopped", async () => {
    const file = new File([new Uint8Array(PART_BYTES + 1)], "plan.pdf", { type: "application/pdf" });
    let tries = 0;
    const flaky = vi.fn(async (url: string, init: RequestInit) => {
      if (url.startsWith("/upload/") && init.method === "PUT" && tries++ === 0) throw new TypeError("network");
      return new Response("null", { status: 200 });
    });
    vi.stubGlobal("fetch", flaky);
    await callRaw(z.null(), "add_file_ref", file, { name: file.name, mime: file.type });
    expect(flaky.mock.calls.map(([, init]) => [init.method, (init.headers as Record<string, string>)["x-offset"]])).toEqual([
      ["PUT", "0"],
      ["PUT", "0"],
      ["PUT", String(PART_BYTES)],
      ["POST", undefined],
    ]);

    const refusing = vi.fn(async (_url: string, init: RequestInit) => new Response(JSON.stringify(init.method === "PUT" ? "the file is over 1 GiB" : null), { status: init.method === "PUT" ? 400 : 200 }));
    vi.stubGlobal("fetch", refusing);
    await expect(callRaw(z.null(), "add_file_ref", file, { name: file.name, mime: file.type })).rejects.toThrow("the file is over 1 GiB");
    expect(refusing.mock.calls.map(([, init]) => init.method)).toEqual(["PUT", "DELETE"]);

    const stopping = answer(200, null);
    vi.stubGlobal("fetch", stopping);
    const stop = new AbortController();
    await expect(callRaw(z.null(), "add_file_ref", file, { name: file.name, mime: file.type }, { signal: stop.signal, onSent: () => stop.abort() })).rejects.toThrow();
    expect(stopping.mock.calls.map(([, init]) => init.method)).toEqual(["PUT", "DELETE"]);
  });

  it("calls a command that sends on alongside its parts once the first is in, reading one part ahead of those sent at most", async () => {
    const file = new File([new Uint8Array(PART_BYTES * 3 + 1).fill(5)], "clip.mp4", { type: "video/mp4" });
    // Each read started, and how many had started when each request went out.
    let reads = 0;
    const slice = file.slice.bind(file);
    Object.defineProperty(file, "slice", {
      value: (start?: number, end?: number) => {
        const part = slice(start, end);
        const read = part.stream.bind(part);
        Object.defineProperty(part, "stream", { value: () => (reads++, read()) });
        return part;
      },
    });
    const seen: [string, string | undefined, number][] = [];
    const fetch = vi.fn(async (url: string, init: RequestInit) => {
      seen.push([`${init.method} ${url.startsWith("/upload/") ? "/upload" : url}`, (init.headers as Record<string, string>)["x-offset"], reads]);
      return new Response("null", { status: 200 });
    });
    vi.stubGlobal("fetch", fetch);
    await callRaw(z.null(), "add_asset_bytes", file, { name: file.name, mime: file.type }, { alongside: true });
    expect(seen).toEqual([
      ["PUT /upload", "0", 2],
      ["POST /ipc/add_asset_bytes", undefined, 2],
      ["PUT /upload", String(PART_BYTES), 2],
      ["PUT /upload", String(PART_BYTES * 2), 3],
      ["PUT /upload", String(PART_BYTES * 3), 4],
    ]);
  });

  it("gives back each piece a part is read in once copied, and leaves alone a piece that shares its memory", async () => {
    const file = new File([new Uint8Array(8)], "clip.mp4", { type: "video/mp4" });
    const own = new Uint8Array([1, 2, 3]);
    const shared = new Uint8Array([4, 5, 6, 7, 8, 0]);
    const pieces = [own, shared.subarray(0, 3), shared.subarray(3, 5)];
    Object.defineProperty(file, "slice", {
      value: () => {
        const part = new Blob([new Uint8Array(8)]);
        Object.defineProperty(part, "stream", {
          value: () => new ReadableStream<Uint8Array>({ start: (c) => (pieces.forEach((p) => c.enqueue(p)), c.close()) }),
        });
        return part;
      },
    });
    const bodies: number[][] = [];
    vi.stubGlobal("fetch", vi.fn(async (_url: string, init: RequestInit) => {
      if (init.body instanceof Uint8Array) bodies.push(Array.from(init.body as Uint8Array));
      return new Response("null", { status: 200 });
    }));
    // The web view gives memory back through ArrayBuffer.prototype.transfer, which this Node lacks: a stand-in detaches as it does.
    const native = Object.getOwnPropertyDescriptor(ArrayBuffer.prototype, "transfer");
    if (!native) {
      Object.defineProperty(ArrayBuffer.prototype, "transfer", {
        configurable: true,
        value(this: ArrayBuffer, length: number) {
          structuredClone(this, { transfer: [this] });
          return new ArrayBuffer(length);
        },
      });
    }
    try {
      await callRaw(z.null(), "add_file_ref", file, { name: file.name, mime: file.type });
    } finally {
      if (!native) delete (ArrayBuffer.prototype as { transfer?: unknown }).transfer;
    }
    expect(bodies).toEqual([[1, 2, 3, 4, 5, 6, 7, 8]]);
    expect([own.buffer.byteLength, shared.buffer.byteLength]).toEqual([0, 6]);
  });

  it("keeps two parts on their way after the first, and tells only the bytes the application holds from the start", async () => {
    const file = new File([new Uint8Array(PART_BYTES * 4 + 5)], "clip.mp4", { type: "video/mp4" });
    // Each part's answer waits until the test gives it; the second part is answered before the first.
    const waiting = new Map<string, () => void>();
    const fetch = vi.fn(async (_url: string, init: RequestInit) => {
      const offset = (init.headers as Record<string, string>)["x-offset"];
      if (init.method === "PUT") await new Promise<void>((resolve) => waiting.set(offset, resolve));
      return new Response("null", { status: 200 });
    });
    vi.stubGlobal("fetch", fetch);
    const sent: number[] = [];
    const done = callRaw(z.null(), "add_file_ref", file, { name: file.name, mime: file.type }, { onSent: (n) => sent.push(n) });
    const answer = async (offset: number) => {
      await vi.waitFor(() => expect(waiting.has(String(offset))).toBe(true));
      const resolve = waiting.get(String(offset)) as () => void;
      waiting.delete(String(offset));
      resolve();
    };
    await answer(0);
    await vi.waitFor(() => expect([...waiting.keys()]).toEqual([String(PART_BYTES), String(PART_BYTES * 2)]));
    await answer(PART_BYTES * 2);
    await vi.waitFor(() => expect(waiting.size).toBe(2));
    expect([...waiting.keys()]).toEqual([String(PART_BYTES), String(PART_BYTES * 3)]);
    expect(sent).toEqual([PART_BYTES]);
    await answer(PART_BYTES);
    await answer(PART_BYTES * 3);
    await answer(PART_BYTES * 4);
    await done;
    expect(sent).toEqual([PART_BYTES, PART_BYTES * 3, PART_BYTES * 4, file.size]);
    expect(fetch.mock.calls.map(([url]) => (url.startsWith("/upload/") ? "/upload" : url))).toEqual([...Array(5).fill("/upload"), "/ipc/add_file_ref"]);
  });

  it("fails with the part's sentence when a part fails after its command started, and drops the upload", async () => {
    const file = new File([new Uint8Array(PART_BYTES * 2)], "clip.mp4", { type: "video/mp4" });
    const fetch = vi.fn(async (_url: string, init: RequestInit) => {
      if (init.method === "POST") return new Response(JSON.stringify("clip.mp4 can't be read: the file stopped coming"), { status: 400 });
      const refused = (init.headers as Record<string, string> | undefined)?.["x-offset"] === String(PART_BYTES);
      return new Response(JSON.stringify(refused ? "the file couldn't be kept: No space left on device" : null), { status: refused ? 400 : 200 });
    });
    vi.stubGlobal("fetch", fetch);
    await expect(callRaw(z.null(), "add_asset_bytes", file, { name: file.name, mime: file.type }, { alongside: true })).rejects.toThrow(
      "the file couldn't be kept: No space left on device",
    );
    expect(fetch.mock.calls.map(([, init]) => init.method)).toEqual(["PUT", "POST", "PUT", "DELETE"]);
  });

  it("types a served command's keys and answer by the generated table", async () => {
    const fetch = answer(200, null);
    vi.stubGlobal("fetch", fetch);
    expect(await call(z.null(), "end_session", { id: "s1" })).toBeNull();
    expect(JSON.parse(fetch.mock.calls[0][1].body as string)).toEqual({ id: "s1" });
    // These must not compile; tsc, which the page's build runs over its tests, holds them to it.
    // @ts-expect-error the key is `id`
    void (() => call(z.null(), "end_session", { session: "s1" }));
    // @ts-expect-error end_session answers nothing, not who is signed in
    void (() => call(Signed, "end_session", { id: "s1" }));
    // @ts-expect-error no domain serves `status` yet
    void (() => call(z.null(), "status"));
  });

  it("turns a back end that does not answer into a sentence", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => Promise.reject(new TypeError("Failed to fetch"))));
    await expect(callUnlisted(z.null(), "status")).rejects.toThrow("Quorvel did not answer. Restart Quorvel and try again.");
  });
});
