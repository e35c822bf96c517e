import { describe, expect, it } from "vitest";
import { CommandError } from "./bridge";
import { everyPage, UNEXPECTED_SHAPE } from "./pages";

// A server scripted by the pages it answers, in order, recording the cursors it was asked from.
function server(pages: { items: number[]; next: string | null }[]) {
  const asked: (string | null)[] = [];
  const read = async (from: string | null) => {
    asked.push(from);
    const page = pages[asked.length - 1];
    if (!page) throw new Error("read past the script");
    return page;
  };
  return { asked, read };
}

describe("a walk along every page", () => {
  it("reads each page from the previous page's next until a page has none", async () => {
    const { asked, read } = server([{ items: [1, 2], next: "b" }, { items: [3], next: "c" }, { items: [], next: null }]);
    expect(await everyPage(read)).toEqual([1, 2, 3]);
    expect(asked).toEqual([null, "b", "c"]);
  });

  it.each([
    ["the cursor of the page just read", ["b", "b", null]],
    ["a cursor of pages before", ["b", "c", "b", null]],
  ])("fails as an answer of an unexpected shape when a page hands back %s", async (_, nexts) => {
    const { asked, read } = server(nexts.map((next, i) => ({ items: [i], next })));
    const walked = everyPage(read);
    await expect(walked).rejects.toBeInstanceOf(CommandError);
    await expect(walked).rejects.toThrow(UNEXPECTED_SHAPE);
    expect(asked).toEqual([null, ...nexts.slice(0, nexts.length - 2)]);
  });
});
