// Every screen of the window, each with how to reach it on the org of screens.fixtures.ts: the
// sidebar's views, the pages opened from their lists, the agent, the palette, the dialogs and the gates.
import type { Page } from "playwright-core";
import type { FakeBackend } from "./fake-backend";
import { openPage, until, type Harness } from "./browser";
import { FakeRelay, joinRelay, pageHeader, relayThrough } from "./fake-relay";
import { PAGES, VIEWS, PAGE_LABELS, SECTION_LABELS, VIEW_LABELS, type PagedSection } from "../src/lib/navigation";
import { signedIn } from "./fixtures";
import { builtDiff, HEAD, BASE, linkedPull } from "./review.fixtures";
import { CHAT, serveOrg } from "./screens.fixtures";
import type { File } from "../src/ipc/generated";

export type Screen = {
  name: string;
  /** Local storage the window opens with: where it was. */
  at: Record<string, string>;
  serve?: (backend: FakeBackend) => void;
  /** Brings the screen up from where the window opened. */
  open: (page: Page) => Promise<void>;
};

const PAGE_DEFAULTS = { leads: "leads", content: "ideas", work: "mine", settings: "account" };

export function atPage(section: string, page?: string, view?: string): Record<string, string> {
  const at: Record<string, string> = { "remembered:screen": JSON.stringify(section) };
  if (page) at["remembered:pages"] = JSON.stringify({ ...PAGE_DEFAULTS, [section]: page });
  if (view) at["remembered:views"] = JSON.stringify({ activities: "review", schedules: "queue", [page as string]: view });
  return at;
}

const shown = (page: Page) => page.getByRole("navigation", { name: "Where you are" }).waitFor();
const show = (page: Page, detail: { kind: string; id: string; page: string }) => page.evaluate((d) => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: d })), detail);

function sidebarViews(): Screen[] {
  const screens: Screen[] = [{ name: "Agent", at: atPage("agent"), open: shown }];
  for (const [section, pages] of Object.entries(PAGES) as [PagedSection, readonly string[]][]) {
    for (const page of pages) {
      const views = (VIEWS as Record<string, readonly string[]>)[page];
      const base = `${SECTION_LABELS[section]} › ${PAGE_LABELS[page as keyof typeof PAGE_LABELS]}`;
      if (!views) screens.push({ name: base, at: atPage(section, page), open: shown });
      else for (const view of views) screens.push({ name: `${base} › ${VIEW_LABELS[view]}`, at: atPage(section, page, view), open: shown });
    }
  }
  return screens;
}

const file = (path: string, patch: string, part: Partial<File> = {}): File => ({ path, status: "modified", additions: 2, deletions: 1, patch, previous: null, ...part });
const REVIEW_FILES = [
  file("web/src/footer.tsx", "@@ -1,3 +1,4 @@\n import { a } from './a';\n-const old = 1;\n+const footer = 1;\n+const year = 2026;\n export default footer;"),
  file("web/src/footer.test.ts", "@@ -1,1 +1,1 @@\n-it('old')\n+it('new')", { additions: 1 }),
];

function serveReview(backend: FakeBackend): void {
  const diff = builtDiff({
    layers: [{ id: "y-ui", name: "UI", description: "What the page draws" }],
    groups: [{ layer: "y-ui", files: [{ path: "web/src/footer.tsx", why: "The footer's new year" }] }],
    files: REVIEW_FILES.length,
  });
  backend
    .on("issue_pulls", { pulls: [linkedPull("A lighter footer", { additions: 3, deletions: 2, changedFiles: 2 })], problem: null })
    .on("pull_diffs", { diffs: [diff] })
    .on("diff_files", { files: REVIEW_FILES, truncated: false })
    .on("pull_files", { headSha: HEAD, baseSha: BASE, files: REVIEW_FILES, truncated: false })
    .on("diff_views", { paths: [] })
    .on("annotations", { annotations: [] })
    .on("diff_progress", null)
    .on("repository_content", { text: null });
}

export const SCREENS: Screen[] = [
  ...sidebarViews(),
  {
    name: "the issue page",
    at: atPage("work", "all"),
    open: async (page) => {
      await shown(page);
      await show(page, { kind: "issue", id: "i-12", page: "all" });
      await page.getByRole("complementary", { name: "The issue's properties" }).waitFor();
    },
  },
  {
    name: "the pull request's review",
    at: atPage("work", "all"),
    serve: serveReview,
    open: async (page) => {
      await shown(page);
      await show(page, { kind: "issue", id: "i-12", page: "all" });
      await page.locator('[data-pull="northwind/site#118"]').getByRole("button", { name: "northwind/site#118" }).click();
      await page.locator('[data-view="pull-review"]').waitFor();
    },
  },
  {
    name: "the lead page",
    at: atPage("leads", "leads"),
    open: async (page) => {
      await shown(page);
      await show(page, { kind: "lead", id: "l-ann", page: "leads" });
      await page.getByRole("complementary", { name: "The lead's properties" }).waitFor();
    },
  },
  {
    name: "the company page",
    at: atPage("leads", "companies"),
    open: async (page) => {
      await page.getByRole("list", { name: "Companies" }).locator("[data-company]").first().click();
      await page.getByRole("region", { name: "About the company" }).waitFor();
    },
  },
  {
    name: "the draft editor",
    at: atPage("content", "drafts"),
    open: async (page) => {
      await shown(page);
      await show(page, { kind: "publication", id: "pub1", page: "drafts" });
      await page.getByRole("textbox", { name: "The post" }).waitFor();
    },
  },
  {
    name: "the idea page",
    at: atPage("content", "ideas"),
    open: async (page) => {
      await shown(page);
      await show(page, { kind: "idea", id: "i1", page: "ideas" });
      await page.getByRole("textbox", { name: "The idea" }).waitFor();
    },
  },
  {
    name: "the agent panel, empty",
    at: { ...atPage("leads", "leads"), "remembered:agent-open": "true" },
    serve: (backend) => backend.on("chats", []),
    open: (page) => page.getByRole("textbox", { name: "Message the Quorvel agent" }).waitFor(),
  },
  {
    name: "the agent panel with a chat",
    at: { ...atPage("leads", "leads"), "remembered:agent-open": "true" },
    open: async (page) => {
      const panel = page.getByRole("complementary", { name: "Agent" });
      await panel.getByRole("button", { name: "Earlier chats" }).click();
      await panel.getByRole("button", { name: CHAT.title ?? "" }).click();
      await panel.getByText("posted twice about hiring").waitFor();
    },
  },
  {
    name: "the palette",
    at: atPage("leads", "leads"),
    open: async (page) => {
      await shown(page);
      await page.keyboard.press("Control+k");
      await page.getByRole("dialog").waitFor();
    },
  },
  {
    name: "the new issue dialog",
    at: atPage("work", "all"),
    open: async (page) => {
      await page.getByRole("button", { name: "New issue", exact: true }).click();
      await page.getByRole("dialog").waitFor();
    },
  },
  {
    name: "the new project dialog",
    at: atPage("work", "projects"),
    open: async (page) => {
      await page.getByRole("button", { name: "New project" }).first().click();
      await page.getByRole("dialog").waitFor();
    },
  },
  {
    name: "the skill dialog",
    at: atPage("settings", "skills"),
    open: async (page) => {
      // By the word of its name: the name may be given more words (layers.page.test.ts).
      await page.getByRole("button", { name: /^(.* )?pdf( .*)?$/ }).click();
      await page.getByRole("dialog", { name: /^(.* )?pdf( .*)?$/ }).getByLabel("SKILL.md").waitFor();
    },
  },
  {
    name: "the add leads dialog",
    at: atPage("leads", "leads"),
    open: async (page) => {
      await page.getByRole("button", { name: "Add leads" }).click();
      await page.getByRole("dialog", { name: "Add leads" }).waitFor();
    },
  },
  {
    name: "an idea's tag picker",
    at: atPage("content", "ideas"),
    open: async (page) => {
      await page.locator("[data-card]").first().hover();
      await page.locator("[data-card]").first().getByRole("button", { name: "Tags" }).click();
      await page.getByRole("dialog", { name: "Tags" }).waitFor();
    },
  },
  {
    name: "a draft's tag picker",
    at: atPage("content", "drafts"),
    open: async (page) => {
      await shown(page);
      await show(page, { kind: "publication", id: "pub1", page: "drafts" });
      await page.getByRole("complementary", { name: "Its properties" }).getByRole("button", { name: "Tags" }).click();
      await page.getByRole("dialog", { name: "Tags" }).waitFor();
    },
  },
  {
    name: "the sign-in gate",
    at: {},
    serve: (backend) => backend.on("account", { state: "signed-out" }),
    open: (page) => page.getByRole("button", { name: "Have an invitation code? Create an account" }).waitFor(),
  },
  {
    name: "the invitation gate",
    at: {},
    serve: (backend) => backend.on("account", { state: "signed-out" }),
    open: async (page) => {
      await page.getByRole("button", { name: "Have an invitation code? Create an account" }).click();
      await page.getByLabel("Invitation code").waitFor();
    },
  },
  {
    name: "the name-the-org gate",
    at: {},
    serve: (backend) => backend.on("account", signedIn(false)),
    open: (page) => page.getByRole("textbox").first().waitFor(),
  },
  {
    name: "the move gate",
    at: {},
    serve: (backend) => backend.on("backup", { needed: true, status: { state: "needed" }, tables: [] }),
    open: (page) => page.getByRole("button").first().waitFor(),
  },
];

export const THEMES = ["light", "dark"] as const;
export type Theme = (typeof THEMES)[number];

/** Opens the window on the screen with the org's records, in the theme at the window's first size, once it has settled. */
export async function openScreen(h: Harness, screen: Screen, theme: Theme): Promise<Page> {
  h.backend.reset();
  serveOrg(h.backend);
  screen.serve?.(h.backend);
  // The shared editors open their rooms through the relay.
  const relay = new FakeRelay();
  relayThrough(h.backend, relay);
  const page = await openPage(h, { theme, ...screen.at }, { width: 1280, height: 820 }, pageHeader("ada"));
  joinRelay(relay, "ada", page);
  await page.emulateMedia({ reducedMotion: "reduce" });
  const unanswered = new Set<string>();
  page.on("response", (response) => {
    const path = new URL(response.url()).pathname;
    if (response.status() === 400 && path.startsWith("/ipc/")) void response.text().then((text) => text.includes("No such command") && unanswered.add(path.slice(5)));
  });
  await screen.open(page);
  await settle(page);
  // A screen the org's records leave half empty checks less than it seems to.
  if (unanswered.size > 0) console.warn(`${screen.name}: the back end was asked ${[...unanswered].join(", ")}`);
  return page;
}

/**
 * Waits until the screen has drawn its records: no placeholder is left and the number of elements
 * held still over a few reads (a clock's text may still tick).
 */
async function settle(page: Page): Promise<void> {
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  const seen: number[] = [];
  await until(
    () => page.evaluate(() => (document.querySelector('[role="status"][aria-label^="Loading"], [aria-busy="true"]') ? -1 : document.getElementsByTagName("*").length)),
    (count) => {
      seen.push(count);
      return count >= 0 && seen.length >= 4 && seen.slice(-4).every((n) => n === count);
    },
  );
}
