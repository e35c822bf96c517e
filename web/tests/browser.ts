// Debian's Chromium, driven by playwright-core; never a downloaded browser.
import { chromium, type Browser, type Locator, type Page } from "playwright-core";
import { onTestFinished } from "vitest";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { fileURLToPath } from "node:url";
import { dirname, join } from "node:path";
import { FakeBackend } from "./fake-backend";
import { moved, sampleStatus, signedIn } from "./fixtures";
import type { Status } from "../src/api/status";

// QUORVEL_PAGE_DIST points the tests at another build, such as an earlier one to compare with.
export const DIST = process.env.QUORVEL_PAGE_DIST ?? join(dirname(fileURLToPath(import.meta.url)), "..", "dist");
const CHROMIUM = "/usr/bin/chromium";

/**
 * Playwright's "no time limit of its own": an action waits for its element for as long as a loaded
 * machine takes, and the test's time limit (vitest.page.config.ts) is the one bound.
 */
export const UNTIMED = 0;

/**
 * The environment of a browser whose HOME is a folder of its own, removed when it closes: Chromium keeps
 * its crash reports below HOME's configuration whatever profile it is given, and its sound writes the
 * sound server's cookie there, neither of which belongs in the HOME the tests run in. The XDG folders lie
 * below it too, the runtime folder among them: the libraries it loads take the account's home from the
 * password database (Mesa's shader cache) or the caller's runtime folder unless they name them.
 */
function ownHome(): { env: Record<string, string>; remove: () => void } {
  const home = mkdtempSync(join(tmpdir(), "quorvel-browser-home-"));
  const env: Record<string, string> = {};
  for (const [name, value] of Object.entries(process.env))
    if (value !== undefined && !/^XDG_(CONFIG|CACHE|DATA|STATE)_HOME$|^XDG_RUNTIME_DIR$/.test(name)) env[name] = value;
  env.HOME = home;
  env.XDG_CACHE_HOME = join(home, ".cache");
  env.XDG_CONFIG_HOME = join(home, ".config");
  env.XDG_DATA_HOME = join(home, ".local", "share");
  env.XDG_STATE_HOME = join(home, ".local", "state");
  env.XDG_RUNTIME_DIR = join(home, ".runtime");
  mkdirSync(env.XDG_RUNTIME_DIR, { mode: 0o700 });
  return { env, remove: () => rmSync(home, { recursive: true, force: true }) };
}

export async function launch(): Promise<Browser> {
  if (!existsSync(join(DIST, "index.html"))) throw new Error(`build the page first: ${DIST} has no index.html`);
  const home = ownHome();
  try {
    const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ["--disable-gpu", "--disable-dev-shm-usage"], env: home.env });
    browser.on("disconnected", home.remove);
    return browser;
  } catch (failure) {
    home.remove();
    throw failure;
  }
}

export type Harness = { browser: Browser; backend: FakeBackend; origin: string; closeAll: () => Promise<void> };

/** A back end serving the built page (or another built folder) and a browser to open it in. */
export async function harness(dist = DIST): Promise<Harness> {
  const backend = new FakeBackend(dist);
  const origin = await backend.start();
  const browser = await launch();
  return {
    browser,
    backend,
    origin,
    // Pages of a finished test must not keep calling the next test's back end.
    closeAll: async () => {
      for (const context of browser.contexts()) await context.close();
    },
  };
}

/** Opens the page; with `now`, its clock reads that moment from the start (timers still run). */
export async function openPage(h: Harness, storage: Record<string, string> = {}, viewport = { width: 1280, height: 800 }, headers?: Record<string, string>, now?: Date): Promise<Page> {
  const context = await h.browser.newContext({ viewport, extraHTTPHeaders: headers });
  if (now) await context.clock.setFixedTime(now);
  await context.addInitScript((items) => {
    if (sessionStorage.getItem("seeded")) return;
    sessionStorage.setItem("seeded", "1");
    for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
  }, storage);
  const page = await context.newPage();
  page.setDefaultTimeout(UNTIMED);
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.goto(h.origin);
  return page;
}

/** Answers what the working screens read: signed in with an org, moved, and the given status. */
export function serveWorking(backend: FakeBackend, status: Status = sampleStatus()): void {
  backend
    .on("account", signedIn())
    .on("backup", moved())
    .on("status", status)
    .on("org_members", [])
    .on("knowledge", { instructions: "", folders: [], files: [], links: [] });
}

/** Delivers a change notice as the shell would. */
export async function notify(page: Page, topics: unknown): Promise<void> {
  await page.evaluate((payload) => window.__quorvel_event?.("monitor-changed", payload), topics);
}

/** One browser and back end for a test file; each test starts with no handlers and no pages. */
export function sharedHarness(hooks: {
  beforeAll: (fn: () => Promise<void>) => void;
  afterAll: (fn: () => Promise<void>) => void;
  beforeEach: (fn: () => void) => void;
  afterEach: (fn: () => Promise<void>) => void;
}): () => Harness {
  let h: Harness | null = null;
  hooks.beforeAll(async () => {
    h = await harness();
  });
  hooks.afterAll(async () => {
    await h?.browser.close();
    await h?.backend.stop();
  });
  hooks.beforeEach(() => h?.backend.reset());
  hooks.afterEach(async () => {
    await h?.closeAll();
  });
  return () => {
    if (!h) throw new Error("the harness is not started");
    return h;
  };
}

/**
 * How long after the click the page noted in `window.clickedAt` the last answer of a command path
 * (such as "/ipc/chat") had arrived whole: the floor of a view's first render, which cannot start before it.
 */
export function arrived(page: Page, path: string): Promise<number> {
  return page.evaluate((path) => {
    const answers = performance.getEntriesByType("resource").filter((entry) => new URL(entry.name).pathname === path) as PerformanceResourceTiming[];
    return answers.at(-1)!.responseEnd - (window as { clickedAt?: number }).clickedAt!;
  }, path);
}

/** The median of the page's frames while nothing changes: what a frame of this browser takes at best. */
export async function idleFrame(page: Page, count = 120): Promise<number> {
  return page.evaluate(async (count) => {
    const frames: number[] = [];
    let last = performance.now();
    for (let i = 0; i < count; i++) {
      await new Promise((done) => requestAnimationFrame(done));
      const now = performance.now();
      frames.push(now - last);
      last = now;
    }
    return frames.sort((a, b) => a - b)[Math.floor(count / 2)];
  }, count);
}

/**
 * Reads until what it reads holds, however long a loaded machine takes: only the test's own time
 * limit bounds the wait, not a poll's clock. Called inside a test; it stops once the test ends.
 */
export async function until<T>(read: () => T | Promise<T>, holds: (value: T) => boolean): Promise<T> {
  let ended = false;
  onTestFinished(() => {
    ended = true;
  });
  while (!ended) {
    const value = await read();
    if (holds(value)) return value;
    await new Promise((done) => setTimeout(done, 50));
  }
  throw new Error("the test ended before what it waited for held");
}

/**
 * Each element's text without the tooltips inside it: a hovered or focused button opens its tooltip
 * after a moment, which a loaded machine lets pass before the text is read.
 */
export function textsWithoutTooltips(elements: Locator, read: "textContent" | "innerText" = "textContent"): Promise<string[]> {
  return elements.evaluateAll(
    (items, read) =>
      items.map((item) => {
        if (read === "textContent") {
          const copy = item.cloneNode(true) as HTMLElement;
          copy.querySelectorAll("[role=tooltip]").forEach((tip) => tip.remove());
          return copy.textContent ?? "";
        }
        // innerText needs the element laid out, so the tooltips are hidden in place for the read.
        const tips = [...item.querySelectorAll<HTMLElement>("[role=tooltip]")];
        for (const tip of tips) tip.style.display = "none";
        const text = (item as HTMLElement).innerText;
        for (const tip of tips) tip.style.display = "";
        return text;
      }),
    read,
  );
}

/**
 * Hovers `target` and answers the text of its own tooltip, the one it is described by: a tooltip the
 * pointer left a moment before stays while the pointer could still be crossing onto it.
 */
export async function hoverTooltip(page: Page, target: Locator): Promise<string> {
  await target.hover();
  const id = await until(
    () => target.evaluate((el) => (el.closest("[aria-describedby]") ?? el.querySelector("[aria-describedby]"))?.getAttribute("aria-describedby") ?? null),
    (id) => id !== null && id !== "",
  );
  const tip = page.locator(`[role="tooltip"][id="${id}"]`);
  await tip.waitFor();
  return tip.innerText();
}
