import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { sampleStatus, signedIn } from "./fixtures";
import { memberVisits, orgMembers } from "./org.fixtures";
import type { Status } from "../src/api/status";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const argsOf = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);

async function settingsPage(page: "collection" | "linkedin", status: Status, role: "admin" | "member" = "admin", serve = () => {}): Promise<Page> {
  const account = signedIn();
  serveWorking(get().backend, status);
  get().backend.on("account", { ...account, orgs: account.orgs.map((o) => ({ ...o, role })) });
  serve();
  const opened = await openPage(get(), { "remembered:screen": '"settings"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "mine", settings: page }) });
  await opened.getByRole("heading", { name: page === "collection" ? "Collection" : "LinkedIn health", level: 1 }).waitFor();
  return opened;
}

describe("the Collection page", () => {
  it("reads the budget's estimates and saves only a new amount within bounds", async () => {
    get().backend.on("set_run_budget", null);
    const page = await settingsPage("collection", { ...sampleStatus(), runBudgetCents: 100, schedule: ["08:00", "13:00"] });
    await page.getByText("Up to 952 leads with nothing new a run · at most $60.00 a month (2 runs a day)").waitFor();
    await page.getByText("Collects your leads' activity at 08:00 and 13:00 every day.", { exact: false }).waitFor();
    const budget = page.getByLabel("Budget per run");
    const save = page.getByRole("region", { name: "Apify" }).getByRole("button", { name: "Save" }).last();
    expect(await budget.inputValue()).toBe("1.00");
    await budget.fill("1");
    expect(await save.isEnabled()).toBe(false);
    await budget.fill("60");
    await save.click();
    await budget.fill("0.5");
    await save.click();
    await expect.poll(() => argsOf("set_run_budget")).toEqual([{ cents: 50 }]);
  });

  it("saves a token as typed, keeps the form on a refusal, and shows only the hint once saved", async () => {
    let hint: string | null = null;
    const status = () => ({ ...sampleStatus(), apifyTokenHint: hint });
    const page = await settingsPage("collection", status());
    get().backend.on("status", () => status());
    get().backend.on("set_apify_token", (args) => (args.token.includes(" ") ? refuse("An Apify token has no spaces.") : ((hint = "…9aZq"), null)));
    const field = page.getByLabel("Apify API token");
    await field.fill("apify api");
    await page.getByRole("region", { name: "Apify" }).getByRole("button", { name: "Save" }).first().click();
    await page.getByText("An Apify token has no spaces.").waitFor();
    expect(await field.inputValue()).toBe("apify api");
    await field.fill("apify_api_9aZq");
    await page.getByRole("region", { name: "Apify" }).getByRole("button", { name: "Save" }).first().click();
    await page.getByText("…9aZq").waitFor();
    expect(await field.count()).toBe(0);
    await expect.poll(() => argsOf("set_apify_token")).toEqual([{ token: "apify api" }, { token: "apify_api_9aZq" }]);
    await page.getByRole("button", { name: "Edit" }).click();
    await page.getByRole("button", { name: "Cancel" }).click();
    await page.getByText("…9aZq").waitFor();
  });

  it("writes the switches and posts per lead, each once", async () => {
    get().backend.on("set_auto_run", null).on("set_posts_per_lead", null).on("set_collect_comments", null);
    const page = await settingsPage("collection", sampleStatus());
    await page.getByRole("switch", { name: "Run at the scheduled times" }).click();
    await page.getByRole("switch", { name: "Collect comments" }).click();
    const posts = page.getByLabel("Posts per lead");
    await posts.fill("31");
    await page.getByRole("region", { name: "Runs" }).getByRole("button", { name: "Save" }).click();
    await posts.fill("7");
    await page.getByRole("region", { name: "Runs" }).getByRole("button", { name: "Save" }).click();
    await expect.poll(() => argsOf("set_posts_per_lead")).toEqual([{ posts: 7 }]);
    await expect.poll(() => argsOf("set_auto_run")).toEqual([{ enabled: false }]);
    await expect.poll(() => argsOf("set_collect_comments")).toEqual([{ enabled: false }]);
  });
});

describe("the LinkedIn health page", () => {
  it("shows the counts against their limits, a period without a limit alone, and admins' member rows", async () => {
    const page = await settingsPage("linkedin", { ...sampleStatus(), visits: memberVisits() }, "admin", () =>
      get()
        .backend.on("org_members", orgMembers())
        .on("count_member_visits", (args) => (args.memberId === "u-grace" ? refuse("Grace's counts are out of reach.") : memberVisits()))
        .on("set_linkedin_plan", null),
    );
    expect(await page.getByRole("button", { name: "LinkedIn plan" }).textContent()).toBe("Not set");
    for (const [tile, figure] of [
      ["Today", "42 / 80"],
      ["This week", "220 / 400"],
      ["This month", "900"],
    ]) {
      await page.getByRole("group", { name: tile }).getByText(figure, { exact: true }).waitFor();
      await page.getByRole("img", { name: `${figure} profiles ${tile.toLowerCase()}` }).waitFor();
    }
    expect(await page.getByRole("group", { name: "This month" }).locator("[data-share]").count()).toBe(0);
    expect(await page.getByRole("group", { name: "Today" }).locator("[data-share]").count()).toBe(2);
    await page.getByRole("figure", { name: "Profiles viewed each day, the last 30 days" }).getByText("Daily limit").waitFor();
    const members = page.getByRole("region", { name: "Members" });
    await members.getByText("Plan not set").waitFor();
    await members.getByText("42 / 80 today · 220 / 400 week").waitFor();
    await members.getByText("Couldn't load their counts").waitFor();
    await page.getByRole("button", { name: "LinkedIn plan" }).click();
    await page.getByRole("menuitemradio", { name: "Sales Navigator" }).click();
    await expect.poll(() => argsOf("set_linkedin_plan")).toEqual([{ plan: "sales-navigator" }]);
  });

  it("shows a member no Members section, and a failure when the counts are missing", async () => {
    const page = await settingsPage("linkedin", { ...sampleStatus(), visits: null }, "member");
    await page.getByText("Could not load your profile views.").waitFor();
    expect(await page.getByRole("region", { name: "Members" }).count()).toBe(0);
  });
});
