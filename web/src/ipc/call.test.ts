import { afterEach, describe, expect, it, vi } from "vitest";
import { z } from "zod";
import { call, callRaw, callUnlisted, OUT_OF_DATE } from "./call";
import { Signed } from "./generated";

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

  it("sends a file's bytes rather than the file, which the web view cannot send to its own scheme", async () => {
    const fetch = answer(200, null);
    vi.stubGlobal("fetch", fetch);
    const file = new File([new Uint8Array([7, 8, 9, 10])], "plan.pdf", { type: "application/pdf" });
    await callRaw(z.null(), "add_file_ref", file, { name: file.name, mime: file.type });
    const body = fetch.mock.calls[0][1].body;
    expect(body).toBeInstanceOf(ArrayBuffer);
    expect([...new Uint8Array(body as ArrayBuffer)]).toEqual([7, 8, 9, 10]);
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
