import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Ref } from "../src/ipc/generated";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { atContent, NOW, savedRef } from "./assets.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const DAY = 86_400_000;

async function openRefs(refs: Ref[], storage: Record<string, string> = {}): Promise<Page> {
  serveWorking(get().backend);
  get().backend.on("refs", { refs, next: null }).on("content_tags", []);
  const page = await openPage(get(), { ...atContent("refs"), ...storage });
  await page.locator('[data-view="refs"]').waitFor();
  return page;
}

const addRow = (page: Page) => page.getByRole("textbox", { name: "Add a ref: a web address, or a quote" });
const added = () => get().backend.calls.filter((c) => c.command === "add_refs").map((c) => c.args.refs);
const links = (...urls: string[]) => ({ posts: [], activities: [], files: [], tagIds: [], links: urls.map((url) => ({ url, note: null })), texts: [] });
const texts = (...list: string[]) => ({ posts: [], activities: [], files: [], tagIds: [], links: [], texts: list.map((text) => ({ text, url: null, note: null })) });

describe("the refs' add row", () => {
  it.each([
    ["a bare domain as a link", "example.com", links("example.com")],
    ["an address as a link", "  https://example.com/pricing?x=1 ", links("https://example.com/pricing?x=1")],
    ["an address followed by words as a quote", "https://example.com is worth a read", texts("https://example.com is worth a read")],
    ["a quote of several lines as one text", "First line.\nSecond line.", texts("First line.\nSecond line.")],
  ])("saves %s", async (_name, typed, sent) => {
    get().backend.on("add_refs", []);
    const page = await openRefs([]);
    await addRow(page).fill(typed);
    await addRow(page).press("Enter");
    await expect.poll(added).toEqual([sent]);
    expect(await addRow(page).inputValue()).toBe("");
  });

  it("shows the text while it saves, and gives it back when saving fails", async () => {
    let refuseNow: (() => void) | null = null;
    get().backend.on("add_refs", () => new Promise((resolve) => (refuseNow = () => resolve(refuse("That page could not be read.")))));
    const page = await openRefs([]);
    await addRow(page).fill("example.com/a");
    await addRow(page).press("Enter");
    const pending = page.locator("[data-pending]");
    await expect.poll(() => pending.innerText()).toMatch(/example\.com\/a\s+Reading the page…/);
    await addRow(page).fill("second");
    await addRow(page).press("Enter");
    refuseNow!();
    await page.getByText("That page could not be read.").waitFor();
    await expect.poll(() => added()).toHaveLength(1);
    expect(await addRow(page).inputValue()).toBe("second");
  });
});

describe("the refs list", () => {
  it("groups by when each ref was saved, with counts", async () => {
    const page = await openRefs([
      savedRef("r1", "link", { title: "Pricing", url: "https://www.paper.com/p", createdAt: NOW }),
      savedRef("r2", "text", { text: "Less is more", createdAt: NOW - DAY * 3 }),
      savedRef("r3", "text", { text: "Old words", createdAt: NOW - DAY * 100 }),
    ]);
    await expect.poll(() => page.locator("section h2").allInnerTexts()).toEqual(["Today\n1", "Last 7 days\n1", "Older\n1"]);
    expect(await page.locator("[data-ref-name]").allInnerTexts()).toEqual(["Pricing", "Less is more", "Old words"]);
  });

  it.each([
    ["nothing chosen", {}, "No refs yet"],
    ["posts", { "remembered:refs-kind": '"linkedin-post"' }, "No posts yet"],
    ["files", { "remembered:refs-kind": '"file"' }, "No files yet"],
  ])("says so when there are none for %s", async (_name, storage, title) => {
    const page = await openRefs([], storage);
    await page.getByText(title, { exact: true }).waitFor();
  });

  it("sends dropped files one after another while filtered to Posts, opening each once saved", async () => {
    const saved = (id: string, name: string, mime: string, bytes: number) =>
      savedRef(id, "file", { assetId: `a-${id}`, file: { name, kind: "file", mime, bytes } });
    const sent: string[] = [];
    const answers: (() => void)[] = [];
    get().backend.on("add_file_ref", (_args: unknown, headers: Record<string, string | string[] | undefined>) => {
      const name = decodeURIComponent(String(headers["x-name"]));
      const mime = String(headers["x-mime"]);
      sent.push(`${name} ${mime}`);
      return new Promise((resolve) => answers.push(() => resolve(saved(`r-${name}`, name, mime, name === "deck.pdf" ? 4096 : 10))));
    });
    const page = await openRefs([], { "remembered:refs-kind": '"linkedin-post"' });
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(["%PDF-1.4"], "deck.pdf", { type: "application/pdf" }));
      data.items.add(new File(["notes"], "notes.txt", { type: "text/plain" }));
      const zone = document.querySelector('[data-view="refs"]')!;
      for (const type of ["dragenter", "dragover", "drop"]) zone.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await expect.poll(() => sent).toEqual(["deck.pdf application/pdf"]);
    answers[0]();
    const deck = page.getByRole("complementary", { name: "deck.pdf" });
    await expect.poll(() => deck.innerText()).toContain("4 KB · PDF");
    await expect.poll(() => sent).toEqual(["deck.pdf application/pdf", "notes.txt text/plain"]);
    answers[1]();
    await page.getByRole("complementary", { name: "notes.txt" }).waitFor();
    expect(await deck.count()).toBe(0);
  });

  it("opens its panel over the whole window from a list scrolled down, and keeps it there while its note is edited", async () => {
    const refs = Array.from({ length: 60 }, (_, i) => savedRef(`r${i}`, "text", { text: `Saved thought ${i}` }));
    const page = await openRefs(refs);
    await page.getByRole("button", { name: /Saved thought 0/ }).waitFor();
    const scrolled = await page.evaluate(() => {
      const box = document.querySelector<HTMLElement>(".view-scroll")!;
      box.scrollTop = box.scrollHeight;
      return box.scrollTop;
    });
    expect(scrolled).toBeGreaterThan(0);
    await page.getByRole("button", { name: /Saved thought 59/ }).click();
    const panel = page.getByRole("complementary", { name: "Saved thought 59" });
    await panel.waitFor();
    const place = () => panel.evaluate((el) => {
      const rect = el.getBoundingClientRect();
      return { top: rect.top, bottom: rect.bottom - innerHeight, right: rect.right - innerWidth };
    });
    expect(await place()).toEqual({ top: 0, bottom: 0, right: 0 });
    await panel.getByRole("textbox").first().click();
    await page.keyboard.type("A note");
    expect(await place()).toEqual({ top: 0, bottom: 0, right: 0 });
  });

  it("removes a ref from its panel at once", async () => {
    let answer: (() => void) | null = null;
    get().backend.on("remove_ref", () => new Promise<boolean>((resolve) => (answer = () => resolve(true))));
    const page = await openRefs([savedRef("r1", "text", { text: "Keep it short" }), savedRef("r2", "text", { text: "Other" })]);
    await page.getByRole("button", { name: /Keep it short/ }).click();
    const panel = page.getByRole("complementary", { name: "Keep it short" });
    await panel.getByRole("button", { name: "Remove this ref" }).click();
    await expect.poll(() => panel.count()).toBe(0);
    await expect.poll(() => page.locator("[data-ref-name]").allInnerTexts()).toEqual(["Other"]);
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "remove_ref").map((c) => c.args)).toEqual([{ id: "r1" }]);
    answer!();
  });

  it("offers Show more on a link's text once its box narrows past six lines, and not once it widens again", async () => {
    const text = "Keep it short, and say one thing a post. ".repeat(8).trim();
    const page = await openRefs([savedRef("r1", "link", { title: "Pricing", url: "https://www.paper.com/p", text })]);
    await page.getByRole("button", { name: /Pricing/ }).click();
    const panel = page.getByRole("complementary", { name: "Pricing" });
    const box = panel.locator("p", { hasText: "say one thing a post" }).last();
    const more = panel.getByRole("button", { name: "Show more" });
    const widen = (px: number) => box.evaluate((el, px) => ((el.parentElement as HTMLElement).style.width = `${px}px`), px);
    await widen(3000);
    await expect.poll(() => more.count()).toBe(0);
    await widen(120);
    await more.waitFor();
    await widen(3000);
    await more.waitFor({ state: "detached" });
  });
});
