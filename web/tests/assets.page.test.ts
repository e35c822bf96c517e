import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { BrowserContext, Page } from "playwright-core";
import type { Asset } from "../src/ipc/generated";
import { serveWorking, sharedHarness, UNTIMED } from "./browser";
import { asset, atContent, fulfilRange, serveFiles, silence, type Served } from "./assets.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

async function openAssets(assets: Asset[], files: Record<string, Served> = {}, before?: (context: BrowserContext) => Promise<unknown>): Promise<Page> {
  const h = get();
  serveWorking(h.backend);
  h.backend.on("assets", { assets, next: null }).on("content_tags", []);
  const context = await h.browser.newContext({ viewport: { width: 1280, height: 800 } });
  await serveFiles(context, h.origin, files);
  await before?.(context);
  const clip = silence(20);
  await context.route(`${h.origin}media/**`, (route) => fulfilRange(route, clip, "audio/wav"));
  await context.addInitScript((items) => {
    for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
  }, atContent("assets"));
  const page = await context.newPage();
  page.setDefaultTimeout(UNTIMED);
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.goto(h.origin);
  await page.locator('[data-view="assets"]').waitFor();
  return page;
}

const row = (page: Page, name: string) => page.locator("li[data-asset]", { hasText: name });

describe("the video player", () => {
  async function openPlayer(before?: (context: BrowserContext) => Promise<unknown>): Promise<Page> {
    get().backend.on("asset_link", { url: `${get().origin}media/clip.wav`, expires: Date.now() + 3_600_000 });
    const page = await openAssets([asset("a-clip", "clip.webm", "video/webm")], {}, before);
    await row(page, "clip.webm").click();
    const seek = page.getByRole("slider", { name: "Seek" });
    await expect.poll(() => seek.getAttribute("aria-valuemax")).toBe("20");
    return page;
  }
  const media = (page: Page) => page.locator("video");

  it("plays the asset's link, and its keys stop at the ends", async () => {
    const page = await openPlayer();
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "asset_link").map((c) => c.args)).toEqual([{ id: "a-clip" }]);
    const player = page.getByRole("region", { name: "clip.webm" });
    const seek = page.getByRole("slider", { name: "Seek" });

    // A seek made before the file is readable is dropped, so it is made until it holds.
    await expect
      .poll(async () => {
        await media(page).evaluate((v: HTMLVideoElement) => (v.currentTime = 17));
        return seek.getAttribute("aria-valuetext");
      })
      .toBe("00:17 / 00:20");
    await player.focus();
    await page.keyboard.press("ArrowRight");
    await expect.poll(() => seek.getAttribute("aria-valuetext")).toBe("00:20 / 00:20");
    await page.keyboard.press("ArrowLeft");
    await expect.poll(() => seek.getAttribute("aria-valuetext")).toBe("00:15 / 00:20");

    for (let i = 0; i < 8; i += 1) await page.keyboard.press(">");
    await expect.poll(() => media(page).evaluate((v: HTMLVideoElement) => v.playbackRate)).toBe(2);
    expect(await page.getByRole("button", { name: "Playback speed" }).innerText()).toBe("2×");
    await page.keyboard.press("<");
    await expect.poll(() => media(page).evaluate((v: HTMLVideoElement) => v.playbackRate)).toBe(1.75);

    await media(page).evaluate((v: HTMLVideoElement) => (v.volume = 0.95));
    await page.keyboard.press("ArrowUp");
    await expect.poll(() => media(page).evaluate((v: HTMLVideoElement) => v.volume)).toBe(1);
    await page.keyboard.press("ArrowDown");
    await expect.poll(() => media(page).evaluate((v: HTMLVideoElement) => v.volume)).toBe(0.9);
  });

  it("plays and pauses with Space and K, mutes with M keeping the volume", async () => {
    const page = await openPlayer();
    const paused = () => media(page).evaluate((v: HTMLVideoElement) => v.paused);
    await page.getByRole("region", { name: "clip.webm" }).focus();
    await page.keyboard.press(" ");
    await expect.poll(paused).toBe(false);
    await expect.poll(() => page.getByRole("button", { name: "Pause" }).count()).toBe(1);
    await page.keyboard.press("k");
    await expect.poll(paused).toBe(true);

    await media(page).evaluate((v: HTMLVideoElement) => (v.volume = 0.4));
    await page.keyboard.press("m");
    await expect.poll(() => page.getByRole("button", { name: "Unmute" }).count()).toBe(1);
    expect(await media(page).evaluate((v: HTMLVideoElement) => [v.muted, v.volume])).toEqual([true, 0.4]);
    await page.keyboard.press("Control+m");
    expect(await media(page).evaluate((v: HTMLVideoElement) => v.muted)).toBe(true);
  });

  it.each([
    ["offers", true, 1],
    ["offers no", false, 0],
  ])("shows Picture in picture only where the system %s picture in picture", async (_name, offered, buttons) => {
    const page = await openPlayer((context) =>
      context.addInitScript((on) => Object.defineProperty(Document.prototype, "pictureInPictureEnabled", { get: () => on }), offered),
    );
    await page.getByRole("button", { name: "Playback speed" }).waitFor();
    expect(await page.getByRole("button", { name: "Picture in picture" }).count()).toBe(buttons);
  });

  it("shows the link's failure for its label", async () => {
    get().backend.on("asset_link", { status: 404, body: "That file is no longer in the library." });
    const page = await openAssets([asset("a-clip", "clip.webm", "video/webm")]);
    await row(page, "clip.webm").click();
    await page.getByText("Could not load clip.webm.").waitFor();
  });
});

describe("the file preview", () => {
  const log = "x".repeat(250_000);
  it.each([
    ["a long log cut", asset("a-log", "server.log", "text/plain"), { body: log }, `${"x".repeat(200_000)}\n\n… (50,000 more characters: download it to read it all)`],
    ["an upper-case .MD of a generic type as text", asset("a-md", "NOTES.MD", "application/octet-stream"), { body: "# Notes\nfirst" }, "# Notes\nfirst"],
    ["JSON by its type", asset("a-json", "data", "application/ld+json"), { body: '{"a":1}' }, '{"a":1}'],
  ])("shows %s", async (_name, file, served, shown) => {
    const page = await openAssets([file], { [file.id]: served });
    await row(page, file.name).click();
    const text = page.locator("[data-text-preview]");
    await expect.poll(() => text.textContent()).toBe(shown);
  });

  it("takes the focus into itself once the file is shown, named by the file", async () => {
    const file = asset("a-notes", "notes.txt", "text/plain");
    const page = await openAssets([file], { [file.id]: { body: "first line" } });
    await row(page, "notes.txt").click();
    const dialog = page.getByRole("dialog", { name: "notes.txt" });
    await expect.poll(() => dialog.locator("[data-text-preview]").textContent()).toBe("first line");
    await expect.poll(() => page.evaluate(() => document.activeElement?.closest('[role="dialog"]')?.getAttribute("aria-labelledby") ?? null)).not.toBe(null);
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe("Download");
  });

  it("says why a file could not be read", async () => {
    const file = asset("a-gone", "gone.txt", "text/plain");
    const page = await openAssets([file], { [file.id]: { status: 404, body: "nothing at that address" } });
    await row(page, "gone.txt").click();
    const dialog = page.getByRole("dialog", { name: "gone.txt" });
    await dialog.getByText("The file couldn't be read (404).").waitFor();
    await dialog.getByText("Could not load this file.").waitFor();
  });

  it.each([
    ["a picture", asset("a-pic", "cover.png", "image/png", { alt: "The cover" }), "img", "2 KB · PNG"],
    ["no preview for a PDF", asset("a-pdf", "deck.pdf", "application/pdf"), "text=No preview available", "2 KB · PDF"],
    ["no preview for a zip", asset("a-zip", "bundle", "application/zip"), "text=No preview available", "2 KB"],
  ])("shows %s", async (_name, file, selector, detail) => {
    const page = await openAssets([file]);
    await row(page, file.name).click();
    const dialog = page.getByRole("dialog", { name: file.name });
    await dialog.locator(selector).waitFor();
    await dialog.getByText(detail, { exact: true }).first().waitFor();
  });
});

describe("the library list", () => {
  it.each([
    ["shipped", "It went out in a published post, so it stays in the library."],
    ["post", "It is in a post on Zezarir: take it out of the post first."],
    ["ref", "It is a ref's file: delete the ref instead."],
  ] as const)("will not delete an asset in use by a %s", async (use, reason) => {
    const page = await openAssets([asset("a-used", "used.png", "image/png", { inUse: use })]);
    await row(page, "used.png").hover();
    await page.getByRole("button", { name: "used.png actions" }).click();
    const remove = page.getByRole("menuitem", { name: /Delete/ });
    expect(await remove.getAttribute("aria-disabled")).toBe("true");
    expect(await remove.innerText()).toBe(`Delete\n${reason}`);
    await remove.click({ force: true });
    await expect.poll(() => get().backend.count("remove_asset")).toBe(0);
  });

  it("hides a deleted asset before the server answers", async () => {
    let answer: (() => void) | null = null;
    get().backend.on("remove_asset", () => new Promise<boolean>((resolve) => (answer = () => resolve(true))));
    const page = await openAssets([asset("a-old", "old.png", "image/png"), asset("a-keep", "keep.png", "image/png")]);
    await row(page, "old.png").hover();
    await page.getByRole("button", { name: "old.png actions" }).click();
    await page.getByRole("menuitem", { name: "Delete" }).click();
    await expect.poll(() => row(page, "old.png").count()).toBe(0);
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "remove_asset").map((c) => c.args)).toEqual([{ id: "a-old" }]);
    answer!();
  });
});
