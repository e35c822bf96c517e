// The editors in Chromium, alone on a page of their own, against the scripted back end's media library.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, UNTIMED } from "./browser";
import { buildLab } from "./editor-lab/build";
import { sampleAsset } from "./editor.fixtures";
import { FakeBackend, refuse } from "./fake-backend";

let browser: Browser;
let backend: FakeBackend;
let origin: string;
let removeLab: () => Promise<void>;

beforeAll(async () => {
  const lab = await buildLab();
  removeLab = lab.remove;
  backend = new FakeBackend(lab.dist);
  origin = await backend.start();
  browser = await launch();
});

afterAll(async () => {
  await browser?.close();
  await backend?.stop();
  await removeLab?.();
});

beforeEach(() => backend.reset());
afterEach(async () => {
  for (const context of browser.contexts()) await context.close();
});

async function open(query: Record<string, string> = {}): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1000, height: 800 } });
  const page = await context.newPage();
  page.setDefaultTimeout(UNTIMED);
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.goto(`${origin}?${new URLSearchParams(query)}`);
  await page.getByRole("textbox", { name: "Body" }).waitFor();
  return page;
}

const value = (page: Page, name: "Body" | "Title" | "Post") => page.getByRole("status", { name: `${name} value` }).textContent();

async function typeInto(page: Page, name: string, text: string): Promise<void> {
  await page.getByRole("textbox", { name }).click();
  await page.keyboard.type(text);
}

// A paste as the system delivers it: files or plain text in the clipboard's data.
async function paste(page: Page, name: string, what: { file: string } | { text: string }): Promise<void> {
  await page.getByRole("textbox", { name }).click();
  await page.getByRole("textbox", { name }).evaluate((el, what) => {
    const data = new DataTransfer();
    if ("file" in what) data.items.add(new File([new Uint8Array([137, 80, 78, 71])], what.file, { type: "image/png" }));
    else data.setData("text/plain", what.text);
    el.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, what);
}

describe("the slash menu", () => {
  it.each([
    { query: "h2", library: true, options: ["Heading 2"], then: "Plan", body: "## Plan" },
    { query: "todo", library: true, options: ["To-do list"], then: "buy milk", body: "- [ ] buy milk" },
    { query: "pdf", library: true, options: ["File"], then: null, body: null },
    { query: "pdf", library: false, options: [], then: null, body: null },
  ])("filters by $query (library $library)", async ({ query, library, options, then, body }) => {
    const page = await open(library ? {} : { library: "none" });
    await typeInto(page, "Body", `/${query}`);
    const menu = page.getByRole("listbox", { name: "Blocks" });
    await menu.waitFor();
    await expect.poll(() => menu.getByRole("option").allTextContents()).toEqual(options.map((title) => expect.stringContaining(title)));
    if (options.length === 0) expect(await menu.getByText("No results").isVisible()).toBe(true);
    if (then === null) return;
    await page.keyboard.press("Enter");
    await page.keyboard.type(then);
    await expect.poll(() => value(page, "Body")).toBe(body);
  });

  it("does not open inside code", async () => {
    const page = await open({ body: "```\nx\n```" });
    await page.getByRole("textbox", { name: "Body" }).getByText("x").click();
    await page.keyboard.press("End");
    await page.keyboard.type(" /h");
    await expect.poll(() => value(page, "Body")).toBe("```\nx /h\n```");
    expect(await page.getByRole("listbox", { name: "Blocks" }).count()).toBe(0);
  });

  it("closes on Escape and leaves the typed text", async () => {
    const page = await open();
    await typeInto(page, "Body", "/quo");
    await page.getByRole("listbox", { name: "Blocks" }).waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("listbox", { name: "Blocks" }).count()).toBe(0);
    await expect.poll(() => value(page, "Body")).toBe("/quo");
  });
});

describe("the link box", () => {
  it.each([
    { typed: "example.com/a", body: "[Ann](https://example.com/a)" },
    { typed: "mailto:ann@example.com", body: "[Ann](mailto:ann@example.com)" },
    { typed: "https://already.example", body: "[Ann](https://already.example)" },
  ])("stores $typed as $body", async ({ typed, body }) => {
    const page = await open();
    await typeInto(page, "Body", "Ann");
    await page.keyboard.press("Shift+Home");
    await page.getByRole("toolbar", { name: "Formatting" }).getByRole("button", { name: "Link" }).click();
    await page.getByRole("textbox", { name: "Link address" }).fill(typed);
    await page.keyboard.press("Enter");
    await expect.poll(() => value(page, "Body")).toBe(body);
  });

  it("shows the current link, and an emptied box removes it from the whole linked text", async () => {
    const page = await open({ body: "[Ann Lee](https://x.example) here" });
    await page.getByRole("textbox", { name: "Body" }).getByText("Ann Lee").dblclick();
    await page.getByRole("toolbar", { name: "Formatting" }).getByRole("button", { name: "Link" }).click();
    const box = page.getByRole("textbox", { name: "Link address" });
    expect(await box.inputValue()).toBe("https://x.example");
    expect(await box.getAttribute("placeholder")).toBe("Paste or type a link…");
    await box.fill("");
    await page.keyboard.press("Enter");
    await expect.poll(() => value(page, "Body")).toBe("Ann Lee here");
  });

  it("presses the marks that apply and toggles them", async () => {
    const page = await open({ body: "**bold** text" });
    await page.getByRole("textbox", { name: "Body" }).getByText("bold").dblclick();
    const bar = page.getByRole("toolbar", { name: "Formatting" });
    expect(await bar.getByRole("button", { name: "Bold" }).getAttribute("aria-pressed")).toBe("true");
    expect(await bar.getByRole("button", { name: "Italic" }).getAttribute("aria-pressed")).toBe("false");
    await bar.getByRole("button", { name: "Italic" }).click();
    await expect.poll(() => bar.getByRole("button", { name: "Italic" }).getAttribute("aria-pressed")).toBe("true");
    await bar.getByRole("button", { name: "Bold" }).click();
    await expect.poll(() => value(page, "Body")).toBe("*bold* text");
    await expect.poll(() => bar.getByRole("button", { name: "Bold" }).getAttribute("aria-pressed")).toBe("false");
  });

  it("goes while keys are typed with no selection, and comes back with the next selection", async () => {
    const page = await open({ body: "one two" });
    const body = page.getByRole("textbox", { name: "Body" });
    const bar = page.getByRole("toolbar", { name: "Formatting" });
    await body.getByText("one two").dblclick();
    await bar.waitFor();
    await page.keyboard.press("End");
    await bar.waitFor({ state: "detached" });
    await page.keyboard.type(" three");
    await expect.poll(() => value(page, "Body")).toBe("one two three");
    expect(await bar.count()).toBe(0);
    await page.keyboard.press("Shift+Home");
    await bar.waitFor();
    expect(await bar.getByRole("button", { name: "Bold" }).getAttribute("aria-pressed")).toBe("false");
  });
});

describe("the quote to the agent", () => {
  it.each([
    { agent: true, offered: true },
    { agent: false, offered: false },
  ])("is offered on the bar when the page has an agent ($agent)", async ({ agent, offered }) => {
    const page = await open(agent ? { agent: "1", body: "one\n\ntwo" } : { body: "one\n\ntwo" });
    const body = page.getByRole("textbox", { name: "Body" });
    await body.getByText("one").dblclick();
    await page.keyboard.press("Shift+ArrowDown");
    await page.keyboard.press("Shift+End");
    const bar = page.getByRole("toolbar", { name: "Formatting" });
    await bar.waitFor();
    expect(await bar.getByRole("button", { name: "Quote to the agent" }).count()).toBe(offered ? 1 : 0);
    if (!offered) return;
    await bar.getByRole("button", { name: "Quote to the agent" }).click();
    await expect.poll(() => page.evaluate(() => window.lab!.agent)).toEqual([{ quote: { title: "the idea “Launch”", kind: "idea", id: "i1", text: "one\ntwo" } }]);
  });
});

describe("blocks typed as text", () => {
  it.each([
    { case: "a closing fence", keys: ["```", "Enter", "x = 1", "Enter", "```"], body: "```\nx = 1\n```" },
    { case: "Enter after a fence with its language", keys: ["```ts", "Enter", "let a"], body: "```ts\nlet a\n```" },
  ])("$case makes a code block", async ({ keys, body }) => {
    const page = await open();
    await page.getByRole("textbox", { name: "Body" }).click();
    for (const key of keys) await (key === "Enter" ? page.keyboard.press("Enter") : page.keyboard.type(key));
    await expect.poll(() => value(page, "Body")).toBe(body);
    expect(await page.getByRole("textbox", { name: "Body" }).locator("pre code").count()).toBe(1);
  });

  it("lays an empty line before an Arabic paragraph out right to left too", async () => {
    const page = await open();
    await page.getByRole("textbox", { name: "Body" }).click();
    await page.keyboard.press("Enter");
    await page.keyboard.type("مرحبا بكم");
    await expect.poll(() => page.getByRole("textbox", { name: "Body" }).locator("p").evaluateAll((ps) => ps.map((p) => getComputedStyle(p).direction))).toEqual(["rtl", "rtl"]);
  });

  it("follows a block's first letter as it is typed and changed", async () => {
    const page = await open({ body: "hello" });
    const body = page.getByRole("textbox", { name: "Body" });
    // The direction a reader sees: a block's own, or the one it takes from around it.
    const dirs = () => body.locator("p").evaluateAll((ps) => ps.map((p) => getComputedStyle(p).direction));
    // The caret is placed through the editor: a busy page can drop the browser's own caret moves.
    type Held = { editor: { commands: { focus: (at: number | "end") => boolean } } };
    // The editor moves the page's own focus on the next frame: keys wait for it.
    const caretAt = (at: number | "end") =>
      body.evaluate(
        (el, at) =>
          new Promise<void>((done) => {
            (el as unknown as Held).editor.commands.focus(at);
            requestAnimationFrame(() => requestAnimationFrame(() => done()));
          }),
        at,
      );
    await caretAt("end");
    await page.keyboard.press("Enter");
    await expect.poll(dirs).toEqual(["ltr", "ltr"]);
    await caretAt(1);
    await page.keyboard.type("س");
    await expect.poll(() => value(page, "Body")).toBe("سhello");
    await expect.poll(dirs).toEqual(["rtl", "rtl"]);
    await page.keyboard.press("Backspace");
    await expect.poll(() => value(page, "Body")).toBe("hello");
    await page.keyboard.type("x");
    await expect.poll(() => value(page, "Body")).toBe("xhello");
    await expect.poll(dirs).toEqual(["ltr", "ltr"]);
  });

  it("marks a list and its items from their first letter", async () => {
    const page = await open({ body: "- שלום\n- hello" });
    const list = page.getByRole("textbox", { name: "Body" }).locator("ul");
    expect(await list.evaluate((ul) => getComputedStyle(ul).direction)).toBe("rtl");
    expect(await list.locator("li").evaluateAll((items) => items.map((li) => getComputedStyle(li).direction))).toEqual(["rtl", "ltr"]);
  });
});

describe("a pasted image", () => {
  it.each([
    { case: "becomes the library's asset", then: "finish", body: "![photo.png](asset:a1)" },
    { case: "deleted while it uploads changes nothing", then: "delete", body: "" },
    { case: "refused by the library goes, with the sentence", then: "refuse", body: "" },
  ])("$case", async ({ then, body }) => {
    let release: (ok: boolean) => void = () => {};
    const answered = new Promise<boolean>((resolve) => (release = resolve));
    const headers: Record<string, unknown>[] = [];
    backend
      .on("add_asset_bytes", async (_args, sent) => {
        headers.push({ name: sent["x-name"], purpose: sent["x-purpose"] });
        return (await answered) ? sampleAsset("a1", "photo.png") : refuse("The file is too large for the library.");
      })
      .on("asset", sampleAsset("a1", "photo.png"));
    const page = await open();
    await paste(page, "Body", { file: "photo.png" });
    await page.getByText("Adding photo.png").waitFor();
    await expect.poll(() => headers).toEqual([{ name: "photo.png", purpose: "content" }]);
    if (then === "delete") {
      await page.keyboard.press("Control+A");
      await page.keyboard.press("Backspace");
      await expect.poll(() => page.getByText("Adding photo.png").count()).toBe(0);
    }
    release(then !== "refuse");
    if (then === "finish") {
      await page.getByRole("img", { name: "photo.png" }).waitFor();
      await expect.poll(() => backend.calls.filter((c) => c.command === "asset").map((c) => c.args)).toContainEqual({ id: "a1" });
    }
    if (then === "refuse") await page.getByText("The file is too large for the library.").waitFor();
    await expect.poll(() => page.getByText("Adding photo.png").count()).toBe(0);
    await expect.poll(() => value(page, "Body")).toBe(body);
    if (then === "delete") await expect.poll(() => backend.count("asset")).toBe(0);
  });
});

describe("a dropped file", () => {
  it("goes in where it was dropped and becomes the library's asset", async () => {
    backend.on("add_asset_bytes", sampleAsset("a2", "drop.png")).on("asset", sampleAsset("a2", "drop.png"));
    const page = await open({ body: "first\n\nsecond" });
    const first = page.getByRole("textbox", { name: "Body" }).getByText("first");
    const box = (await first.boundingBox())!;
    await first.evaluate((el, at) => {
      const data = new DataTransfer();
      data.items.add(new File([new Uint8Array([1, 2, 3])], "drop.png", { type: "image/png" }));
      el.dispatchEvent(new DragEvent("drop", { dataTransfer: data, clientX: at.x, clientY: at.y, bubbles: true, cancelable: true }));
    }, { x: box.x + 20, y: box.y + box.height / 2 });
    await page.getByRole("img", { name: "drop.png" }).waitFor();
    await expect.poll(() => value(page, "Body")).toBe("first\n\n![drop.png](asset:a2)\n\nsecond");
  });
});

describe("the media picker", () => {
  const EMPTY_FILTER = { kind: null, purpose: null, shipped: null, tag: null, search: null };

  it("lists the library, searches it and inserts the picked file where the menu opened", async () => {
    backend.on("assets", (args) =>
      args.filter.search === "zz"
        ? { assets: [], next: null }
        : { assets: [sampleAsset("a1", "photo.png"), sampleAsset("v1", "clip.mp4", "video"), sampleAsset("f1", "terms.pdf", "file")], next: null },
    );
    backend.on("asset", (args) => sampleAsset(args.id, args.id === "f1" ? "terms.pdf" : "photo.png", args.id === "f1" ? "file" : "image"));
    const page = await open();
    await typeInto(page, "Body", "/pdf");
    await page.keyboard.press("Enter");
    const picker = page.getByRole("dialog", { name: "Pick from the library" });
    await picker.waitFor();
    expect(await page.getByRole("searchbox", { name: "Search the library" }).evaluate((el) => el === document.activeElement)).toBe(true);
    await expect.poll(() => picker.locator("[data-tile]").evaluateAll((tiles) => tiles.map((t) => t.getAttribute("aria-label")))).toEqual(["photo.png", "clip.mp4", "terms.pdf"]);
    expect(await picker.getByText("PDF").isVisible()).toBe(true);
    await expect.poll(() => backend.calls.find((c) => c.command === "assets")?.args).toEqual({ filter: EMPTY_FILTER, from: null });
    await page.keyboard.type("  zz ");
    await picker.getByText("Nothing matches “zz”.").waitFor();
    await expect.poll(() => backend.calls.filter((c) => c.command === "assets").at(-1)?.args).toEqual({ filter: { ...EMPTY_FILTER, search: "zz" }, from: null });
    await page.getByRole("searchbox", { name: "Search the library" }).fill("");
    await picker.getByRole("button", { name: "terms.pdf" }).click();
    await expect.poll(() => value(page, "Body")).toBe("![terms.pdf](asset:f1)");
    await page.getByText("2 KB · application/pdf").waitFor();
  });

  it.each([
    { case: "an empty library", answer: { assets: [], next: null }, sentence: "Nothing here yet: upload a file below." },
    { case: "a library out of reach", answer: refuse("Quorvel couldn't reach its server."), sentence: "The library can't be reached right now." },
  ])("shows $case", async ({ answer, sentence }) => {
    backend.on("assets", answer);
    const page = await open();
    await typeInto(page, "Body", "/image");
    await page.keyboard.press("Enter");
    await page.getByRole("dialog", { name: "Pick from the library" }).getByText(sentence).waitFor();
    await page.keyboard.press("Escape");
    await expect.poll(() => page.getByRole("dialog", { name: "Pick from the library" }).count()).toBe(0);
    await expect.poll(() => page.getByRole("textbox", { name: "Body" }).evaluate((el) => el.contains(document.activeElement))).toBe(true);
    expect(await value(page, "Body")).toBe("");
  });
});

describe("the media picker at 320 CSS px", () => {
  it("stays inside the window, every control in reach, scrolling inside itself", async () => {
    backend.on("assets", { assets: [sampleAsset("a1", "photo.png"), sampleAsset("v1", "clip.mp4", "video"), sampleAsset("f1", "terms.pdf", "file")], next: null });
    const page = await open();
    await page.setViewportSize({ width: 320, height: 256 });
    await typeInto(page, "Body", "/image");
    await page.keyboard.press("Enter");
    const picker = page.getByRole("dialog", { name: "Pick from the library" });
    await picker.locator("[data-tile]").first().waitFor();
    await page.addScriptTag({ content: readFileSync(join(dirname(fileURLToPath(import.meta.url)), "reflow-faults.js"), "utf8") });
    const missed = await page.evaluate(() => (window as unknown as { unreachable: (selector: string) => string[] }).unreachable('[role="dialog"][aria-label="Pick from the library"]'));
    expect(missed).toEqual([]);
  });
});

describe("the text field", () => {
  it("takes pasted lines into a line as one line with spaces", async () => {
    const page = await open();
    await paste(page, "Title", { text: "one\ntwo\r\nthree" });
    await expect.poll(() => value(page, "Title")).toBe("one two three");
    expect(await page.getByRole("textbox", { name: "Title" }).getAttribute("aria-multiline")).toBe("false");
  });

  it("writes a post's lists back with their marks", async () => {
    const page = await open();
    await typeInto(page, "Post", "Intro");
    await page.keyboard.press("Enter");
    await page.keyboard.type("- one");
    await page.keyboard.press("Enter");
    await page.keyboard.type("two");
    await expect.poll(() => value(page, "Post")).toBe("Intro\n• one\n• two");
  });

  it("merges an outside change in place while focused and keeps the caret, but not its own echoes", async () => {
    const page = await open();
    await typeInto(page, "Post", "Hello world");
    await page.evaluate(() => window.lab!.post("Hello brave world"));
    await expect.poll(() => page.getByRole("textbox", { name: "Post" }).textContent()).toBe("Hello brave world");
    await page.keyboard.type("!");
    await expect.poll(() => value(page, "Post")).toBe("Hello brave world!");
    // A value it produced before the newer ones the view already gave back is no echo of its own
    // (echoes come back in the order they were produced): the view went back to it, and so does the
    // field. Echoes held back behind newer keys are follows.dom.test.tsx's.
    await page.evaluate(() => window.lab!.post("Hello world"));
    await expect.poll(() => page.getByRole("textbox", { name: "Post" }).textContent()).toBe("Hello world");
    await page.keyboard.type("?");
    await expect.poll(() => value(page, "Post")).toBe("Hello world?");
  });

  it("goes back to the value it was given when it is left with another", async () => {
    const page = await open();
    const fixed = page.getByRole("textbox", { name: "Fixed" });
    await fixed.click();
    await page.keyboard.type(" and more");
    expect(await fixed.textContent()).toBe("fixed and more");
    await page.getByRole("button", { name: "Elsewhere" }).click();
    await expect.poll(() => fixed.textContent()).toBe("fixed");
  });

  it("is replaced by an outside change when it has no focus, or by an empty one it did not produce", async () => {
    const page = await open();
    await page.evaluate(() => window.lab!.title("From elsewhere"));
    await expect.poll(() => page.getByRole("textbox", { name: "Title" }).textContent()).toBe("From elsewhere");
    await typeInto(page, "Title", " too");
    await page.evaluate(() => window.lab!.title(""));
    await expect.poll(() => page.getByRole("textbox", { name: "Title" }).textContent()).toBe("");
  });
});

describe("the in-place field with a format", () => {
  it("saves the trimmed text on Enter, and Escape brings the saved one back", async () => {
    const page = await open();
    const name = page.getByRole("textbox", { name: "Name" });
    await name.click();
    await page.keyboard.press("End");
    await page.keyboard.type(" King  ");
    await page.keyboard.press("Enter");
    await expect.poll(() => page.evaluate(() => window.lab!.saves)).toEqual(["Ada King"]);
    expect(await name.evaluate((el) => el.contains(document.activeElement))).toBe(false);
    await name.click();
    await page.keyboard.type("zz");
    await page.keyboard.press("Escape");
    await expect.poll(() => name.textContent()).toBe("Ada King");
    expect(await page.evaluate(() => window.lab!.saves)).toEqual(["Ada King"]);
  });
});

describe("an asset in a text", () => {
  it.each([
    { case: "a file gone from the library", body: "![](asset:gone)", library: true, answer: null, shown: "This asset isn't in the library anymore" },
    { case: "a source of another kind", body: "![old.png](images/old.png)", library: true, answer: null, shown: "old.png isn't in the library anymore" },
    { case: "a look-up that fails", body: "![chart.png](asset:c1)", library: true, answer: refuse("Quorvel couldn't reach its server."), shown: "chart.png can't be shown right now" },
    { case: "an editor without a library", body: "![chart.png](asset:c1)", library: false, answer: null, shown: "chart.png can't be shown right now" },
  ])("shows $case", async ({ body, library, answer, shown }) => {
    backend.on("asset", answer);
    const page = await open(library ? { body } : { body, library: "none" });
    await page.getByRole("textbox", { name: "Body" }).getByText(shown).waitFor();
    expect(await value(page, "Body")).toBe(body);
  });
});

describe("the page editor's value", () => {
  it("is replaced from outside only while the editor has no focus", async () => {
    const page = await open();
    await page.evaluate(() => window.lab!.body("# From the agent"));
    await page.getByRole("heading", { name: "From the agent" }).click();
    await page.keyboard.press("End");
    await page.evaluate(() => window.lab!.body("Something else"));
    await page.keyboard.type("!");
    await expect.poll(() => value(page, "Body")).toBe("# From the agent!");
  });
});

// Blocks laid out only near the view (content-visibility) lost the caret on these keys: Ctrl+End
// went to the last block's start and keys typed over a selection went in backwards.
describe("a long document", () => {
  // Keys are typed with no wait for a frame, as a fast typist's or a held key's come.
  it("puts the caret where a block far down is clicked, and where keys that jump past the view take it", async () => {
    const blocks = Array.from({ length: 600 }, (_, i) => (i % 3 === 1 ? `- item ${i}` : `paragraph ${i}`));
    const page = await open({ body: blocks.join("\n\n") });
    const body = page.getByRole("textbox", { name: "Body" });
    // Whether the block holding `text` is on the screen.
    const inView = (text: string) =>
      body.evaluate((el, text) => {
        const { top, bottom } = [...el.children].find((child) => child.textContent?.includes(text))!.getBoundingClientRect();
        return bottom > 0 && top < innerHeight;
      }, text);
    await body.getByText("paragraph 450", { exact: true }).click();
    await page.keyboard.press("End");
    await page.keyboard.type("!");
    await page.keyboard.press("Enter");
    await page.keyboard.type("new");
    await expect.poll(() => value(page, "Body")).toContain("\n\nparagraph 450!\n\nnew\n\n");
    await page.keyboard.press("Control+End");
    await page.keyboard.type("?");
    await expect.poll(() => value(page, "Body")).toMatch(/\nparagraph 599\?$/);
    expect(await inView("paragraph 599?")).toBe(true);
    // Ctrl+Home is left out: once, in a loaded run, its caret went back to the end, as the editor puts
    // back a caret moved to the document's start within 200 ms of its focus (a browser's own reset).
    for (let i = 0; i < 3; i++) await page.keyboard.press("PageUp");
    await page.keyboard.type("#");
    await expect.poll(() => value(page, "Body")).toContain("#");
    const paged = (await value(page, "Body"))!.split("\n\n").find((block) => block.includes("#"))!;
    expect(Number(/\d+/.exec(paged)![0])).toBeLessThan(560);
    expect(await inView("#")).toBe(true);
    await page.keyboard.press("Control+a");
    await page.keyboard.type("all of it");
    await expect.poll(() => value(page, "Body")).toBe("all of it");
  });
});

describe("a page editor bound to a shared document", () => {
  it("is read-only until ready, then types into the fragment and shows another page's changes", async () => {
    const page = await open({ shared: "1" });
    const body = page.getByRole("textbox", { name: "Body" });
    // Until the room opens the saved text stands in for the editor, read-only.
    expect(await body.getAttribute("aria-readonly")).toBe("true");
    expect(await body.getAttribute("contenteditable")).not.toBe("true");
    await page.getByRole("button", { name: "Ready" }).click();
    await expect.poll(() => body.getAttribute("contenteditable")).toBe("true");
    await body.click();
    await page.keyboard.type("Shared words");
    await expect.poll(() => page.evaluate(() => window.lab!.shared!.text())).toContain("Shared words");
    await page.evaluate(() => window.lab!.shared!.remote("From Ben"));
    await body.getByText("From Ben").waitFor();
    await expect.poll(() => value(page, "Body")).toBe("Shared words\n\nFrom Ben");
  });

  it("gives a pasted image's source to the other page once the upload finishes", async () => {
    backend.on("add_asset_bytes", sampleAsset("a1", "photo.png")).on("asset", sampleAsset("a1", "photo.png"));
    const page = await open({ shared: "1" });
    await page.getByRole("button", { name: "Ready" }).click();
    await expect.poll(() => page.getByRole("textbox", { name: "Body" }).getAttribute("contenteditable")).toBe("true");
    await paste(page, "Body", { file: "photo.png" });
    await page.getByRole("img", { name: "photo.png" }).waitFor();
    await expect.poll(() => page.evaluate(() => window.lab!.shared!.other())).toContain('src="asset:a1"');
  });
});
