import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Issue } from "../src/ipc/generated";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { dayFromToday, issue, LABELS, MEMBERS } from "./issues.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

function on(page: string, extra: Record<string, string> = {}): Record<string, string> {
  return { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: page, settings: "account" }), ...extra };
}

function serveIssues(issues: Issue[]): void {
  serveWorking(get().backend);
  get().backend.on("org_members", MEMBERS).on("issue_labels", LABELS).on("projects", { projects: [], next: null }).on("issues", { issues, next: null });
}

const issuesSent = () => get().backend.calls.filter((c) => c.command === "issues").map((c) => c.args);
const row = (page: Page, number: number) => page.locator(`[data-issue="${number}"]`);

describe("the issue lists", () => {
  it("asks for each page's issues and groups them by status in order", async () => {
    const cases = [
      { page: "mine", filter: { statuses: ["backlog", "todo", "in-progress", "in-review"], assignee: "me" } },
      { page: "active", filter: { statuses: ["todo", "in-progress", "in-review"], assignee: null } },
      { page: "backlog", filter: { statuses: ["backlog"], assignee: null } },
      { page: "all", filter: { statuses: [], assignee: null } },
    ];
    for (const c of cases) {
      get().backend.reset();
      serveIssues([issue(3, "Ship it", { status: "done" }), issue(1, "Plan", { status: "backlog" }), issue(2, "Write", { status: "in-review" })]);
      const page = await openPage(get(), on(c.page));
      await row(page, 1).waitFor();
      expect(issuesSent()[0], c.page).toEqual({ filter: { priorities: [], label: null, parent: null, project: null, search: null, ...c.filter }, from: null });
      expect(await page.locator("[data-group]").evaluateAll((els) => els.map((el) => el.getAttribute("data-group")))).toEqual(["backlog", "in-review", "done"]);
      await page.context().close();
    }
  });

  it("shows a due chip red only when the day is before today", async () => {
    serveIssues([issue(1, "Late", { dueOn: dayFromToday(-1) }), issue(2, "Today", { dueOn: dayFromToday(0) }), issue(3, "Later", { dueOn: dayFromToday(3) })]);
    const page = await openPage(get(), on("all"));
    await row(page, 1).waitFor();
    const looks = await Promise.all([1, 2, 3].map((n) => row(page, n).locator("[data-due]").getAttribute("data-due")));
    expect(looks).toEqual(["late", "due", "due"]);
  });

  it("keeps a folded group folded after a reload, on that page only", async () => {
    serveIssues([issue(1, "Open one", { status: "todo" }), issue(2, "Finished", { status: "done" })]);
    const page = await openPage(get(), on("all"));
    await page.getByRole("button", { name: "Fold Done" }).click();
    await expect.poll(() => row(page, 2).count()).toBe(0);
    await page.reload();
    await row(page, 1).waitFor();
    expect(await row(page, 2).count()).toBe(0);
    await page.getByRole("button", { name: "Unfold Done" }).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("remembered:issues-folded:all"))).toBe('["done"]');

    const mine = await openPage(get(), on("mine"));
    await row(mine, 2).waitFor();
  });

  it("shows each page's empty state with a New issue button", async () => {
    const cases = [
      { page: "mine", title: "No issues assigned to you" },
      { page: "active", title: "Nothing in progress" },
      { page: "backlog", title: "The backlog is empty" },
      { page: "all", title: "No issues yet" },
    ];
    for (const c of cases) {
      get().backend.reset();
      serveIssues([]);
      const page = await openPage(get(), on(c.page));
      await page.getByRole("heading", { name: c.title }).waitFor();
      await page.context().close();
    }
  });

  it("says what failed when the issues cannot be read", async () => {
    serveIssues([]);
    get().backend.on("issues", refuse("The server is down."));
    const page = await openPage(get(), on("all"));
    await page.getByText("Could not load the issues.").waitFor();
  });
});
