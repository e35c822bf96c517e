// Runs and Schedules against the scripted back end: the run control and its undoing, the chosen
// run's report and checks, usage and coverage, and schedules leaving their view when acted on.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { BudgetCoverage, RunDetails, ScheduleCard } from "../src/ipc/generated";
import type { Status } from "../src/api/status";
import { hoverTooltip, notify, openPage, serveWorking, sharedHarness } from "./browser";
import { refuse, type FakeBackend } from "./fake-backend";
import { activity, commentSchedule } from "./activities.fixtures";
import { lead, queueStatus } from "./queue.fixtures";
import { check, coverage, details, run, START, usage } from "./runs.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

function at(page: "runs" | "schedules", view: "queue" | "published" | "failed" = "queue"): Record<string, string> {
  return {
    "remembered:screen": JSON.stringify("leads"),
    "remembered:pages": JSON.stringify({ leads: page, content: "ideas", work: "mine", settings: "account" }),
    "remembered:views": JSON.stringify({ activities: "review", schedules: view }),
  };
}

const argsOf = (backend: FakeBackend, command: string) => backend.calls.filter((c) => c.command === command).map((c) => c.args);

function serveRuns(backend: FakeBackend, answer: { status?: Status; details?: RunDetails | ReturnType<typeof refuse> } = {}) {
  serveWorking(backend, answer.status ?? queueStatus());
  backend
    .on("runs", { runs: [run("r1"), run("r2", { status: "failed", trigger: "manual", startedAt: START - 86_400_000, finishedAt: START - 86_400_000 + 360_000 })], next: null })
    .on("run_details", ({ runId }) => (runId === "r1" ? (answer.details ?? details("r1")) : details(runId)))
    .on("leads", [lead("l1", "Ann Lee"), lead("l2", null)])
    .on("usage", usage())
    .on("coverage", coverage());
}

const report = (page: Page) => page.locator("[data-run-report]");
const chosen = (page: Page) => page.getByRole("article", { name: "The chosen run" });

function hint(page: Page, name: string): Promise<string> {
  return hoverTooltip(page, page.getByRole("button", { name, exact: true }));
}

describe("the chosen run", () => {
  it.each([
    {
      name: "a tier of which 446 of 1,000 were checked shows 45%",
      details: details("r1", { planned: 1003, checked: 449, notReached: 554, tiers: [{ tier: "fresh", planned: 3, checked: 3 }, { tier: "active", planned: 1000, checked: 446 }] }),
      lines: ["Checked 449 of 1,003 leads; its budget ran out before the other 554.", "Nothing new · 9 found · $0.42"],
      shares: ["100%", "45%"],
    },
    {
      name: "nothing planned reads only what it checked and draws no bars",
      details: details("r1", { planned: null, checked: 12, notReached: null }),
      lines: ["Checked 12 leads.", "Nothing new · 9 found · $0.42"],
      shares: [],
    },
    {
      name: "news names its leads, a removed one as such",
      details: details("r1", { added: 3, news: [{ leadId: "l2", added: 2 }, { leadId: "gone", added: 1 }] }),
      lines: ["Checked all 40 leads.", "3 new from 2 leads · 9 found · $0.42"],
      shares: [],
      news: ["l2\n+2", "Removed lead\n+1"],
    },
  ])("$name", async ({ details: answer, lines, shares, news }) => {
    const { backend } = get();
    serveRuns(backend, { details: answer });
    const page = await openPage(get(), at("runs"));
    await report(page).waitFor();
    await expect.poll(() => argsOf(backend, "runs")).toEqual([{ from: null }]);
    await expect.poll(() => argsOf(backend, "run_details")).toEqual([{ runId: "r1" }]);
    expect(await report(page).locator("p").allInnerTexts()).toEqual(lines);
    expect(await chosen(page).locator("[data-tier] [data-share]").allInnerTexts()).toEqual(shares);
    expect(await chosen(page).getByRole("region", { name: "How far the budget went" }).count()).toBe(shares.length > 0 ? 1 : 0);
    if (news) await expect.poll(() => chosen(page).getByRole("region", { name: "New from" }).locator("li").allInnerTexts()).toEqual(news);
  });

  it("lists the run's checks on demand with failures in their words, and j moves to the next run", async () => {
    const { backend } = get();
    serveRuns(backend, { details: details("r1", { failed: 1 }, 2) });
    backend.on("run_checks", {
      scrapes: [check("c1", { leadId: "l1" }), check("c2", { leadId: "gone", status: "failed", error: "Apify timed out.", found: null, added: null })],
      next: null,
    });
    const page = await openPage(get(), at("runs"));
    await expect.poll(() => chosen(page).locator("p.text-error").innerText()).toBe("1 lead could not be checked: see why in the checks below.");
    await page.getByRole("button", { name: "Show all 2 checks" }).click();
    const rows = page.getByRole("table", { name: "The run's checks" }).locator("tbody tr");
    await expect.poll(() => rows.allInnerTexts()).toEqual(["Ann Lee\tPosts\t3 found, 1 new", "Removed lead\tPosts\tApify timed out."]);
    await expect.poll(() => argsOf(backend, "run_checks")).toEqual([{ runId: "r1", from: null }]);

    await page.getByRole("heading", { name: "Runs", exact: true, level: 2 }).click();
    await page.keyboard.press("j");
    await page.locator("[role=option][data-id=r2][aria-selected=true]").waitFor();
    await expect.poll(() => argsOf(backend, "run_details")).toContainEqual({ runId: "r2" });
    expect(await chosen(page).locator("header").innerText()).toContain("Manual · 40 leads · 6 min");
  });

  it("shows its failure in the detail while the list stays", async () => {
    const { backend } = get();
    serveRuns(backend, { details: refuse("The server is down.") });
    const page = await openPage(get(), at("runs"));
    await chosen(page).getByText("Could not load this run.").waitFor();
    expect(await page.getByRole("listbox", { name: "Runs" }).getByRole("option").count()).toBe(2);
  });
});

describe("the run control", () => {
  it.each([
    { name: "automatic runs off", status: queueStatus({ autoRun: false, nextRunAt: START }), hint: "Automatic runs are off: turn them on in Settings. Billed to your Apify account." },
    { name: "no next run known", status: queueStatus({ nextRunAt: null }), hint: "Billed to your Apify account." },
  ])("Run now with $name", async ({ status, hint: expected }) => {
    serveRuns(get().backend, { status });
    const page = await openPage(get(), at("runs"));
    expect(await hint(page, "Run now")).toBe(`Run now\n${expected}`);
  });

  it("starts a run and shows it starting until the status names it, going at once when refused", async () => {
    const { backend } = get();
    let status = queueStatus();
    serveRuns(backend);
    backend.on("status", () => status);
    backend.on("run_now", refuse("Apify is not connected."));
    const page = await openPage(get(), at("runs"));
    await page.getByRole("button", { name: "Run now" }).click();
    await page.locator("[data-toast=error]").getByText("Apify is not connected.").waitFor();
    await page.getByRole("button", { name: "Run now" }).waitFor();
    expect(await page.getByText("Starting run").count()).toBe(0);

    let release: () => void = () => {};
    backend.on("run_now", () => new Promise((resolve) => (release = () => resolve(null))));
    await page.getByRole("button", { name: "Run now" }).click();
    await page.getByRole("status").getByText("Starting run").waitFor();
    status = queueStatus({ running: run("r9", { status: "running", startedAt: Date.now(), heardAt: Date.now(), finishedAt: null }) });
    release();
    await notify(page, ["runs"]);
    await page.locator("[data-run-pill=pulsing]").getByText(/^Running since /).waitFor();
    await expect.poll(() => argsOf(backend, "run_now")).toEqual([{}, {}]);
  });

  it.each([
    { name: "heard from a minute ago", heard: 60_000, pill: "pulsing", text: /^Running since / },
    { name: "not heard from for three minutes", heard: 180_000, pill: "silent", text: /^Not heard from since / },
  ])("a run $name", async ({ heard, pill, text }) => {
    const running = run("r9", { status: "running", startedAt: Date.now() - 600_000, heardAt: Date.now() - heard, finishedAt: null });
    serveRuns(get().backend, { status: queueStatus({ running }) });
    const page = await openPage(get(), at("runs"));
    expect(await page.locator(`[data-run-pill=${pill}]`).innerText()).toMatch(text);
  });

  it("hides the run at once on End run and brings it back when ending fails", async () => {
    const { backend } = get();
    const running = run("r9", { status: "running", startedAt: Date.now(), heardAt: Date.now(), finishedAt: null });
    serveRuns(backend, { status: queueStatus({ running }) });
    let release: () => void = () => {};
    backend.on("end_run", () => new Promise((resolve) => (release = () => resolve(refuse("Only its member or an admin can end it.")))));
    const page = await openPage(get(), at("runs"));
    await page.locator("[data-run-pill=pulsing]").waitFor();
    await page.getByRole("button", { name: "End run" }).click();
    await page.getByRole("button", { name: "Run now" }).waitFor();
    expect(await page.locator("[data-run-pill]").count()).toBe(0);
    release();
    await page.locator("[data-toast=error]").getByText("Only its member or an admin can end it.").waitFor();
    await page.locator("[data-run-pill=pulsing]").waitFor();
    await expect.poll(() => argsOf(backend, "end_run")).toEqual([{ runId: "r9" }]);
  });
});

describe("usage and coverage", () => {
  // What a budget buys, tier by tier: all the fresh leads and 446 of the 1,000 active ones.
  const COSTS: BudgetCoverage["costs"] = [
    { tier: "fresh", leads: 3, checkUsd: 0.01, cumulativeUsd: 0.03, covered: 3, coveredPercent: 100 },
    { tier: "active", leads: 1000, checkUsd: 0.011, cumulativeUsd: 11.03, covered: 446, coveredPercent: 44 },
    { tier: "quiet", leads: 0, checkUsd: 0, cumulativeUsd: 11.03, covered: 0, coveredPercent: null },
    { tier: "dormant", leads: 20, checkUsd: 0.02, cumulativeUsd: 11.43, covered: 0, coveredPercent: 0 },
  ];

  it("opens at its top with the usage chart in view, the first run chosen beside it", async () => {
    const { backend } = get();
    serveRuns(backend);
    const tiers = [{ tier: "fresh" as const, planned: 3, checked: 3 }, { tier: "active" as const, planned: 1000, checked: 446 }];
    backend
      .on("usage", usage({ runs: [{ runId: "r1", startedAt: START, spentUsd: 1.5 }, { runId: "r2", startedAt: START - 86_400_000, spentUsd: 2.25 }] }))
      .on(
        "coverage",
        coverage({
          runs: [{ runId: "r2", startedAt: START - 86_400_000, tiers }, { runId: "r1", startedAt: START, tiers }],
          costs: COSTS,
        }),
      );
    const page = await openPage(get(), at("runs"));
    await report(page).waitFor();
    await page.getByRole("figure", { name: "Dollars each run spent on Apify checking leads, against the budget per run" }).waitFor();
    await page.getByRole("figure", { name: "Each tier's share of leads checked in each run" }).waitFor();
    await page.locator('[role="option"][data-id="r1"][aria-selected="true"]').waitFor();
    // The list's column is taller than the window: a scroll to the chosen row would have moved it by now.
    const column = page.getByRole("listbox", { name: "Runs" }).locator("xpath=..");
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    expect(await column.evaluate((el) => el.scrollHeight > el.clientHeight)).toBe(true);
    expect(await column.evaluate((el) => el.scrollTop)).toBe(0);

    // A run the member chooses is still brought into view.
    await page.keyboard.press("j");
    await page.locator('[role="option"][data-id="r2"][aria-selected="true"]').waitFor();
    await expect.poll(() => column.evaluate((el) => el.scrollTop)).toBeGreaterThan(0);
  });

  it("reads 30 days, words each usage and keeps the choice after a reload", async () => {
    const { backend } = get();
    serveRuns(backend);
    backend.on(
      "usage",
      usage({
        runs: [{ runId: "r1", startedAt: START, spentUsd: 1.5 }, { runId: "r2", startedAt: START + 3_600_000, spentUsd: 2.25 }],
        research: [{ date: "2026-03-03", researches: 1, returned: 40, costUsd: 0.2 }],
      }),
    );
    const page = await openPage(get(), at("runs"));
    const figure = page.locator("[data-usage-figure]");
    await expect.poll(() => figure.innerText()).toBe("$3.75 spent over 2 runs · $5.00 a run");
    await expect.poll(() => argsOf(backend, "usage")).toEqual([{ days: 30 }]);
    await expect.poll(() => argsOf(backend, "coverage")).toEqual([{ days: 30 }]);
    await page.getByRole("figure", { name: "Dollars each run spent on Apify checking leads, against the budget per run" }).waitFor();

    const cases = [
      { choice: "Research", text: "1 research · 40 items · $0.20 charged, outside the run budget" },
      { choice: "Lookups", text: "No lookups yet. Each company followed is looked up on LinkedIn once, about $0.004." },
    ];
    for (const { choice, text } of cases) {
      await page.getByRole("group", { name: "What to show" }).getByRole("button", { name: choice }).click();
      await page.getByRole("region", { name: "Apify usage" }).getByText(text).waitFor();
    }
    await page.reload();
    await page.getByRole("region", { name: "Apify usage" }).getByText(cases[1].text).waitFor();
    expect(await page.getByRole("button", { name: "Lookups" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("words the latest run and what a budget buys, tier by tier", async () => {
    const { backend } = get();
    serveRuns(backend);
    const tiers = (checked: number) => [{ tier: "fresh" as const, planned: 3, checked: 3 }, { tier: "active" as const, planned: 1000, checked }];
    backend.on(
      "coverage",
      coverage({
        runs: [{ runId: "r0", startedAt: START - 86_400_000, tiers: tiers(300) }, { runId: "r1", startedAt: START, tiers: tiers(446) }],
        costs: COSTS,
      }),
    );
    const page = await openPage(get(), at("runs"));
    const block = page.getByRole("region", { name: "Budget coverage" });
    await expect.poll(() => block.locator("[data-latest-run]").innerText()).toMatch(/^The latest run, .+, checked all 3 fresh and 446 of the 1,000 active \(45%\) leads\.$/);
    expect(await block.locator("[data-cost-name]").allInnerTexts()).toEqual(["Fresh", "Fresh and active", "Fresh, active and quiet", "Every lead"]);
    expect(await block.locator("[data-cost-share]").allInnerTexts()).toEqual(["Fresh 100%", "Active 44% (446 of 1,000)", "no quiet leads", "Dormant 0% (0 of 20)"]);
    await block.getByRole("figure", { name: "Each tier's share of leads checked in each run" }).waitFor();
  });

  it.each([
    { name: "no run", answer: coverage(), text: "The next run shows here how far its budget went, tier by tier." },
    { name: "a run with nothing to check", answer: coverage({ runs: [{ runId: "r1", startedAt: START, tiers: [{ tier: "fresh", planned: 0, checked: 0 }] }] }), text: /had no leads to check\.$/ },
  ])("coverage with $name", async ({ answer, text }) => {
    serveRuns(get().backend);
    get().backend.on("coverage", answer);
    const page = await openPage(get(), at("runs"));
    await page.getByRole("region", { name: "Budget coverage" }).getByText(text).waitFor();
    expect(await page.getByRole("figure", { name: "Each tier's share of leads checked in each run" }).count()).toBe(0);
  });
});

describe("schedules", () => {
  const failedCard = (id: string): ScheduleCard => ({
    schedule: commentSchedule(id, { status: "failed", error: "Zezarir refused it." }),
    activity: { ...activity(`a-${id}`), leadStage: "connected" },
  });

  it("takes a retried schedule out of Failed at once and shows it in Queue after the re-read", async () => {
    const { backend } = get();
    serveWorking(backend, queueStatus({ failed: 2, queued: 0 }));
    let failed = [failedCard("s1"), failedCard("s2")];
    let queued: ScheduleCard[] = [];
    let release: () => void = () => {};
    backend
      .on("schedules", ({ statuses }) => ({ schedules: statuses.includes("failed") ? failed : statuses.includes("scheduled") ? queued : [], next: null }))
      .on("retry_schedule", ({ id }) => new Promise((resolve) => (release = () => {
        const card = failed.find((c) => c.schedule.id === id) as ScheduleCard;
        failed = failed.filter((c) => c !== card);
        queued = [{ ...card, schedule: { ...card.schedule, status: "scheduled" } }];
        resolve(null);
      })));
    const page = await openPage(get(), at("schedules", "failed"));
    const list = page.getByRole("listbox", { name: "Schedules" });
    await expect.poll(() => list.getByRole("option").count()).toBe(2);
    expect(await page.getByRole("navigation", { name: "Views" }).innerText()).toMatch(/Queue\s+Published\s+Failed\s+2/);
    await expect.poll(() => argsOf(backend, "schedules")).toEqual([{ statuses: ["failed"], from: null }]);
    expect(await list.locator("[data-id=s1]").getByRole("img", { name: "Stage: Connected" }).count()).toBe(1);

    await page.getByRole("region", { name: "Scheduled" }).getByRole("button", { name: "Retry" }).click();
    await expect.poll(() => list.getByRole("option").count()).toBe(1);
    release();
    await expect.poll(() => argsOf(backend, "retry_schedule")).toEqual([{ id: "s1" }]);
    await page.getByRole("navigation", { name: "Views" }).getByRole("button", { name: /^Queue/ }).click();
    await page.getByRole("listbox", { name: "Schedules" }).locator("[data-id=s1]").waitFor();
    await expect.poll(() => argsOf(backend, "schedules")).toContainEqual({ statuses: ["scheduled", "sending"], from: null });
  });

  it("brings a schedule back when Cancel is refused", async () => {
    const { backend } = get();
    serveWorking(backend, queueStatus());
    backend
      .on("schedules", { schedules: [{ schedule: commentSchedule("s1"), activity: null }], next: null })
      .on("cancel_schedule", refuse("It is being sent now."));
    const page = await openPage(get(), at("schedules"));
    const list = page.getByRole("listbox", { name: "Schedules" });
    await expect.poll(() => list.locator("[data-id=s1]").innerText()).toContain("The post is gone.");
    await page.getByRole("region", { name: "Scheduled" }).getByRole("button", { name: "Cancel" }).click();
    await page.locator("[data-toast=error]").getByText("It is being sent now.").waitFor();
    await list.locator("[data-id=s1]").waitFor();
  });

  it.each([
    { view: "queue" as const, title: "Nothing in the queue" },
    { view: "published" as const, title: "Nothing published yet" },
    { view: "failed" as const, title: "Nothing failed" },
  ])("an empty $view reads $title", async ({ view, title }) => {
    serveWorking(get().backend, queueStatus());
    get().backend.on("schedules", { schedules: [], next: null });
    const page = await openPage(get(), at("schedules", view));
    await page.getByText(title, { exact: true }).waitFor();
  });
});
