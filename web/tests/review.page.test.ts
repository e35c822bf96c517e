import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Annotation, Diff, File } from "../src/ipc/generated";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { member } from "./fixtures";
import { MEMBERS, NOW } from "./issues.fixtures";
import { BASE, builtDiff, HEAD, linkedPull, serveIssueWithPull } from "./review.fixtures";
import { screenshot } from "./shots";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const sent = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);

const EARLIER = "h1h1h1h1";

const APP_PATCH = [
  "@@ -1,9 +1,7 @@",
  ' import { a } from "./a";',
  " const x = 1;",
  " const y = 2;",
  "-const old1 = 3;",
  "-const old2 = 4;",
  "-const old3 = 5;",
  "+const renamed = 3;",
  " export function f() {",
  "   return x + y;",
  " }",
].join("\n");
const APP_HEAD = ['import { a } from "./a";', "const x = 1;", "const y = 2;", "const renamed = 3;", "export function f() {", "  return x + y;", "}", ""].join("\n");
const APP_BASE = ['import { a } from "./a";', "const x = 1;", "const y = 2;", "const old1 = 3;", "const old2 = 4;", "const old3 = 5;", "export function f() {", "  return x + y;", "}", ""].join("\n");
// At the earlier commit the function sat three lines lower.
const APP_EARLIER = ["// one", "// two", "// three", ...APP_HEAD.split("\n")].join("\n");
// A drawing that would run script if it ever became markup.
const DRAWING = '<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle id="drawn-mark" cx="5" cy="5" r="4"/><script>window.__drawn = 1</script></svg>';

const file = (path: string, part: Partial<File> = {}): File => ({ path, status: "modified", additions: 1, deletions: 0, patch: "@@ -1,1 +1,1 @@\n-a\n+b", previous: null, ...part });

const FILES: File[] = [
  file("web/src/app.ts", { additions: 1, deletions: 3, patch: APP_PATCH }),
  file("web/src/big.ts", { additions: 401, deletions: 0 }),
  file("web/src/edge.ts", { additions: 300, deletions: 100 }),
  file("assets/icon.svg", { status: "renamed", previous: "assets/old-icon.svg", patch: null }),
  file("web/src/app.test.ts"),
];

function diff(part: Partial<Diff> = {}): Diff {
  return builtDiff({
    layers: [{ id: "y-ui", name: "UI", description: "What the page draws" }],
    groups: [
      { layer: "y-ui", files: ["web/src/app.ts", "web/src/big.ts", "web/src/edge.ts"].map((path) => ({ path, why: `Why ${path}` })) },
      { layer: null, files: [{ path: "assets/icon.svg", why: "A new look" }] },
    ],
    files: FILES.length,
    ...part,
  });
}

const LINKED = linkedPull("A lighter footer", { additions: 703, deletions: 103, changedFiles: 5 });

function annotation(part: Partial<Annotation>): Annotation {
  return { id: "a1", repositoryId: "r-site", number: 118, path: "web/src/app.ts", side: "head", startLine: 5, endLine: 6, commit: HEAD, body: "Look here", createdBy: "u-grace", createdAt: NOW, updatedAt: NOW, resolvedBy: null, resolvedAt: null, replies: [], ...part };
}

const CONTENTS: Record<string, string> = {
  [`web/src/app.ts@${HEAD}`]: APP_HEAD,
  [`web/src/app.ts@${BASE}`]: APP_BASE,
  [`web/src/app.ts@${EARLIER}`]: APP_EARLIER,
  [`assets/icon.svg@${HEAD}`]: DRAWING,
  [`assets/old-icon.svg@${BASE}`]: DRAWING,
};

type Setup = { diffs?: Diff[]; annotations?: Annotation[]; viewed?: string[]; theme?: "light" | "dark"; beforeOpening?: (page: Page) => Promise<void> };

async function openReview(setup: Setup = {}): Promise<Page> {
  const { backend } = get();
  serveWorking(backend);
  serveIssueWithPull(backend, LINKED);
  const stored = [...(setup.annotations ?? [])];
  const viewed = new Set(setup.viewed ?? []);
  backend
    .on("org_members", [...MEMBERS, member("u-ann", "Ann")])
    .on("pull_diffs", { diffs: setup.diffs ?? [diff()] })
    .on("diff_files", { files: FILES, truncated: false })
    .on("pull_files", { headSha: HEAD, baseSha: BASE, files: FILES, truncated: false })
    .on("diff_views", () => ({ paths: [...viewed] }))
    .on("mark_diff_views", (args) => {
      for (const path of args.paths) args.viewed ? viewed.add(path) : viewed.delete(path);
      return { paths: [...viewed] };
    })
    .on("annotations", () => ({ annotations: stored }))
    .on("annotate", (args) => {
      const made = annotation({ id: `a-${stored.length + 1}`, createdBy: "u-ada", ...(args.annotation as Partial<Annotation>) });
      stored.push(made);
      return made;
    })
    .on("diff_progress", null)
    .on("start_diff", diff({ id: "d2", status: "waiting", startedBy: "u-ada" }))
    .on("repository_content", (args) => ({ text: CONTENTS[`${args.path}@${args.commit}`] ?? null }));
  const page = await openPage(get(), { "remembered:screen": '"settings"', ...(setup.theme ? { theme: setup.theme } : {}) });
  await page.getByRole("navigation", { name: "Where you are" }).waitFor();
  await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "issue", id: "i-7", page: "all" } })));
  const opener = page.locator('[data-pull="northwind/site#118"]').getByRole("button", { name: "northwind/site#118" });
  await opener.waitFor();
  await setup.beforeOpening?.(page);
  await opener.click();
  await page.locator('[data-view="pull-review"]').waitFor();
  return page;
}

const review = (page: Page) => page.locator('[data-view="pull-review"]');
const lineButton = (page: Page, kind: "added" | "removed" | "same", number: number) =>
  review(page).locator(`[data-line=${kind}]`).filter({ has: page.getByRole("button", { name: `Select line ${number}`, exact: true }) }).getByRole("button", { name: `Select line ${number}`, exact: true });

describe("the pull-request review", () => {
  it("opens in place of the issue, laid out by layer with Other and the tests apart, folding only past 400 changed lines", async () => {
    const page = await openReview();
    await expect.poll(() => page.getByRole("navigation", { name: "Where you are" }).innerText()).toMatch(/#7 Ship the footer\s*northwind\/site#118/);
    await review(page).getByRole("heading", { name: "A lighter footer" }).waitFor();
    await review(page).getByText("Prepared by Ann's desktop").waitFor();

    const headers = await review(page).locator("[data-file-header]").evaluateAll((rows) => rows.map((row) => row.getAttribute("data-file-header")));
    expect(headers).toEqual(["web/src/app.ts", "web/src/big.ts", "web/src/edge.ts", "assets/icon.svg"]);
    const opened = async (name: string) => (await review(page).getByRole("button", { name: new RegExp(`^(Fold|Open) ${name}$`) }).getAttribute("aria-label"))?.startsWith("Fold");
    const folding = [
      { name: "big.ts", changed: 401, open: false },
      { name: "edge.ts", changed: 400, open: true },
    ];
    expect(await Promise.all(folding.map(async (one) => ({ ...one, open: await opened(one.name) })))).toEqual(folding);
    // The tests stay behind their closed toggle.
    const tests = review(page).getByRole("button", { name: "Tests · 1" });
    expect(await tests.getAttribute("aria-expanded")).toBe("false");
    expect(await review(page).locator('[data-file-header="web/src/app.test.ts"]').count()).toBe(0);
    expect(await review(page).getByRole("tree", { name: "Other" }).innerText()).toContain("icon.svg");
    await expect.poll(() => sent("diff_files")).toEqual([{ id: "d1" }]);
  });

  it("replaces the issue with the review at once, with no placeholder shown while the review's code loads", async () => {
    // Every element the page ever draws is looked at, so a placeholder shown for a moment is seen.
    const page = await openReview({
      beforeOpening: (page) =>
        page.evaluate(() => {
          const seen = new MutationObserver(() => {
            if (document.querySelector('[aria-label="Loading the review"]')) (window as { placeholder?: boolean }).placeholder = true;
          });
          seen.observe(document.body, { childList: true, subtree: true });
        }),
    });
    await review(page).locator("[data-line]").first().waitFor();
    expect(await page.evaluate(() => (window as { placeholder?: boolean }).placeholder ?? false)).toBe(false);
  });

  it("keeps the trail in the order it was opened while the agent's panel opens and closes over the review", async () => {
    const page = await openReview();
    const trail = page.getByRole("navigation", { name: "Where you are" });
    const names = () => trail.locator("bdi").allInnerTexts();
    const opened = ["Work", "All issues", "#7 Ship the footer", "northwind/site#118"];
    await expect.poll(names).toEqual(opened);
    // Each press draws the whole window again, handing the issue a new back action.
    for (const press of [1, 2, 3]) {
      await page.keyboard.press("Control+j");
      await expect.poll(() => page.getByRole("contentinfo").getByRole("button", { name: "Agent" }).getAttribute("aria-pressed")).toBe(press % 2 === 1 ? "true" : "false");
      expect(await names()).toEqual(opened);
    }
    // The issue's name still goes back to the issue, the last one is the review itself.
    await trail.getByRole("button", { name: "#7 Ship the footer" }).click();
    await expect.poll(names).toEqual(["Work", "All issues", "#7 Ship the footer"]);
    expect(await review(page).count()).toBe(0);
  });

  it("colours TypeScript lines from both whole sides, and shows a drawing only as an image fetched at each side's path", async () => {
    const page = await openReview();
    await expect.poll(() => review(page).locator("[data-line] .code-token").count()).toBeGreaterThan(0);
    await expect.poll(() => sent("repository_content")).toEqual(
      expect.arrayContaining([
        { repositoryId: "r-site", path: "web/src/app.ts", commit: BASE },
        { repositoryId: "r-site", path: "web/src/app.ts", commit: HEAD },
        // A renamed drawing's old side is read at its old path.
        { repositoryId: "r-site", path: "assets/old-icon.svg", commit: BASE },
        { repositoryId: "r-site", path: "assets/icon.svg", commit: HEAD },
      ]),
    );
    // A file neither commit has (the fake knows no web/src/edge.ts) keeps its hunks' colours.
    await expect.poll(() => sent("repository_content").filter((one) => one.path === "web/src/edge.ts").length).toBe(2);
    const edgeLines = () =>
      page.evaluate(() => {
        // The items after the file's header, up to the next file's, hold its rows.
        let item = document.querySelector('[data-file-header="web/src/edge.ts"]')?.closest("[data-index]")?.nextElementSibling ?? null;
        const lines: boolean[] = [];
        for (; item && !item.querySelector("[data-file-header]"); item = item.nextElementSibling) {
          for (const row of item.querySelectorAll("[data-row]")) if (row.querySelector("[data-line]")) lines.push(row.querySelector(".code-token") !== null);
        }
        return lines;
      });
    await expect.poll(async () => (await Promise.all([edgeLines(), review(page).locator("[data-line] .code-token").count()]))).toEqual([[true, true], expect.any(Number)]);
    const images = review(page).getByRole("img", { name: /assets\/(old-)?icon\.svg (before|after)/ });
    await expect.poll(() => images.count()).toBe(2);
    expect(await images.evaluateAll((all) => all.map((img) => (img as HTMLImageElement).src.startsWith("blob:")))).toEqual([true, true]);
    expect(await page.evaluate(() => [document.querySelector("#drawn-mark") === null, (window as { __drawn?: number }).__drawn ?? 0])).toEqual([true, 0]);
  });

  it("turns a selection of removed lines into a base-side draft and records the annotation", async () => {
    const page = await openReview();
    await lineButton(page, "removed", 4).click();
    await lineButton(page, "removed", 6).click({ modifiers: ["Shift"] });
    const form = review(page).getByRole("form", { name: "Annotate removed lines 4–6" });
    await form.getByRole("heading", { name: "Removed lines 4–6" }).waitFor();
    await page.keyboard.type("Why go?");
    await form.getByRole("button", { name: "Comment" }).click();
    await expect.poll(() => sent("annotate")).toEqual([
      { repositoryId: "r-site", number: 118, annotation: { path: "web/src/app.ts", side: "base", startLine: 4, endLine: 6, commit: BASE, body: "Why go?" } },
    ]);
    await review(page).getByRole("region", { name: "Annotation on removed lines 4–6" }).waitFor();
  });

  it("finds an earlier commit's annotation at its new place, and marks one it cannot find as outdated", async () => {
    const moved = annotation({ id: "a-moved", commit: EARLIER, startLine: 8, endLine: 9, body: "Still true" });
    const lost = annotation({ id: "a-lost", commit: EARLIER, startLine: 2, endLine: 2, body: "Gone" });
    const page = await openReview({ annotations: [moved, lost] });
    const found = review(page).getByRole("region", { name: "Annotation on lines 8–9" });
    await expect.poll(() => found.innerText()).toContain("From an earlier commit");
    // It sits after new line 6, where the function's two lines are now.
    const after = await found.evaluate((thread) => thread.closest("[data-row]")?.previousElementSibling?.textContent ?? "");
    expect(after).toContain("return x + y;");
    await expect.poll(() => sent("repository_content")).toEqual(expect.arrayContaining([{ repositoryId: "r-site", path: "web/src/app.ts", commit: EARLIER }]));
    await expect.poll(() => review(page).getByRole("region", { name: "Annotation on line 2" }).innerText()).toContain("Outdated");
  });

  it("checks a folder whose files are some or all viewed, and marks the rest at once", async () => {
    const cases = [
      { viewed: ["web/src/app.ts"], state: "mixed", sends: { id: "d1", paths: ["web/src/app.ts", "web/src/big.ts", "web/src/edge.ts"], viewed: true } },
      { viewed: ["web/src/app.ts", "web/src/big.ts", "web/src/edge.ts"], state: "true", sends: { id: "d1", paths: ["web/src/app.ts", "web/src/big.ts", "web/src/edge.ts"], viewed: false } },
    ];
    for (const one of cases) {
      get().backend.reset();
      const page = await openReview({ viewed: one.viewed });
      const folder = page.getByRole("tree", { name: "UI" }).getByRole("checkbox", { name: "web/src viewed" });
      await expect.poll(() => folder.getAttribute("aria-checked")).toBe(one.state);
      await folder.click();
      await expect.poll(() => sent("mark_diff_views")).toEqual([one.sends]);
      await expect.poll(() => folder.getAttribute("aria-checked")).toBe(one.sends.viewed ? "true" : "false");
      await page.context().close();
    }
  });

  it("draws the side tree's checkboxes in one column, an unticked one empty in the dark theme", async () => {
    const page = await openReview({ viewed: ["web/src/app.ts"], theme: "dark" });
    const side = page.getByRole("navigation", { name: "The changed files" });
    const boxes = side.getByRole("checkbox");
    await expect.poll(() => boxes.count()).toBe(11);
    expect(await screenshot(page, "review-side-tree-dark")).toBeNull();
    const rights = await boxes.evaluateAll((all) => all.map((box) => Math.round(box.getBoundingClientRect().right)));
    expect(new Set(rights).size, JSON.stringify(rights)).toBe(1);

    // The middle of a box as drawn, against the panel's colour that the list shows.
    const panel = await page.evaluate(() => {
      const hex = getComputedStyle(document.documentElement).getPropertyValue("--c-canvas-elevated").trim();
      return [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
    });
    const looks = async (name: string) => {
      const shot = await side.getByRole("checkbox", { name, exact: true }).first().screenshot();
      const middle = await page.evaluate(async (png) => {
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        const canvas = Object.assign(document.createElement("canvas"), { width: image.width, height: image.height });
        const pen = canvas.getContext("2d")!;
        pen.drawImage(image, 0, 0);
        return [...pen.getImageData(image.width >> 1, image.height >> 1, 1, 1).data.slice(0, 3)];
      }, shot.toString("base64"));
      return Math.max(...middle.map((c, i) => Math.abs(c - panel[i])));
    };
    expect(await looks("big.ts viewed"), "an empty box shows the list through it").toBeLessThan(16);
    expect(await looks("app.ts viewed"), "a ticked box is filled").toBeGreaterThan(40);
  });

  it("says where the order stands, and asks before stopping another member's preparing", async () => {
    const now = Date.now();
    const sentences = [
      { diffs: [] as Diff[], text: "Not prepared for review yet." },
      { diffs: [diff({ status: "failed", error: "GitHub refused the token" })], text: "Couldn't prepare it: GitHub refused the token" },
      { diffs: [diff({ status: "building", leasedOn: "ann-laptop", leaseUntil: now + 600_000, groups: null })], text: "Ann is preparing it on ann-laptop" },
      { diffs: [diff({ status: "waiting", groups: null })], text: "Waiting for Ann's desktop" },
    ];
    for (const one of sentences) {
      get().backend.reset();
      const page = await openReview({ diffs: one.diffs });
      await expect.poll(() => review(page).locator("span.text-ui").first().innerText()).toContain(one.text);
      if (one.text.startsWith("Ann is")) {
        await review(page).getByRole("button", { name: "Prepare for review" }).click();
        await page.getByRole("dialog", { name: "Stop Ann's and start over?" }).getByRole("button", { name: "Start over" }).click();
        await expect.poll(() => sent("start_diff")).toEqual([{ repositoryId: "r-site", number: 118 }]);
      }
      await page.context().close();
    }
  });
});
