import { describe, expect, it } from "vitest";
import { cut, readStart, ReadFailure } from "./text";

function streamed(chunks: string[], status = 200): Response {
  const encoder = new TextEncoder();
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(encoder.encode(chunk));
      controller.close();
    },
  });
  return new Response(body, { status });
}

describe("the text preview's reading", () => {
  it.each([
    ["one short chunk", ["hello"], 10, "hello", 0],
    ["chunks ending at the limit", ["hello", "world"], 10, "helloworld", 0],
    ["the limit inside a chunk", ["hello", "world!!"], 7, "hellowo", 5],
    ["chunks wholly past the limit counted", ["abc", "def", "ghi"], 3, "abc", 6],
    ["nothing", [], 5, "", 0],
  ])("%s", async (_name, chunks, limit, text, rest) => {
    expect(await readStart(streamed(chunks), limit)).toEqual({ text, rest });
  });

  it("counts characters, not bytes, across a letter split between chunks", async () => {
    const bytes = new TextEncoder().encode("é".repeat(4));
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        controller.enqueue(bytes.slice(0, 3));
        controller.enqueue(bytes.slice(3));
        controller.close();
      },
    });
    expect(await readStart(new Response(body), 3)).toEqual({ text: "ééé", rest: 1 });
  });

  it("agrees with the cut of the whole text", async () => {
    const text = "x".repeat(250_000);
    expect(await readStart(streamed([text.slice(0, 120_000), text.slice(120_000)]))).toEqual(cut(text));
    expect(cut(text).rest).toBe(50_000);
  });

  it("fails with the answer's status", async () => {
    await expect(readStart(streamed(["nothing at that address"], 404))).rejects.toEqual(new ReadFailure(404));
    expect(new ReadFailure(404).message).toBe("The file couldn't be read (404).");
  });
});
