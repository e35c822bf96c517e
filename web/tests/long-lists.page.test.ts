// Long lists draw only the rows near the view, and still reach every row: scrolled to, searched for,
// stepped to with the keys, or jumped to from a tree.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { ChatView, File, Issue, Message } from "../src/ipc/generated";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { member } from "./fixtures";
import { issue, LABELS, MEMBERS } from "./issues.fixtures";
import { activity, lead, proposalCard, queueStatus } from "./queue.fixtures";
import { builtDiff, HEAD, BASE, linkedPull, serveIssueWithPull } from "./review.fixtures";
import { sampleAnalytics } from "./analytics.fixtures";
import { AT_LEADS, counts, lead as listedLead, page as leadPage } from "./leads.fixtures";
import { card } from "./queue.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

/** Scrolls the box to its end, a screen a frame, until its height stops growing there. */
async function scrollToEnd(page: Page, box: string): Promise<void> {
  await page.evaluate(async (selector) => {
    const el = document.querySelector<HTMLElement>(selector)!;
    let still = 0;
    while (still < 3) {
      const before = el.scrollHeight;
      el.scrollTop = el.scrollHeight;
      await new Promise((done) => requestAnimationFrame(done));
      await new Promise((done) => requestAnimationFrame(done));
      still = el.scrollHeight === before && el.scrollTop + el.clientHeight >= el.scrollHeight - 2 ? still + 1 : 0;
    }
  }, box);
}

/** Opens the review of a pull request of these files, in one layer, each with its reason; `before` runs before the click. */
async function openPull(files: File[], why: (index: number) => string, before?: (page: Page) => Promise<void>): Promise<Page> {
  const { backend } = get();
  serveWorking(backend);
  serveIssueWithPull(backend, linkedPull("A big change", { additions: 1_000, deletions: 1_000, changedFiles: files.length }));
  const diff = builtDiff({
    layers: [{ id: "y-ui", name: "UI", description: "What the page draws" }],
    groups: [{ layer: "y-ui", files: files.map((f, i) => ({ path: f.path, why: why(i) })) }],
    files: files.length,
  });
  backend
    .on("org_members", MEMBERS)
    .on("pull_diffs", { diffs: [diff] })
    .on("diff_files", { files, truncated: false })
    .on("pull_files", { headSha: HEAD, baseSha: BASE, files, truncated: false })
    .on("diff_views", { paths: [] })
    .on("annotations", { annotations: [] })
    .on("diff_progress", null)
    .on("repository_content", { text: null });
  const page = await openPage(get(), { "remembered:screen": '"settings"' });
  await page.getByRole("navigation", { name: "Where you are" }).waitFor();
  await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "issue", id: "i-7", page: "all" } })));
  const open = page.locator('[data-pull="northwind/site#118"]').getByRole("button", { name: "northwind/site#118" });
  await open.waitFor();
  await before?.(page);
  await open.click();
  return page;
}

/** Whether the element lies inside the box's visible part. */
const inView = (page: Page, box: string, element: string) =>
  page.evaluate(
    ({ box, element }) => {
      const outer = document.querySelector(box)!.getBoundingClientRect();
      const inner = document.querySelector(element)?.getBoundingClientRect();
      return inner !== undefined && inner.top >= outer.top - 1 && inner.bottom <= outer.bottom + 1;
    },
    { box, element },
  );

const ISSUES_BOX = 'div:has(> [role="list"][aria-label="Issues"])';

describe("long lists", () => {
  it("keeps every rule of the page's style sheets off every element's ::before and ::after", async () => {
    serveWorking(get().backend);
    const page = await openPage(get(), {});
    // A rule for every element's pseudo-elements has WebKit style both for every element it styles, to
    // find most draw nothing: about half the style work of a long list's rows entering at a fling.
    // Tailwind's own for engines without registered properties (in a @supports rule) is not read in
    // WebKitGTK, which has them.
    const everyones = await page.evaluate(() => {
      const found: string[] = [];
      const walk = (rules: CSSRuleList) => {
        for (const rule of rules) {
          if (rule instanceof CSSSupportsRule) continue;
          if (rule instanceof CSSStyleRule && rule.selectorText.split(",").some((one) => /^\s*\*?\s*::?(before|after)\s*$/.test(one))) found.push(rule.selectorText);
          if ("cssRules" in rule) walk((rule as CSSGroupingRule).cssRules);
        }
      };
      for (const sheet of document.styleSheets) walk(sheet.cssRules);
      return found;
    });
    expect(everyones).toEqual([]);
  });

  it("draws All issues near the view, each group keeping its header, and scrolls to the last issue and back", async () => {
    const statuses: Issue["status"][] = ["backlog", "todo", "done"];
    const all = Array.from({ length: 1_500 }, (_, i) => issue(i + 1, `Issue ${i + 1}`, { status: statuses[Math.floor((i * 3) / 1_500)] }));
    serveWorking(get().backend);
    get().backend.on("org_members", MEMBERS).on("issue_labels", LABELS).on("projects", { projects: [], next: null }).on("issues", { issues: all, next: null });
    const page = await openPage(get(), { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "all", settings: "account" }) });
    await page.locator('[data-issue="1"]').waitFor();
    expect(await page.locator("[data-issue]").count()).toBeLessThan(120);
    expect(await page.getByRole("list", { name: "Backlog issues" }).getAttribute("style")).toMatch(/height: 2\d{4}px/);

    await scrollToEnd(page, ISSUES_BOX);
    await page.locator('[data-issue="1500"]').waitFor();
    expect(await inView(page, ISSUES_BOX, '[data-issue="1500"]')).toBe(true);
    expect(await page.locator('[data-issue="1"]').count()).toBe(0);
    // The group's header stays pinned at the top of the box while its rows scroll under it.
    expect(await inView(page, ISSUES_BOX, '[data-group="done"] header')).toBe(true);

    await page.evaluate((box) => document.querySelector<HTMLElement>(box)!.scrollTo({ top: 0 }), ISSUES_BOX);
    await page.locator('[data-issue="1"]').waitFor();
    expect(await inView(page, ISSUES_BOX, '[data-issue="1"]')).toBe(true);
  });

  // A run of rows drawn or taken away lays out the box that holds the rows alone, not the view and
  // the window around it: the box says its size does not come from what it holds. It must then be as
  // tall as its rows, and say nothing while one of its menus is open, which goes over the next header.
  it.each([
    {
      list: "All issues",
      holder: 'ul[aria-label="Backlog issues"]',
      serve: () => {
        const all = Array.from({ length: 12 }, (_, i) => issue(i + 1, `Issue ${i + 1}`, { status: "backlog" }));
        get().backend.on("org_members", MEMBERS).on("issue_labels", LABELS).on("projects", { projects: [], next: null }).on("issues", { issues: all, next: null });
        return { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "all", settings: "account" }) };
      },
    },
    {
      list: "the lead list",
      holder: 'ul[aria-label="Leads"]',
      serve: () => {
        const all = Array.from({ length: 12 }, (_, i) => listedLead(`l-${i}`, `Lead number ${i}`));
        get().backend.on("list_leads", leadPage(all, null, all.length)).on("archived_leads", leadPage([])).on("count_leads", counts({ all: all.length })).on("subject_tags", []);
        return AT_LEADS;
      },
    },
    {
      list: "To review",
      holder: '[role="listbox"][aria-label="To review"]',
      serve: () => {
        serveWorking(get().backend, queueStatus());
        get()
          .backend.on("review", { activities: Array.from({ length: 12 }, (_, i) => card(`a${i}`)), next: null })
          .on("count_feed", { high: 0, medium: 0, low: 0 })
          .on("leads", []);
        return {
          "remembered:screen": JSON.stringify("leads"),
          "remembered:pages": JSON.stringify({ leads: "activities", content: "ideas", work: "mine", settings: "account" }),
          "remembered:views": JSON.stringify({ activities: "review", schedules: "queue" }),
        };
      },
    },
  ])("lays out the rows of $list in a box of their own, as tall as its rows", async ({ holder, serve }) => {
    serveWorking(get().backend);
    const page = await openPage(get(), serve());
    const box = page.locator(holder);
    await box.locator("[data-index]").first().waitFor();
    const laidOut = () =>
      box.evaluate((el) => {
        const style = getComputedStyle(el);
        const rows = [...el.querySelectorAll<HTMLElement>(":scope > [data-index]")];
        const last = rows[rows.length - 1].getBoundingClientRect();
        // Few enough to be drawn at once: the last one ends where the box does.
        return { contain: style.contain, lastEnds: Math.round(el.getBoundingClientRect().bottom - last.bottom), rows: rows.length };
      });
    expect(await laidOut()).toEqual({ contain: "size layout", lastEnds: 0, rows: 12 });
  });

  it("takes the box of All issues' rows out of its own layout while a row's menu is open, so that it goes over the next group's header", async () => {
    const all = Array.from({ length: 40 }, (_, i) => issue(i + 1, `Issue ${i + 1}`, { status: i < 20 ? "backlog" : "todo" }));
    serveWorking(get().backend);
    get().backend.on("org_members", MEMBERS).on("issue_labels", LABELS).on("projects", { projects: [], next: null }).on("issues", { issues: all, next: null });
    const page = await openPage(get(), { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "all", settings: "account" }) });
    const lastRow = page.locator('[data-issue="20"]');
    await lastRow.waitFor();
    await lastRow.scrollIntoViewIfNeeded();
    await lastRow.getByRole("button", { name: /Priority/ }).click();
    const menu = page.locator("[data-choice-menu]");
    await menu.waitFor();
    const where = await page.evaluate(() => {
      const menu = document.querySelector("[data-choice-menu]")!.getBoundingClientRect();
      const header = document.querySelector('[data-group="todo"] header')!.getBoundingClientRect();
      const x = menu.left + menu.width / 2;
      const y = Math.max(menu.top, header.top) + 2;
      return { overlaps: menu.top < header.bottom && menu.bottom > header.top, onTop: document.elementFromPoint(x, y)?.closest("[data-choice-menu]") !== null, contain: getComputedStyle(document.querySelector('ul[aria-label="Backlog issues"]')!).contain };
    });
    expect(where).toEqual({ overlaps: true, onTop: true, contain: "none" });
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    expect(await page.locator('ul[aria-label="Backlog issues"]').evaluate((el) => getComputedStyle(el).contain)).toBe("size layout");
  });

  it("leaves All issues' drawn rows as they are while a scroll stays near them, and draws the next ones as it leaves them", async () => {
    const all = Array.from({ length: 600 }, (_, i) => issue(i + 1, `Issue ${i + 1}`, { status: "todo" }));
    serveWorking(get().backend);
    get().backend.on("org_members", MEMBERS).on("issue_labels", LABELS).on("projects", { projects: [], next: null }).on("issues", { issues: all, next: null });
    const page = await openPage(get(), { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "all", settings: "account" }) });
    await page.locator('[data-issue="1"]').waitFor();
    // The rows each scroll adds or takes away, counted over two frames after it.
    const changed = (by: number) =>
      page.evaluate(
        async ({ selector, by }) => {
          const box = document.querySelector<HTMLElement>(selector)!;
          let rows = 0;
          const watcher = new MutationObserver((records) => {
            for (const record of records) for (const node of [...record.addedNodes, ...record.removedNodes]) if (node instanceof Element) rows += node.matches("[data-issue]") ? 1 : node.querySelectorAll("[data-issue]").length;
          });
          watcher.observe(box, { childList: true, subtree: true });
          box.scrollTop += by;
          await new Promise((done) => requestAnimationFrame(done));
          await new Promise((done) => requestAnimationFrame(done));
          watcher.disconnect();
          return rows;
        },
        { selector: ISSUES_BOX, by },
      );
    for (const step of [40, 40, 40]) expect(await changed(step)).toBe(0);
    expect(await changed(2_000)).toBeGreaterThan(0);
    // Wherever the view stands, its rows are drawn, each where its place in the list puts it.
    const drawnInView = await page.evaluate((selector) => {
      const box = document.querySelector<HTMLElement>(selector)!.getBoundingClientRect();
      return [...document.querySelectorAll<HTMLElement>("[data-issue]")].filter((row) => {
        const at = row.getBoundingClientRect();
        return at.bottom > box.top + 40 && at.top < box.bottom;
      }).map((row) => Number(row.dataset.issue));
    }, ISSUES_BOX);
    expect(drawnInView.length).toBeGreaterThan(5);
    expect(drawnInView).toEqual(Array.from({ length: drawnInView.length }, (_, k) => drawnInView[0] + k));
    expect(await inView(page, ISSUES_BOX, `[data-issue="${drawnInView[1]}"]`)).toBe(true);
  });

  it("draws every group a scroll reaches in one go, not one group after another", async () => {
    const all = Array.from({ length: 600 }, (_, i) => issue(i + 1, `Issue ${i + 1}`, { status: i < 300 ? "backlog" : "todo" }));
    serveWorking(get().backend);
    get().backend.on("org_members", MEMBERS).on("issue_labels", LABELS).on("projects", { projects: [], next: null }).on("issues", { issues: all, next: null });
    const page = await openPage(get(), { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "all", settings: "account" }) });
    await page.locator('[data-issue="1"]').waitFor();
    // The view stands deep in the to-dos, then jumps back into the backlog: both groups' rows change.
    await page.evaluate((selector) => {
      const box = document.querySelector<HTMLElement>(selector)!;
      const todo = box.querySelector<HTMLElement>('[data-group="todo"]')!;
      box.scrollTop = todo.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop + 200 * 40;
    }, ISSUES_BOX);
    await page.locator('[data-issue="501"]').waitFor();
    // Each batch of changes the page makes between two points where scripts end, by the lists it changed.
    const batches = await page.evaluate(async (selector) => {
      const box = document.querySelector<HTMLElement>(selector)!;
      const seen: string[][] = [];
      const watcher = new MutationObserver((records) => {
        const lists = new Set(records.map((record) => (record.target as Element).closest?.("ul[aria-label]")?.getAttribute("aria-label") ?? "other"));
        seen.push([...lists].sort());
      });
      watcher.observe(box, { childList: true, subtree: true });
      box.scrollTop -= 300 * 40;
      await new Promise((done) => requestAnimationFrame(done));
      await new Promise((done) => requestAnimationFrame(done));
      watcher.disconnect();
      return seen;
    }, ISSUES_BOX);
    // One batch for both lists: a batch for each list would lay the page out again for each.
    expect(batches[0]).toEqual(["Backlog issues", "Todo issues"]);
    await page.locator('[data-issue="201"]').waitFor();
  });

  it("asks for All issues' next page as its end comes within 800 px of the box's view, before it is in view", async () => {
    const all = Array.from({ length: 300 }, (_, i) => issue(i + 1, `Issue ${i + 1}`, { status: "todo" }));
    serveWorking(get().backend);
    get()
      .backend.on("org_members", MEMBERS)
      .on("issue_labels", LABELS)
      .on("projects", { projects: [], next: null })
      .on("issues", ({ from }) => {
        const at = Number(from ?? 0);
        return { issues: all.slice(at, at + 100), next: at + 100 < all.length ? String(at + 100) : null };
      });
    const asked = () => get().backend.calls.filter((c) => c.command === "issues").map((c) => c.args.from ?? null);
    const page = await openPage(get(), { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "all", settings: "account" }) });
    await page.locator('[data-issue="1"]').waitFor();
    const sentinel = '[role="list"][aria-label="Issues"] > [aria-hidden="true"]';
    // How far the list's end lies below the box's visible part, after the box is scrolled by `by`.
    const below = (by: number) =>
      page.evaluate(
        async ({ box, sentinel, by }) => {
          const el = document.querySelector<HTMLElement>(box)!;
          el.scrollTop += by;
          await new Promise((done) => requestAnimationFrame(done));
          await new Promise((done) => requestAnimationFrame(done));
          return document.querySelector(sentinel)!.getBoundingClientRect().top - el.getBoundingClientRect().bottom;
        },
        { box: ISSUES_BOX, sentinel, by },
      );
    const first = await below(0);
    expect(first).toBeGreaterThan(900);
    await expect.poll(() => asked()).toEqual([null]);
    expect(await below(first - 900)).toBeGreaterThan(850);
    await expect.poll(() => asked()).toEqual([null]);
    // 400 px short of the view: asked, though the end is not in view.
    await below(500);
    await expect.poll(asked).toEqual([null, "100"]);
  });

  it("draws Writing's cards near the view and reaches the last", async () => {
    const cards = Array.from({ length: 200 }, (_, i) => ({ ...proposalCard(`w${i}`, "writing"), activity: activity(`w${i}`, { text: `Post ${i}`, proposalStatus: "writing" }) }));
    serveWorking(get().backend, queueStatus());
    get().backend.on("proposals", ({ status }) => ({ proposals: status === "writing" ? cards : [], next: null })).on("leads", []);
    const page = await openPage(get(), {
      "remembered:screen": JSON.stringify("leads"),
      "remembered:pages": JSON.stringify({ leads: "activities", content: "ideas", work: "mine", settings: "account" }),
      "remembered:views": JSON.stringify({ activities: "writing", schedules: "queue" }),
    });
    await page.locator('[data-list="writing"] [data-id]').first().waitFor();
    expect(await page.locator('[data-list="writing"] [data-id]').count()).toBeLessThan(30);
    await scrollToEnd(page, '[data-scroll="activities"]');
    const last = `[data-id="${cards[199].proposal.id}"]`;
    await page.locator(last).waitFor();
    expect(await inView(page, '[data-scroll="activities"]', last)).toBe(true);
  });

  it("draws the Feed's leads menu near the view and finds a lead far down by its name", async () => {
    const leads = Array.from({ length: 1_000 }, (_, i) => lead(`l${i}`, `Lead ${String(i).padStart(4, "0")}`));
    serveWorking(get().backend, queueStatus());
    get().backend.on("leads", leads).on("feed", { activities: [], next: null }).on("count_feed", { high: 0, medium: 0, low: 0 });
    const page = await openPage(get(), {
      "remembered:screen": JSON.stringify("leads"),
      "remembered:pages": JSON.stringify({ leads: "activities", content: "ideas", work: "mine", settings: "account" }),
      "remembered:views": JSON.stringify({ activities: "feed", schedules: "queue" }),
    });
    // The menu's button, not the sidebar's: it shows once the leads are read.
    const button = page.locator('button[aria-haspopup="menu"][aria-label$="Leads"]');
    await button.click();
    const menu = page.getByRole("dialog", { name: "Leads" });
    await menu.getByRole("menuitemcheckbox").first().waitFor();
    expect(await menu.getByRole("menuitemcheckbox").count()).toBeLessThan(60);
    await menu.getByRole("textbox", { name: "Search leads" }).fill("Lead 0987");
    await menu.getByRole("menuitemcheckbox", { name: "Lead 0987" }).click();
    await expect.poll(() => button.innerText()).toContain("Lead 0987");
  });

  it("draws a picker's choices near the view, and the arrow keys step to a choice far down", async () => {
    const members = Array.from({ length: 300 }, (_, i) => member(`u-${i}`, `Member ${String(i).padStart(3, "0")}`));
    serveWorking(get().backend);
    get()
      .backend.on("org_members", members)
      .on("issue_labels", LABELS)
      .on("projects", { projects: [], next: null })
      .on("issues", { issues: [issue(1, "One")], next: null })
      .on("update_issue", issue(1, "One"));
    const page = await openPage(get(), { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "all", settings: "account" }) });
    await page.locator('[data-issue="1"]').getByRole("button", { name: "Assignee" }).click();
    const menu = page.getByRole("menu", { name: "Assignee" });
    await menu.getByRole("menuitemradio").first().waitFor();
    expect(await menu.getByRole("menuitemradio").count()).toBeLessThan(60);
    await page.getByRole("searchbox", { name: "Assign to…" }).press("ArrowDown");
    // "No assignee" first, then the members by name: forty steps down is Member 039.
    for (let step = 0; step < 40; step++) await page.keyboard.press("ArrowDown");
    const focused = () => page.evaluate(() => document.activeElement?.querySelector(":scope > bdi")?.textContent ?? "");
    await expect.poll(focused).toBe("Member 039");
    // Keys come faster than frames on a busy machine: forty more in one task, with no frame between them.
    await page.evaluate(() => {
      for (let step = 0; step < 40; step++) document.activeElement?.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true }));
    });
    expect(await focused()).toBe("Member 079");
    await page.keyboard.press("Enter");
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "update_issue").map((c) => c.args.change)).toEqual([{ assigneeId: "u-79" }]);
  });

  it("draws a pull request's side tree near the view and jumps the stream to a file far down it", async () => {
    const files: File[] = Array.from({ length: 1_000 }, (_, i) => ({ path: `web/src/views/module${String(i).padStart(4, "0")}.ts`, status: "modified", additions: 1, deletions: 1, patch: "@@ -1,1 +1,1 @@\n-a\n+b", previous: null }));
    const page = await openPull(files, () => "");
    const tree = page.getByRole("tree", { name: "UI" });
    await tree.getByRole("treeitem").first().waitFor();
    expect(await tree.getByRole("treeitem").count()).toBeLessThan(120);

    const side = 'nav[aria-label="The changed files"]';
    await scrollToEnd(page, side);
    await tree.getByRole("button", { name: "module0999.ts", exact: true }).click();
    const header = '[data-pinned] [data-file-header="web/src/views/module0999.ts"], [data-stream] [data-file-header="web/src/views/module0999.ts"]';
    await page.locator(header).first().waitFor();
    expect(await inView(page, "[data-stream]", '[data-stream] [data-file-header="web/src/views/module0999.ts"]')).toBe(true);
  });

  it("sizes a pull request's stream from its files' line counts before drawing them, and draws a long file in parts near the view", async () => {
    // Files of 1 to 31 lines, every third with a reason under its header; the last one is 1,200 lines long.
    const patchOf = (lines: number) => [`@@ -1,${lines} +1,${lines} @@`, ...Array.from({ length: lines }, (_, k) => (k % 2 === 0 ? ` same ${k}` : `+added ${k}`))].join("\n");
    const files: File[] = Array.from({ length: 600 }, (_, i) => ({ path: `web/src/views/module${String(i).padStart(4, "0")}.ts`, status: "modified", additions: 1, deletions: 0, patch: patchOf(i === 599 ? 1_200 : 1 + (i % 31)), previous: null }));
    const page = await openPull(files, (i) => (i % 3 === 0 ? `Why ${files[i]!.path}` : ""));
    await page.locator("[data-stream] [data-line]").first().waitFor();
    // Once every file is laid out, before any below the first screen is drawn.
    await page.locator("[data-stream]:not([aria-busy])").waitFor();
    const stream = "[data-stream]";
    const estimated = await page.evaluate((box) => document.querySelector<HTMLElement>(box)!.scrollHeight, stream);

    // Walked a screen a frame to the end, every file is drawn and measured once; the long file never all at once.
    const walk = await page.evaluate(async (box) => {
      const el = document.querySelector<HTMLElement>(box)!;
      let most = 0;
      let still = 0;
      while (still < 3) {
        const before = el.scrollTop;
        el.scrollTop += el.clientHeight;
        await new Promise((done) => requestAnimationFrame(done));
        await new Promise((done) => requestAnimationFrame(done));
        most = Math.max(most, el.querySelectorAll("[data-line]").length);
        still = el.scrollTop === before ? still + 1 : 0;
      }
      return { most, height: el.scrollHeight };
    }, stream);
    expect(Math.abs(walk.height - estimated) / walk.height).toBeLessThan(0.03);
    expect(walk.most).toBeLessThan(300);
    await expect.poll(() => page.locator("[data-stream] [data-line]").last().innerText()).toContain("added 1199");
  });

  it("draws a pull request's first rows from its first files, then lays out the rest and reaches its last file", async () => {
    const files: File[] = Array.from({ length: 3_000 }, (_, i) => ({ path: `web/src/views/module${String(i).padStart(4, "0")}.ts`, status: "modified", additions: 2, deletions: 1, patch: "@@ -1,2 +1,3 @@\n same\n-a\n+b\n+c", previous: null }));
    // What the stream holds when its first line is drawn, noted in the same task as that drawing.
    const page = await openPull(files, () => "", (page) =>
      page.evaluate(() => {
        const seen = new MutationObserver(() => {
          const stream = document.querySelector<HTMLElement>("[data-stream]");
          if (!stream?.querySelector("[data-line]")) return;
          seen.disconnect();
          (window as { firstRows?: object }).firstRows = { height: stream.scrollHeight, busy: stream.getAttribute("aria-busy"), file: stream.querySelector("[data-file-header]")?.getAttribute("data-file-header") };
        });
        seen.observe(document.body, { childList: true, subtree: true });
      }),
    );
    await page.locator("[data-stream]:not([aria-busy])").waitFor();
    const first = await page.evaluate(() => (window as { firstRows?: { height: number; busy: string | null; file: string } }).firstRows!);
    const height = await page.evaluate(() => document.querySelector<HTMLElement>("[data-stream]")!.scrollHeight);
    expect(first).toMatchObject({ busy: "true", file: "web/src/views/module0000.ts" });
    expect(first.height * 20).toBeLessThan(height);

    await scrollToEnd(page, "[data-stream]");
    await page.locator('[data-stream] [data-file-header="web/src/views/module2999.ts"]').waitFor();
  });

  const chatMessage = (i: number): Message => ({
    id: `m${i}`, chatId: "c1", role: i % 2 === 0 ? "user" : "claude", text: `Message ${i}`, toolInput: null, toolStatus: null, toolOutput: null,
    proposalId: null, images: [], files: [], page: null, attachments: [], compacted: null, createdAt: i,
  });
  const longChat = { id: "c1", title: "Long", createdAt: 1, updatedAt: Date.now() };
  /** Serves a chat of `count` messages, its newest ones when asked for them; the whole chat once `whole` lets it. */
  const serveLongChat = (count: number, whole: Promise<void> = Promise.resolve()) => {
    const view: ChatView = { chat: longChat, messages: Array.from({ length: count }, (_, i) => chatMessage(i)), answering: false };
    serveWorking(get().backend);
    get().backend.on("chats", [longChat]).on("chat", async (args) => {
      if (args.last === undefined || args.last === null) {
        await whole;
        return view;
      }
      return { ...view, messages: view.messages.slice(Math.max(0, count - args.last)) };
    });
  };

  it("opens a chat of 2,000 messages at its end, drawing only the messages near it", async () => {
    serveLongChat(2_000);
    const page = await openPage(get(), { "remembered:agent-open": "true" });
    const panel = page.getByRole("complementary", { name: "Agent" });
    await panel.getByRole("button", { name: "Earlier chats" }).click();
    await panel.getByRole("button", { name: "Long" }).click();
    await page.locator("[data-id=m1999]").waitFor();
    const box = "div:has(> [data-messages])";
    await expect.poll(() => inView(page, box, "[data-id=m1999]")).toBe(true);
    expect(await page.locator("[data-messages] [data-message]").count()).toBeLessThan(100);
    expect(await page.locator("[data-id=m0]").count()).toBe(0);

    // Once the earlier messages are in: before, a scroll up keeps the place when they come above it.
    await panel.getByRole("status", { name: "Loading the earlier messages" }).waitFor({ state: "detached" });
    await page.evaluate((selector) => document.querySelector<HTMLElement>(selector)!.scrollTo({ top: 0 }), box);
    await page.locator("[data-id=m0]").waitFor();
  });

  it("draws a long chat's newest messages before the rest is read, and keeps a member's place when the rest comes above them", async () => {
    let release = () => {};
    serveLongChat(2_000, new Promise<void>((done) => (release = done)));
    const page = await openPage(get(), { "remembered:agent-open": "true" });
    const panel = page.getByRole("complementary", { name: "Agent" });
    await panel.getByRole("button", { name: "Earlier chats" }).click();
    await panel.getByRole("button", { name: "Long" }).click();
    const box = "div:has(> [data-messages])";
    await expect.poll(() => inView(page, box, "[data-id=m1999]")).toBe(true);
    const earlier = panel.getByRole("status", { name: "Loading the earlier messages" });
    await earlier.waitFor();
    const reads = () => get().backend.calls.filter((c) => c.command === "chat").map((c) => c.args);
    await expect.poll(reads).toEqual([{ id: "c1", last: 40 }, { id: "c1" }]);

    // Up a little, to a message of what was read first, at the top of the view.
    // Scroll events come with the next frame: two frames on, the panel has heard this one.
    await page.evaluate(async (selector) => {
      document.querySelector<HTMLElement>(selector)!.scrollBy({ top: -300 });
      for (let i = 0; i < 2; i++) await new Promise((done) => requestAnimationFrame(done));
    }, box);
    const reading = await page.evaluate((selector) => {
      const outer = document.querySelector(selector)!.getBoundingClientRect();
      return [...document.querySelectorAll("[data-id]")].find((el) => el.getBoundingClientRect().top >= outer.top)!.getAttribute("data-id")!;
    }, box);
    const read = `[data-id=${reading}]`;
    // Null once the message is no longer drawn, scrolled far from the view.
    const top = () => page.evaluate((read) => document.querySelector(read)?.getBoundingClientRect().top ?? null, read);
    const before = await top();
    release();
    await earlier.waitFor({ state: "detached" });
    // Not a pixel moved, though the messages it had above it and the note of those still to come are gone.
    expect(Math.abs((await top())! - before!)).toBeLessThanOrEqual(1);
    expect(await inView(page, box, read)).toBe(true);

    await page.evaluate((selector) => document.querySelector<HTMLElement>(selector)!.scrollTo({ top: 0 }), box);
    await page.locator("[data-id=m0]").waitFor();
  });

  it("reads a chat shorter than its first read once", async () => {
    serveLongChat(12);
    const page = await openPage(get(), { "remembered:agent-open": "true" });
    const panel = page.getByRole("complementary", { name: "Agent" });
    await panel.getByRole("button", { name: "Earlier chats" }).click();
    await panel.getByRole("button", { name: "Long" }).click();
    await page.locator("[data-id=m11]").waitFor();
    await page.locator("[data-id=m0]").waitFor();
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "chat").map((c) => c.args)).toEqual([{ id: "c1", last: 40 }]);
    expect(await panel.getByRole("status", { name: "Loading the earlier messages" }).count()).toBe(0);
  });

  it("keeps a message on its way shown while the rest of a long chat comes in above it", async () => {
    let release = () => {};
    serveLongChat(2_000, new Promise<void>((done) => (release = done)));
    get()
      .backend.on("send_message", (args) => ({ ...chatMessage(2_000), text: args.text }))
      .on("chat_changes", { chat: longChat, messages: [], answering: false });
    const page = await openPage(get(), { "remembered:agent-open": "true" });
    const panel = page.getByRole("complementary", { name: "Agent" });
    await panel.getByRole("button", { name: "Earlier chats" }).click();
    await panel.getByRole("button", { name: "Long" }).click();
    const earlier = panel.getByRole("status", { name: "Loading the earlier messages" });
    await earlier.waitFor();
    await panel.getByRole("textbox", { name: "Message the Quorvel agent" }).click();
    await page.keyboard.type("one more");
    await page.keyboard.press("Enter");
    await page.locator("[data-pending]").getByText("Sending…").waitFor();
    await expect.poll(() => get().backend.count("send_message")).toBe(1);
    // The chat read whole holds more messages, none of them newer than the one on its way.
    release();
    await earlier.waitFor({ state: "detached" });
    // Read again after its sending: nothing newer yet.
    await expect.poll(() => get().backend.count("chat_changes")).toBeGreaterThanOrEqual(1);
    expect(await page.locator("[data-pending]").count()).toBe(1);
  });

  it("shows Analytics' figures in a frame before its charts, even with the charts at hand", async () => {
    serveWorking(get().backend);
    get().backend.on("analytics", sampleAnalytics()).on("runs", { runs: [], next: null });
    const page = await openPage(get());
    const screens = page.getByRole("navigation", { name: "Screens" });
    // A first visit loads the charts' code, so the second has nothing to wait for.
    await screens.getByRole("button", { name: "Analytics" }).click();
    await page.locator("figure svg path").first().waitFor();
    await screens.getByRole("button", { name: "Companies" }).click();
    await expect.poll(() => page.locator("[data-tile]").count()).toBe(0);
    // Looked at in each frame before it is painted: the first frame with figures has no chart yet.
    const seen = page.evaluate(
      () =>
        new Promise<{ chartsWithFigures: number; charts: number }>((resolve) => {
          let chartsWithFigures = -1;
          const look = () => {
            const charts = document.querySelectorAll("figure svg path").length;
            if (chartsWithFigures < 0 && document.querySelector("[data-tile]")) chartsWithFigures = charts;
            if (chartsWithFigures >= 0 && charts > 0) resolve({ chartsWithFigures, charts });
            else requestAnimationFrame(look);
          };
          requestAnimationFrame(look);
        }),
    );
    await screens.getByRole("button", { name: "Analytics" }).click();
    const { chartsWithFigures, charts } = await seen;
    expect(chartsWithFigures).toBe(0);
    expect(charts).toBeGreaterThan(0);
  });
});
