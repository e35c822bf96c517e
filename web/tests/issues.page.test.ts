import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Issue } from "../src/ipc/generated";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { shades } from "./shots";
import { FakeRelay, joinRelay, pageHeader, relayThrough } from "./fake-relay";
import { refuse } from "./fake-backend";
import { dayFromToday, issue, LABELS, MEMBERS, NOW } from "./issues.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

function on(page: string, extra: Record<string, string> = {}): Record<string, string> {
  return { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: page, settings: "account" }), ...extra };
}

function serveIssues(issues: Issue[]): void {
  serveWorking(get().backend);
  get()
    .backend.on("org_members", MEMBERS)
    .on("issue_labels", LABELS)
    .on("projects", { projects: [], next: null })
    .on("issues", (args) => ({ issues: args.filter.parent === null ? issues : issues.filter((i) => i.parent?.id === args.filter.parent), next: null }));
}

/** Types into a rich-text field once the editor has taken the focus, so no key is dropped. */
async function typeIn(page: Page, name: string, text: string): Promise<void> {
  const box = page.getByRole("textbox", { name, exact: true });
  await box.click();
  await expect.poll(() => box.evaluate((el) => el.contains(document.activeElement))).toBe(true);
  await page.keyboard.type(text);
  await expect.poll(() => box.innerText()).toContain(text.trim());
}

const dialog = (page: Page) => page.getByRole("dialog");
const sent = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);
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
      await expect.poll(() => issuesSent()[0], { message: c.page }).toEqual({ filter: { priorities: [], label: null, parent: null, project: null, search: null, ...c.filter }, from: null });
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

  it("writes a created day of another year whole on one line, the title giving way", async () => {
    const lastYear = new Date();
    lastYear.setFullYear(lastYear.getFullYear() - 1, 11, 29);
    const title = "A title long enough to fill the row and be cut short at its end ".repeat(3);
    serveIssues([issue(1, title, { createdAt: Date.now() }), issue(2, title, { createdAt: lastYear.getTime() })]);
    const page = await openPage(get(), on("all"));
    await row(page, 2).waitFor();
    const cell = (n: number) =>
      row(page, n)
        .locator("[data-created]")
        .evaluate((el) => ({ text: el.textContent ?? "", height: el.getBoundingClientRect().height, cut: el.scrollWidth > el.clientWidth }));
    const [thisYear, older] = [await cell(1), await cell(2)];
    expect(older.text).toContain(String(lastYear.getFullYear()));
    expect(thisYear.text).not.toContain(String(new Date().getFullYear()));
    expect(older.height).toBe(thisYear.height);
    expect(older.cut).toBe(false);
  });

  it("draws a row's marks without SVG, the status, priority and sub-issue pie as one named element each, every shape its own", async () => {
    const STATUSES = ["backlog", "todo", "in-progress", "in-review", "done", "canceled"] as const;
    const PRIORITIES = ["none", "urgent", "high", "medium", "low"] as const;
    const PIES = [{ done: 0, total: 3 }, { done: 1, total: 3 }, { done: 3, total: 3 }];
    const issues = STATUSES.map((status, i) =>
      issue(i + 1, `Issue ${i + 1}`, { status, priority: PRIORITIES[i % PRIORITIES.length], assigneeId: "u-grace", labels: LABELS.slice(0, 1), dueOn: i % 2 === 0 ? dayFromToday(3) : null, subIssues: PIES[i] ?? { done: 0, total: 0 } }),
    );
    serveIssues(issues);
    const page = await openPage(get(), on("all"));
    await row(page, STATUSES.length).waitFor();
    const words = { backlog: "Backlog", todo: "Todo", "in-progress": "In Progress", "in-review": "In Review", done: "Done", canceled: "Canceled", none: "No priority", urgent: "Urgent", high: "High", medium: "Medium", low: "Low" } as const;
    for (const [i, one] of issues.entries()) {
      const names = [words[one.priority], words[one.status], ...(PIES[i] ? ["Sub-issues done"] : []), "Grace Hopper"];
      expect(await row(page, one.number).getByRole("img").evaluateAll((marks) => marks.map((m) => m.getAttribute("aria-label"))), one.status).toEqual(names);
      expect(await row(page, one.number).locator("svg").count(), one.status).toBe(0);
    }
    // Once the page has drawn them into bitmaps, the marks paint from those rather than from their SVGs.
    for (const selector of ["[data-status]", "[data-priority]", "[data-pie]"]) {
      const looks = () => page.locator(`[data-issue] ${selector}`).evaluateAll((marks) => [...new Set(marks.map((m) => getComputedStyle(m).backgroundImage.slice(0, 22)))]);
      await expect.poll(looks).toEqual(['url("data:image/png;ba']);
    }
    // Each mark is drawn (not a flat box, not nothing) and tells its value apart from the others'.
    for (const [what, selector, count] of [["status", "[data-status]", STATUSES.length], ["priority", "[data-priority]", PRIORITIES.length], ["pie", "[data-pie]", PIES.length]] as const) {
      const drawn = await Promise.all((await page.locator(`[data-issue] ${selector}`).all()).slice(0, count).map((mark) => mark.screenshot()));
      expect(new Set(drawn.map((png) => png.toString("base64"))).size, what).toBe(count);
      for (const png of drawn) {
        const { colours, commonest } = await shades(page, png);
        expect(colours, what).toBeGreaterThan(2);
        expect(commonest, what).toBeLessThan(0.97);
      }
    }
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

  it("show on each row the others who have that issue open, never the member signed in, as who has what open changes", async () => {
    const open = (member: string, kind: "issue" | "project", id: string) => ({ member, email: `${member}@example.com`, item: { kind, id } });
    serveIssues([issue(1, "One"), issue(2, "Two"), issue(3, "Three", { status: "done" })]);
    get().backend.on("presences", [open("u-ada", "issue", "i-1"), open("u-grace", "issue", "i-2"), open("u-alan", "project", "i-3")]);
    const page = await openPage(get(), on("all"));
    const faces = (number: number) => row(page, number).getByRole("group").evaluateAll((groups) => groups.map((group) => group.getAttribute("aria-label")));
    await expect.poll(() => faces(2)).toEqual(["Grace Hopper has it open"]);
    expect(await faces(1)).toEqual([]);
    expect(await faces(3)).toEqual([]);
    await page.evaluate((list) => (window as { __quorvel_event?: (name: string, payload: unknown) => void }).__quorvel_event?.("monitor-presence", list), [open("u-alan", "issue", "i-3"), open("u-grace", "issue", "i-3"), open("u-ada", "issue", "i-2")]);
    await expect.poll(() => faces(3)).toEqual(["Alan Turing and Grace Hopper have it open"]);
    expect(await faces(2)).toEqual([]);
    expect(await faces(1)).toEqual([]);
  });
});

describe("the New issue dialog", () => {
  const created = issue(42, "Draft the hiring post");

  it("starts with each page's defaults, or a group's status, and sends them with the trimmed title", async () => {
    const cases = [
      { page: "mine", open: "New issue", status: "todo", assigneeId: "u-ada" },
      { page: "active", open: "New issue", status: "todo", assigneeId: null },
      { page: "backlog", open: "New issue", status: "backlog", assigneeId: null },
      { page: "all", open: "New issue", status: "backlog", assigneeId: null },
      { page: "all", open: "New issue in In Review", status: "in-review", assigneeId: null },
    ];
    for (const c of cases) {
      get().backend.reset();
      serveIssues([issue(1, "Under review", { status: "in-review" })]);
      get().backend.on("add_issue", created);
      const page = await openPage(get(), on(c.page));
      await row(page, 1).waitFor();
      await page.getByRole("button", { name: c.open, exact: true }).first().click();
      await dialog(page).getByRole("heading", { name: "New issue" }).waitFor();
      await typeIn(page, "Issue title", "  Draft the hiring post ");
      await dialog(page).getByRole("button", { name: "Create issue" }).click();
      await page.getByText("#42 created").waitFor();
      await expect.poll(() => sent("add_issue"), { message: `${c.page} ${c.open}` }).toEqual([
        { issue: { title: "Draft the hiring post", description: null, status: c.status, priority: "none", assigneeId: c.assigneeId, dueOn: null, labelIds: [], parentId: null, projectId: null, ideaIds: [] } },
      ]);
      expect(await dialog(page).count()).toBe(0);
      await page.context().close();
    }
  });

  it("draws an icon in every empty property chip, Add assignee among them", async () => {
    serveIssues([issue(1, "Under review", { status: "in-review" })]);
    const page = await openPage(get(), on("all"));
    await row(page, 1).waitFor();
    await page.getByRole("button", { name: "New issue", exact: true }).click();
    await dialog(page).getByRole("heading", { name: "New issue" }).waitFor();
    // A chip is named by what it shows, then what it is for.
    const assignee = dialog(page).getByRole("button", { name: "Add assignee, Assignee", exact: true });
    expect(await assignee.innerText()).toBe("Add assignee");
    expect(await assignee.locator("svg").count()).toBe(1);
    for (const name of ["Status", "Priority", "Assignee", "Labels", "Due date", "Project"]) {
      expect(await dialog(page).getByRole("button", { name: new RegExp(`(^|, )${name}$`) }).locator("svg, [role=img]").count(), name).toBeGreaterThanOrEqual(1);
    }
  });

  it("keeps the dialog and says so for a blank title, and reopens with the text when refused", async () => {
    serveIssues([issue(1, "One")]);
    get().backend.on("add_issue", refuse("The org's issues are read-only now."));
    const page = await openPage(get(), on("all"));
    await row(page, 1).waitFor();
    await page.getByRole("button", { name: "New issue", exact: true }).click();
    await typeIn(page, "Issue title", "   ");
    await dialog(page).getByRole("button", { name: "Create issue" }).click();
    await dialog(page).getByText("Give the issue a title.").waitFor();
    await expect.poll(() => sent("add_issue")).toEqual([]);

    await typeIn(page, "Issue title", "Fix the footer");
    await page.keyboard.press("Control+Enter");
    await page.getByRole("alert").filter({ hasText: "The org's issues are read-only now." }).waitFor();
    await expect.poll(() => dialog(page).getByRole("textbox", { name: "Issue title" }).innerText()).toContain("Fix the footer");
    await expect.poll(() => sent("add_issue")).toHaveLength(1);
  });

  it("opens on a plain c outside a field, while a c typed in a field is typed", async () => {
    serveIssues([issue(1, "One")]);
    const page = await openPage(get(), on("active"));
    await row(page, 1).waitFor();
    await page.keyboard.press("Control+c");
    expect(await dialog(page).count()).toBe(0);
    await page.keyboard.press("c");
    await dialog(page).waitFor();
    await typeIn(page, "Issue title", "cc");
    expect(await dialog(page).count()).toBe(1);
    expect(await dialog(page).getByRole("textbox", { name: "Issue title" }).innerText()).toBe("cc");
  });

  it("creates a typed label at once and sends it with the new issue", async () => {
    serveIssues([issue(1, "One")]);
    get().backend.on("add_issue_label", (args) => ({ id: "l-new", name: args.name, createdAt: 1 })).on("add_issue", created);
    const page = await openPage(get(), on("all"));
    await row(page, 1).waitFor();
    await page.getByRole("button", { name: "New issue", exact: true }).click();
    await typeIn(page, "Issue title", "Tidy up");
    await dialog(page).getByRole("button", { name: "Labels" }).click();
    await page.getByRole("searchbox", { name: "Add labels…" }).fill("bug");
    expect(await page.getByText("Create “bug”").count()).toBe(0);
    await page.getByRole("searchbox", { name: "Add labels…" }).fill("Launch week");
    await page.keyboard.press("Enter");
    await expect.poll(() => dialog(page).getByRole("button", { name: "Labels" }).innerText()).toBe("Launch week");
    await expect.poll(() => sent("add_issue_label")).toEqual([{ name: "Launch week" }]);
    await page.keyboard.press("Escape");
    await dialog(page).getByRole("button", { name: "Create issue" }).click();
    await expect.poll(() => sent("add_issue").map((a) => (a.issue as { labelIds: string[] }).labelIds)).toEqual([["l-new"]]);
  });
});

describe("an issue's page", () => {
  let relay: FakeRelay;

  async function openIssue(shown: Issue, extra: (backend: ReturnType<typeof get>["backend"]) => void = () => {}): Promise<Page> {
    relay = new FakeRelay();
    serveIssues([shown]);
    relayThrough(get().backend, relay);
    get()
      .backend.on("issue", shown)
      .on("presences", [])
      .on("issue_comments", { comments: [], next: null })
      .on("issue_pulls", { pulls: [], problem: null })
      .on("ideas", { ideas: [], next: null })
      .on("update_issue", (args) => ({ ...shown, ...(args.change as Partial<Issue>), updatedAt: shown.updatedAt + 1 }));
    extra(get().backend);
    const page = await openPage(get(), on("all"), undefined, pageHeader("ada"));
    joinRelay(relay, "ada", page);
    await row(page, shown.number).getByRole("button", { name: shown.title }).click();
    await expect.poll(() => page.getByRole("textbox", { name: "The issue's title" }).getAttribute("contenteditable")).toBe("true");
    return page;
  }

  it("labels the ideas it carries out as its properties are labelled, and lists none when it has none", async () => {
    const page = await openIssue(issue(7, "Write the hiring post", { ideas: [{ id: "i1", title: "Hiring plan" }, { id: "i2", title: "Launch recap" }] }));
    const properties = page.getByRole("complementary", { name: "The issue's properties" });
    const ideas = properties.getByRole("region", { name: "Ideas it carries out" });
    await ideas.getByRole("button", { name: "Hiring plan" }).waitFor();
    const label = (el: Element) => {
      const style = getComputedStyle(el);
      return [el.textContent, style.fontSize, style.fontWeight, style.color];
    };
    const heading = await ideas.getByRole("heading").evaluate(label);
    const neighbour = await properties.getByText("Assignee", { exact: true }).evaluate(label);
    expect(heading[0]).toBe("Ideas it carries out");
    expect(heading.slice(1)).toEqual(neighbour.slice(1));
    expect(await properties.getByRole("heading", { name: "Ideas", exact: true }).count()).toBe(0);
    await page.context().close();

    const bare = await openIssue(issue(8, "Plan the launch week"));
    await bare.getByRole("complementary", { name: "The issue's properties" }).getByText("Add ideas").waitFor();
    expect(await bare.getByRole("region", { name: "Ideas it carries out" }).count()).toBe(0);
  });

  it("saves the title after typing stops, never blank, and puts a blank title back on leaving", async () => {
    const shown = issue(7, "Plan the launch");
    const page = await openIssue(shown);
    expect(await page.getByRole("navigation", { name: "Where you are" }).innerText()).toContain("#7 Plan the launch");
    await typeIn(page, "The issue's title", " now");
    await expect.poll(() => sent("update_issue")).toEqual([{ key: "i-7", change: { title: "Plan the launch now" } }]);

    const title = page.getByRole("textbox", { name: "The issue's title" });
    await title.click();
    await page.keyboard.press("Control+a");
    await page.keyboard.press("Backspace");
    await expect.poll(() => title.evaluate((el) => el.textContent)).toBe("");
    await page.getByRole("textbox", { name: "The issue's description" }).click();
    await expect.poll(() => title.innerText()).toBe("Plan the launch now");
    await expect.poll(() => sent("update_issue")).toHaveLength(1);
  });

  it("makes a sub-issue with the parent and its project, and a new label in one step", async () => {
    const shown = issue(7, "Plan the launch", { project: { id: "p-site", name: "New site", status: "planned" } });
    const page = await openIssue(shown, (backend) =>
      backend
        .on("add_issue", issue(8, "Write the copy"))
        .on("add_issue_label", (args) => ({ id: "l-new", name: args.name, createdAt: 1 })),
    );
    await page.getByRole("button", { name: "Add sub-issues" }).click();
    await dialog(page).getByRole("heading", { name: "New sub-issue" }).waitFor();
    await typeIn(page, "Issue title", "Write the copy");
    await page.keyboard.press("Control+Enter");
    await expect.poll(() => sent("add_issue").map((a) => a.issue as Record<string, unknown>)).toEqual([expect.objectContaining({ status: "todo", parentId: "i-7", projectId: "p-site" })]);

    const properties = page.getByRole("complementary", { name: "The issue's properties" });
    await properties.getByRole("button", { name: "Labels" }).click();
    await page.getByRole("searchbox", { name: "Add labels…" }).fill("Launch week");
    await page.keyboard.press("Enter");
    await expect.poll(() => properties.getByRole("button", { name: "Labels" }).innerText()).toContain("Launch week");
    await expect.poll(() => sent("update_issue")).toEqual([{ key: "i-7", change: { labelIds: ["l-new"] } }]);
    await expect.poll(() => sent("add_issue_label")).toEqual([{ name: "Launch week" }]);
  });

  it("lists linked pull requests with the problem, searches, links and unlinks at once, and opens one", async () => {
    const pull = (number: number, title: string) => ({
      repositoryId: "r-site", owner: "northwind", name: "site", number, title, state: "open" as const, url: `https://github.com/northwind/site/pull/${number}`,
      author: { login: "grace", avatarUrl: "" }, headRef: "h", baseRef: "main", headSha: "abc", additions: 1, deletions: 0, changedFiles: 1, createdAt: NOW, updatedAt: NOW,
    });
    const linkedAs = (number: number, title: string) => ({ repositoryId: "r-site", owner: "northwind", name: "site", number, linkedBy: "u-ada", linkedAt: NOW, pull: pull(number, title) });
    // The back end keeps the links; a link or an unlink answers only once let go, so the page must show it before.
    let links = [linkedAs(118, "Footer")];
    let letGo: () => void = () => {};
    const held = () => new Promise<void>((resolve) => (letGo = resolve));
    const page = await openIssue(issue(7, "Plan the launch"), (backend) =>
      backend
        .on("issue_pulls", () => ({ pulls: links, problem: "GitHub didn't answer; showing what was saved." }))
        .on("search_pulls", (args) => ({ pulls: (args.filter as { search: string | null }).search === "nothing" ? [] : [pull(118, "Footer"), pull(120, "Header")], next: null }))
        .on("link_pull", async () => {
          await held();
          links = [...links, linkedAs(120, "Header")];
          return linkedAs(120, "Header");
        })
        .on("unlink_pull", async () => {
          await held();
          links = links.filter((l) => l.number !== 118);
          return true;
        })
        .on("pull_diffs", { diffs: [] })
        .on("pull_files", { headSha: "abc", baseSha: "def", files: [], truncated: false })
        .on("diff_views", { paths: [] })
        .on("annotations", { annotations: [] })
        .on("diff_progress", null),
    );
    const shownPulls = () => page.locator("[data-pull]").evaluateAll((rows) => rows.map((r) => r.getAttribute("data-pull")));
    await page.locator('[data-pull="northwind/site#118"]').waitFor();
    await page.getByText("GitHub didn't answer; showing what was saved.").waitFor();

    await page.getByRole("button", { name: "Add pull request" }).click();
    await page.getByRole("searchbox", { name: "Link a pull request…" }).fill("nothing");
    await page.getByText("No pull request matches.").waitFor();
    await page.getByRole("searchbox", { name: "Link a pull request…" }).fill("head");
    const results = page.getByRole("list", { name: "Pull requests", exact: true });
    await results.getByText("Header").waitFor();
    expect(await results.getByRole("button", { name: /northwind\/site#118/ }).isDisabled()).toBe(true);
    expect(await results.getByRole("button", { name: /northwind\/site#118/ }).innerText()).toContain("Linked");
    await expect.poll(() => sent("search_pulls").at(-1)).toEqual({ filter: { search: "head", repositoryId: null }, cursor: null });
    await results.getByRole("button", { name: /northwind\/site#120/ }).click();
    await expect.poll(shownPulls).toEqual(["northwind/site#118", "northwind/site#120"]);
    await expect.poll(() => sent("link_pull")).toEqual([{ key: "i-7", pull: { repositoryId: "r-site", number: 120 } }]);
    letGo();
    await expect.poll(() => get().backend.count("issue_pulls")).toBe(2);
    expect(await shownPulls()).toEqual(["northwind/site#118", "northwind/site#120"]);

    await page.locator('[data-pull="northwind/site#118"]').hover();
    await page.locator('[data-pull="northwind/site#118"]').getByRole("button", { name: "Unlink this pull request" }).click();
    await expect.poll(shownPulls).toEqual(["northwind/site#120"]);
    await expect.poll(() => sent("unlink_pull")).toEqual([{ key: "i-7", repositoryId: "r-site", number: 118 }]);
    letGo();
    await expect.poll(() => get().backend.count("issue_pulls")).toBe(3);
    expect(await shownPulls()).toEqual(["northwind/site#120"]);

    // A row opens the pull request's review in place of the issue.
    await page.getByRole("button", { name: "northwind/site#120" }).click();
    await page.locator('[data-view="pull-review"]').waitFor();
    await expect.poll(() => sent("pull_diffs")).toEqual([{ repositoryId: "r-site", number: 120 }]);
    await expect.poll(() => sent("open_link")).toEqual([]);
  });
});

describe("opening and leaving an issue", () => {
  it("opens from a show request elsewhere, goes back on Escape, and goes back when deleted", async () => {
    const shown = issue(9, "Hire a designer");
    serveIssues([shown]);
    get().backend.on("issue", shown).on("presences", []).on("issue_comments", { comments: [], next: null }).on("issue_pulls", { pulls: [], problem: null }).on("ideas", { ideas: [], next: null }).on("remove_issue", true);
    const page = await openPage(get(), { "remembered:screen": '"settings"' });
    await page.getByRole("navigation", { name: "Where you are" }).waitFor();
    await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "issue", id: "i-9", page: "all" } })));
    await page.getByRole("textbox", { name: "The issue's title" }).waitFor();
    await expect.poll(() => sent("issue")).toEqual([{ key: "i-9" }]);
    await expect.poll(() => page.getByRole("navigation", { name: "Where you are" }).innerText()).toMatch(/Work\s*All issues\s*#9 Hire a designer/);

    await page.locator("body").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("Escape");
    await row(page, 9).waitFor();

    await row(page, 9).getByRole("button", { name: "Hire a designer" }).click();
    await page.getByRole("button", { name: "Delete this issue" }).click();
    await row(page, 9).waitFor();
    await expect.poll(() => sent("remove_issue")).toEqual([{ key: "i-9" }]);
  });
});

describe("a row's pickers", () => {
  it("show a change at once and put it back when the back end refuses", async () => {
    serveIssues([issue(1, "One", { status: "todo" })]);
    get().backend.on("update_issue", refuse("You can't change this issue."));
    const page = await openPage(get(), on("all"));
    await row(page, 1).getByRole("button", { name: "Status" }).click();
    await page.getByRole("menuitemradio", { name: "Done" }).click();
    await page.getByRole("alert").filter({ hasText: "You can't change this issue." }).waitFor();
    await expect.poll(() => sent("update_issue")).toEqual([{ key: "i-1", change: { status: "done" } }]);
    await expect.poll(() => row(page, 1).locator("[data-status]").first().getAttribute("data-status")).toBe("todo");
  });

  it("keep the focus on the trigger when it closes the menu it opened", async () => {
    serveIssues([issue(1, "One", { status: "todo" })]);
    const page = await openPage(get(), on("all"));
    const status = row(page, 1).getByRole("button", { name: "Status" });
    await status.click();
    await page.getByRole("menuitemradio", { name: "Done" }).waitFor();
    await status.click();
    await expect.poll(() => page.getByRole("menuitemradio", { name: "Done" }).count()).toBe(0);
    await expect.poll(() => status.evaluate((button) => document.activeElement === button)).toBe(true);
  });
});
