// Companies against the scripted back end: the list's filter, lines and empty lines, following,
// the company page, linking leads and the assignee picker.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Company } from "../src/ipc/generated";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { refuse, type FakeBackend } from "./fake-backend";
import { member, sampleUser } from "./fixtures";
import { lead, queueStatus } from "./queue.fixtures";
import { company } from "./runs.fixtures";
import { profile, stage } from "./leads.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

function at(assignee?: string): Record<string, string> {
  return {
    "remembered:screen": JSON.stringify("leads"),
    "remembered:pages": JSON.stringify({ leads: "companies", content: "ideas", work: "mine", settings: "account" }),
    ...(assignee ? { "remembered:companies-assignee": JSON.stringify(assignee) } : {}),
  };
}

const argsOf = (backend: FakeBackend, command: string) => backend.calls.filter((c) => c.command === command).map((c) => c.args);


function serveCompanies(backend: FakeBackend, list: (filter: { search: string | null; assignee: string | null }) => Company[]) {
  serveWorking(backend, queueStatus());
  backend
    .on("org_members", [member("u-zed", "Zed Ray"), member(sampleUser().id, sampleUser().name), member("u-bo", "Bo Ek")])
    .on("companies", ({ filter }) => {
      const found = list(filter);
      return { companies: found, total: found.length, next: null };
    })
    .on("subject_tags", [{ id: "t1", name: "Target", description: "", createdBy: "u-ada", createdAt: 1, updatedAt: 1 }])
    .on("company", ({ id }) => list({ search: null, assignee: null }).find((c) => c.id === id) ?? refuse("No such company."))
    .on("company_leads", { leads: [lead("l1", "Ann Lee")], total: 1, next: null });
}

const rows = (page: Page) => page.getByRole("list", { name: "Companies" }).locator("[data-company]");

describe("the company list", () => {
  it("words each row: a tagline, else the industries, else Looking up…", async () => {
    const { backend } = get();
    serveCompanies(backend, () => [
      company("acme", { name: "Acme", tagline: "Data tools", industries: ["Software"], leadCount: 1, employeeRange: "11-50", tagIds: ["t1"] }),
      company("beta", { name: "Beta", industries: ["Software", "Finance"], leadCount: 0 }),
      company("gamma-labs", { lookedUpAt: null }),
    ]);
    const page = await openPage(get(), at());
    await expect.poll(() => rows(page).locator("[data-company-line]").allInnerTexts()).toEqual(["Data tools", "Software, Finance", "Looking up…"]);
    expect(await rows(page).locator("bdi").first().innerText()).toBe("Acme");
    expect(await rows(page).nth(2).getByRole("button").first().innerText()).toBe("gamma-labs");
    expect(await rows(page).locator("[data-lead-count]").allInnerTexts()).toEqual(["1"]);
    await expect.poll(() => rows(page).first().innerText()).toContain("Target");
    await expect.poll(() => argsOf(backend, "companies")[0]).toEqual({ filter: { search: null, assignee: null }, from: null });
    await expect.poll(() => argsOf(backend, "subject_tags")).toContainEqual({ subject: "company" });
  });

  it.each([
    { name: "assigned to me, no match", assignee: "me", search: "", line: "No companies assigned to you.", filter: { search: null, assignee: "me" } },
    { name: "assigned to me with a search", assignee: "me", search: "ann", line: "No companies match “ann”.", filter: { search: "ann", assignee: "me" } },
    { name: "unassigned", assignee: "none", search: "", line: "No unassigned companies.", filter: { search: null, assignee: "none" } },
    { name: "a member", assignee: "u-bo", search: "", line: "No companies assigned to them.", filter: { search: null, assignee: "u-bo" } },
  ])("with $name the list says so", async ({ assignee, search, line, filter }) => {
    const { backend } = get();
    serveCompanies(backend, () => []);
    const page = await openPage(get(), at(assignee));
    if (search) {
      await page.getByText("No companies", { exact: false }).first().waitFor();
      await page.locator("body").press("Control+f");
      await page.getByRole("searchbox", { name: "Find in view" }).fill(` ${search} `);
    }
    await page.getByText(line, { exact: true }).waitFor();
    await expect.poll(() => argsOf(backend, "companies").at(-1)).toEqual({ filter, from: null });
  });

  it("shows the empty state with nothing followed, and keeps the assignee filter after a reload", async () => {
    const { backend } = get();
    serveCompanies(backend, () => []);
    const page = await openPage(get(), at());
    await page.getByText("No companies yet", { exact: true }).waitFor();
    await page.getByRole("button", { name: "Filter", exact: true }).click();
    const menu = page.getByRole("menu", { name: "Filters" });
    await menu.getByRole("menuitem", { name: "Assignee" }).click();
    await menu.getByRole("menuitemcheckbox", { name: /^Assigned to me/ }).click();
    await page.keyboard.press("Escape");
    await page.getByText("No companies assigned to you.", { exact: true }).waitFor();
    await page.reload();
    await page.getByText("No companies assigned to you.", { exact: true }).waitFor();
    expect(await page.getByRole("button", { name: "Remove the Assignee filter" }).count()).toBe(1);
  });

  it("assigns from the row at once and puts the assignee back when refused", async () => {
    const { backend } = get();
    serveCompanies(backend, () => [company("acme", { name: "Acme" })]);
    let release: () => void = () => {};
    backend.on("assign_company", () => new Promise((resolve) => (release = () => resolve(refuse("Only admins assign companies.")))));
    const page = await openPage(get(), at());
    const row = rows(page).first();
    await row.getByRole("button", { name: "Assignee" }).click();
    const menu = page.getByRole("menu", { name: "Assignee" });
    expect(await menu.getByRole("menuitemradio").allInnerTexts()).toEqual(["No assignee", sampleUser().name, "Bo Ek", "Zed Ray"].map((n) => expect.stringContaining(n)) as never);
    await menu.getByRole("menuitemradio", { name: "Bo Ek" }).click();
    await row.getByRole("img", { name: "Bo Ek" }).waitFor();
    release();
    await page.locator("[data-toast=error]").getByText("Only admins assign companies.").waitFor();
    await expect.poll(() => row.getByRole("img", { name: "Bo Ek" }).count()).toBe(0);
    await expect.poll(() => argsOf(backend, "assign_company")).toEqual([{ id: "acme", assigneeId: "u-bo" }]);
    expect(await page.getByRole("region", { name: "About the company" }).count()).toBe(0);
  });
});

describe("following a company", () => {
  it.each([
    { name: "a new one opens it", added: true, toast: null },
    { name: "one already followed opens it and says so", added: false, toast: "Already following Acme." },
  ])("$name", async ({ added, toast }) => {
    const { backend } = get();
    const acme = company("acme", { name: "Acme", lookedUpAt: added ? null : 1 });
    serveCompanies(backend, () => [acme]);
    backend.on("follow_company", { company: acme, added });
    const page = await openPage(get(), at());
    await rows(page).first().waitFor();
    await page.getByRole("button", { name: "Follow company" }).click();
    const dialog = page.getByRole("dialog", { name: "Follow company" });
    await dialog.getByRole("button", { name: "Follow company" }).click();
    await dialog.getByRole("alert").getByText("Paste a LinkedIn company page to follow.").waitFor();
    await dialog.getByRole("textbox", { name: "LinkedIn company page" }).fill("  linkedin.com/company/acme/people \n");
    expect(await dialog.getByRole("alert").count()).toBe(0);
    await dialog.getByRole("textbox", { name: "LinkedIn company page" }).press("Control+Enter");
    await page.getByRole("region", { name: "About the company" }).getByRole("heading", { name: "Acme" }).waitFor();
    expect(await page.getByRole("dialog").count()).toBe(0);
    await expect.poll(() => argsOf(backend, "follow_company")).toEqual([{ company: { page: "linkedin.com/company/acme/people", name: null, logoUrl: null } }]);
    if (toast) await page.locator("[data-toast=done]").getByText(toast).waitFor();
    else await page.getByText("Looking it up on LinkedIn…").waitFor();
  });

  it("keeps the dialog and its text when following fails", async () => {
    const { backend } = get();
    serveCompanies(backend, () => []);
    backend.on("follow_company", refuse("Not a LinkedIn company page: example.com"));
    const page = await openPage(get(), at());
    await page.getByRole("button", { name: "Follow company" }).first().click();
    const dialog = page.getByRole("dialog", { name: "Follow company" });
    await dialog.getByRole("textbox").fill("example.com");
    await dialog.getByRole("button", { name: "Follow company" }).click();
    await page.locator("[data-toast=error]").waitFor();
    expect(await dialog.getByRole("textbox").inputValue()).toBe("example.com");
  });
});

describe("the company page", () => {
  async function openAcme(backend: FakeBackend, over: Partial<Company> = {}) {
    serveCompanies(backend, () => [company("acme", { name: "Acme", website: "www.acme.com/", industries: ["Software"], employeeRange: "11-50", employeeCount: 42, followerCount: 12_300, foundedYear: 2011, ...over })]);
    const page = await openPage(get(), at());
    await rows(page).first().click();
    await page.getByRole("region", { name: "About the company" }).waitFor();
    return page;
  }

  it("shows the company, its leads and details, and its trail goes back to the list", async () => {
    const { backend } = get();
    backend.on("open_link", null);
    const page = await openAcme(backend);
    const about = page.getByRole("region", { name: "About the company" });
    await about.getByRole("button", { name: "acme.com" }).click();
    await expect.poll(() => argsOf(backend, "open_link")).toEqual([{ url: "https://www.acme.com/" }]);
    const leads = page.getByRole("region", { name: "Its leads" });
    await expect.poll(() => leads.locator("h2").innerText()).toMatch(/^Leads\s+1$/);
    await expect.poll(() => argsOf(backend, "company_leads")).toEqual([{ id: "acme", from: null }]);
    const facts = page.getByRole("complementary", { name: "The company's properties" });
    expect(await facts.locator("dl").last().innerText()).toBe("Industry\nSoftware\nSize\n11-50 · 42 on LinkedIn\nFounded\n2011\nFollowers\n12.3K");
    expect(await facts.innerText()).toContain("Looked up");
    await page.getByRole("navigation", { name: "Where you are" }).getByRole("button", { name: "Companies" }).click();
    await rows(page).first().waitFor();
  });

  it("opens a linked lead's page within the company's, its back step returning to the company", async () => {
    const { backend } = get();
    backend
      .on("lead_profile", ({ id }) => profile(lead(id, "Ann Lee")))
      .on("read_lead_stage", stage())
      .on("lead_activities", { activities: [], next: null })
      .on("lead_notes", [])
      .on("lead_companies", []);
    const page = await openAcme(backend);
    await page.getByRole("region", { name: "Its leads" }).locator("[data-lead=l1] button").first().click();
    await page.getByRole("heading", { name: "Ann Lee", level: 1 }).waitFor();
    await expect.poll(() => argsOf(backend, "lead_profile")).toEqual([{ id: "l1" }]);
    const trail = page.getByRole("navigation", { name: "Where you are" });
    expect(await trail.innerText()).toMatch(/Companies\s*Acme\s*Ann Lee$/);
    expect(await page.getByRole("button", { name: "Link leads" }).count()).toBe(0);
    await trail.getByRole("button", { name: "Acme" }).click();
    await page.getByRole("region", { name: "About the company" }).waitFor();
    await page.getByRole("button", { name: "Link leads" }).waitFor();
  });

  it("unlinks a lead at once and goes back to the list on delete even when it fails", async () => {
    const { backend } = get();
    backend.on("unlink_leads", 1).on("remove_company", refuse("The server is down."));
    const page = await openAcme(backend);
    const leads = page.getByRole("region", { name: "Its leads" });
    await leads.locator("[data-lead=l1]").hover();
    await leads.getByRole("button", { name: "Unlink Ann Lee" }).click();
    await expect.poll(() => argsOf(backend, "unlink_leads")).toEqual([{ id: "acme", leads: ["l1"] }]);
    await page.getByRole("button", { name: "Delete this company" }).click();
    await rows(page).first().waitFor();
    await page.locator("[data-toast=error]").getByText("The server is down.").waitFor();
    await expect.poll(() => argsOf(backend, "remove_company")).toEqual([{ id: "acme" }]);
  });

  it("links the profiles it can, reports how many and keeps the blocked one in the open dialog", async () => {
    const { backend } = get();
    backend
      .on("add_leads", { leads: [lead("l2", "Bo Ek"), lead("l3", "Cy Ng")], rejected: [], blocked: ["linkedin.com/in/blocked"] })
      .on("link_leads", 2);
    const page = await openAcme(backend);
    await page.getByRole("button", { name: "Link leads" }).click();
    const dialog = page.getByRole("dialog", { name: "Link leads" });
    await dialog.getByRole("button", { name: "Link leads" }).click();
    await expect.poll(() => argsOf(backend, "add_leads")).toEqual([]);
    const text = "linkedin.com/in/bo, linkedin.com/in/cy\nlinkedin.com/in/blocked";
    await dialog.getByRole("textbox", { name: "LinkedIn profiles" }).fill(text);
    await dialog.getByRole("button", { name: "Link leads" }).click();
    await page.locator("[data-toast=done]").getByText("Linked 2 leads.").waitFor();
    await dialog.getByRole("alert").getByText("Not linked, not a profile or on your blocklist: linkedin.com/in/blocked").waitFor();
    expect(await dialog.getByRole("textbox").inputValue()).toBe("");
    await expect.poll(() => argsOf(backend, "add_leads")).toEqual([{ text }]);
    await expect.poll(() => argsOf(backend, "link_leads")).toEqual([{ id: "acme", leads: ["l2", "l3"] }]);
    await dialog.getByRole("textbox").fill("x");
    expect(await dialog.getByRole("alert").count()).toBe(0);
  });
});
