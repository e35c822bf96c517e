import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Issue, Project } from "../src/ipc/generated";
import { notify, openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { issue, LABELS, MEMBERS, project } from "./issues.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const PROJECTS = { "remembered:screen": '"work"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "projects", settings: "account" }) };

function serveProjects(projects: Project[], issues: Issue[] = []): void {
  serveWorking(get().backend);
  get()
    .backend.on("org_members", MEMBERS)
    .on("issue_labels", LABELS)
    .on("presences", [])
    .on("projects", { projects, next: null })
    .on("project", (args) => projects.find((p) => p.id === args.id) ?? refuse("No such project.", 404))
    .on("issues", (args) => ({ issues: issues.filter((i) => args.filter.project === null || i.project?.id === args.filter.project), next: null }));
}

const sent = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);
const row = (page: Page, name: string) => page.locator(`[data-project="${name}"]`);

describe("the projects list", () => {
  it("shows progress as done over all, rounded down, and 0 % with an empty pie without issues", async () => {
    serveProjects([
      project("p-site", "New site", { issues: { done: 3, total: 7 }, leadId: "u-grace", summary: "The new public site" }),
      project("p-hire", "Hiring series", { issues: { done: 0, total: 0 } }),
      project("p-done", "Launch", { issues: { done: 4, total: 4 } }),
    ]);
    const page = await openPage(get(), PROJECTS);
    await row(page, "New site").waitFor();
    const cases = [
      { name: "New site", text: "42%", pie: "partial" },
      { name: "Hiring series", text: "0%", pie: "empty" },
      { name: "Launch", text: "100%", pie: "full" },
    ];
    for (const c of cases) {
      const progress = row(page, c.name).locator("[data-progress]");
      expect(await progress.innerText(), c.name).toBe(c.text);
      expect(await progress.locator("[data-pie]").getAttribute("data-pie"), c.name).toBe(c.pie);
    }
    expect(await row(page, "New site").innerText()).toContain("Grace Hopper");
    await expect.poll(() => sent("projects")[0]).toEqual({ statuses: [], from: null });
  });

  it("says there are none yet with a New project button", async () => {
    serveProjects([]);
    const page = await openPage(get(), PROJECTS);
    await page.getByRole("heading", { name: "No projects yet" }).waitFor();
    await page.getByRole("button", { name: "New project" }).first().waitFor();
  });
});

describe("a new project", () => {
  it("is created only with a name, and opens once created", async () => {
    const made = project("p-new", "Brand refresh");
    serveProjects([]);
    get().backend.on("add_project", made).on("project", made);
    const page = await openPage(get(), PROJECTS);
    await page.getByRole("heading", { name: "No projects yet" }).waitFor();
    await page.getByRole("button", { name: "New project" }).first().click();
    const create = page.getByRole("dialog").getByRole("button", { name: "Create project" });
    expect(await create.isDisabled()).toBe(true);
    const name = page.getByRole("textbox", { name: "Project name" });
    await name.click();
    await expect.poll(() => name.evaluate((el) => el.contains(document.activeElement))).toBe(true);
    await page.keyboard.type("  Brand refresh ");
    await expect.poll(() => create.isDisabled()).toBe(false);
    await create.click();
    await page.getByRole("textbox", { name: "The project's name" }).waitFor();
    await expect.poll(() => sent("add_project")).toEqual([
      { project: { name: "Brand refresh", summary: null, description: null, status: "planned", priority: "none", leadId: null, startOn: null, targetOn: null } },
    ]);
  });

  it("stays open with what was typed when refused", async () => {
    serveProjects([]);
    get().backend.on("add_project", refuse("Projects are limited to 50."));
    const page = await openPage(get(), PROJECTS);
    await page.getByRole("button", { name: "New project" }).first().click();
    const name = page.getByRole("textbox", { name: "Project name" });
    await name.click();
    await expect.poll(() => name.evaluate((el) => el.contains(document.activeElement))).toBe(true);
    await page.keyboard.type("Brand refresh");
    await page.keyboard.press("Control+Enter");
    await page.getByRole("alert").filter({ hasText: "Projects are limited to 50." }).waitFor();
    expect(await name.innerText()).toBe("Brand refresh");
  });
});

describe("a project's page", () => {
  it("remembers its tab, lists its issues, and makes a new issue in it", async () => {
    const site = project("p-site", "New site", { issues: { done: 1, total: 2 } });
    const mine = issue(3, "Write the copy", { project: { id: "p-site", name: "New site", status: "planned" }, status: "in-progress" });
    serveProjects([site], [mine, issue(4, "Elsewhere")]);
    get().backend.on("add_issue", issue(5, "Pick fonts"));
    const page = await openPage(get(), PROJECTS);
    await row(page, "New site").click();
    await page.getByRole("complementary", { name: "The project's properties" }).getByText("1/2 · 50%").waitFor();
    await page.getByRole("navigation", { name: "The project's tabs" }).getByRole("button", { name: "Issues" }).click();
    await page.locator('[data-issue="3"]').waitFor();
    expect(await page.locator('[data-issue="4"]').count()).toBe(0);
    expect(await page.getByRole("navigation", { name: "Where you are" }).innerText()).toMatch(/New site\s*Issues$/);
    await expect.poll(() => sent("issues").at(-1)).toEqual({ filter: { statuses: [], priorities: [], assignee: null, label: null, parent: null, project: "p-site", search: null }, from: null });

    await page.getByRole("button", { name: "New issue in In Progress" }).click();
    const title = page.getByRole("textbox", { name: "Issue title" });
    await title.click();
    await expect.poll(() => title.evaluate((el) => el.contains(document.activeElement))).toBe(true);
    await page.keyboard.type("Pick fonts");
    await page.getByRole("button", { name: "Create issue" }).click();
    await expect.poll(() => sent("add_issue").map((a) => a.issue as Record<string, unknown>)).toEqual([expect.objectContaining({ status: "in-progress", projectId: "p-site" })]);

    await page.reload();
    await row(page, "New site").click();
    await page.locator('[data-issue="3"]').waitFor();
    expect(await page.evaluate(() => localStorage.getItem("remembered:project-tab"))).toBe('"issues"');
  });

  it("goes back when deleted, and its issues read as belonging to no project", async () => {
    // The back end drops the project and clears it from its issues; the page only asks for the removal.
    let projects = [project("p-site", "New site", { issues: { done: 0, total: 1 } })];
    let issues = [issue(3, "Write the copy", { project: { id: "p-site", name: "New site", status: "planned" } })];
    serveProjects(projects);
    get()
      .backend.on("projects", () => ({ projects, next: null }))
      .on("project", (args) => projects.find((p) => p.id === args.id) ?? refuse("No such project.", 404))
      .on("issues", () => ({ issues, next: null }))
      .on("issue", (args) => issues.find((i) => i.id === args.key) ?? refuse("No such issue.", 404))
      .on("issue_comments", { comments: [], next: null })
      .on("issue_pulls", { pulls: [], problem: null })
      .on("ideas", { ideas: [], next: null })
      .on("remove_project", () => {
        projects = [];
        issues = issues.map((i) => ({ ...i, project: null }));
        return true;
      });
    const page = await openPage(get(), PROJECTS);
    await row(page, "New site").click();
    await page.getByRole("textbox", { name: "The project's name" }).waitFor();
    await page.getByRole("button", { name: "Delete this project" }).click();
    await expect.poll(() => sent("remove_project")).toEqual([{ id: "p-site" }]);
    await notify(page, ["projects", "issues"]);
    await page.getByRole("heading", { name: "No projects yet" }).waitFor();

    await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "issue", id: "i-3", page: "all" } })));
    const properties = page.getByRole("complementary", { name: "The issue's properties" });
    await expect.poll(() => properties.getByRole("button", { name: "Project" }).innerText()).toBe("Add project");
    await expect.poll(() => sent("update_issue")).toEqual([]);
  });
});
