import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Analytics } from "../src/ipc/generated";
import { notify, openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { day, moved, sampleAnalytics, week } from "./analytics.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const ANALYTICS = { "remembered:screen": '"leads"', "remembered:pages": JSON.stringify({ leads: "analytics", content: "ideas", work: "mine", settings: "account" }) };

async function openAnalytics(answer: Analytics | ReturnType<typeof refuse>): Promise<Page> {
  serveWorking(get().backend);
  get().backend.on("analytics", answer);
  return openPage(get(), ANALYTICS);
}

const block = (page: Page, title: string) => page.getByRole("region", { name: title, exact: true });
const help = (page: Page, title: string) => block(page, title).locator("p").first().textContent();
const tile = (page: Page, title: string, label: string) => block(page, title).locator(`[data-tile="${label}"]`).innerText();

describe("the analytics page", () => {
  it("reads the last 30 days and words, counts and draws each block in order", async () => {
    const page = await openAnalytics(sampleAnalytics());
    await block(page, "Leads by tier").waitFor();
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "analytics").map((c) => c.args)).toEqual([{ days: 30 }]);
    expect(await page.getByRole("heading", { level: 2 }).allTextContents()).toEqual([
      "Leads by tier", "Leads who responded", "From your list to a response", "List growth", "Where your leads moved", "Today", "Last 30 days",
    ]);

    expect(await help(page, "Leads by tier")).toBe("Of the 1,500 leads on your list, 150 posted in the last 14 days. 1,200 haven't been checked yet.");
    const tiers = page.getByRole("figure", { name: "Leads by tier: 150 of 1,500 active" });
    expect(await tiers.locator("[data-ring-figure]").textContent()).toBe("10%");
    expect(await tiers.getByRole("listitem").first().innerText()).toMatch(/^Fresh\s+1,200 leads\s+80%\s+Never checked: asked for their latest post$/);
    expect(await tiers.locator(".recharts-pie-sector").count()).toBe(4);

    expect(await help(page, "Leads who responded")).toBe("You commented on 30 leads in the last 30 days. 12 of them liked or replied to your comment.");
    expect(await page.getByRole("figure", { name: "Leads who responded: 12 of 30" }).locator("[data-ring-figure]").textContent()).toBe("40%");

    const funnel = page.getByRole("figure", { name: "Your leads from your list to a response" });
    await expect.poll(() => funnel.locator("[data-flow-node]").allTextContents()).toEqual([
      "On your list1,500 leads", "Had an activity600 leads", "No activity900 leads", "Engaged40 leads", "Not engaged560 leads", "Responded9 leads", "No response31 leads",
    ]);

    expect(await tile(page, "List growth", "On your list")).toBe("On your list\n1,500\ntoday");
    expect(await tile(page, "List growth", "Added this week")).toBe("Added this week\n7\nsince Sunday");
    expect(await tile(page, "List growth", "Added a week, on average")).toBe("Added a week, on average\n36\nover 2 full weeks");
    await page.getByRole("figure", { name: "Leads added and removed each week" }).waitFor();

    expect(await help(page, "Where your leads moved")).toBe("8 of your 20 leads changed stage in the last 30 days; 12 stayed.");
    const stages = page.getByRole("figure", { name: "Your leads' stages when the days began and now" });
    await expect.poll(() => stages.locator("[data-flow-node]").allTextContents()).toEqual(["No stage yet5 leads", "New3 leads", "New5 leads", "Warm3 leads"]);

    expect(await tile(page, "Today", "Commented")).toBe("Commented\n2\n25% of them");
    expect(await tile(page, "Last 30 days", "Collected")).toBe("Collected\n32");
    expect(await tile(page, "Last 30 days", "Skipped")).toBe("Skipped\n3\n17% of them");
    await page.getByRole("figure", { name: "Activities collected a day over the last 30 days, against those commented on and skipped" }).waitFor();

    await block(page, "List growth").getByRole("button", { name: "How it's counted" }).hover();
    await expect.poll(() => page.getByRole("tooltip").innerText()).toContain("This week is left out because it isn't over yet.");
  });

  it("re-reads on a change of its topics and shows the empty, partial and still figures", async () => {
    const page = await openAnalytics(sampleAnalytics());
    await block(page, "Leads by tier").waitFor();
    const cases: { name: string; answer: Analytics; expect: () => Promise<void> }[] = [
      {
        name: "no lead: the tier ring is one neutral ring with – in the middle",
        answer: { ...sampleAnalytics(), tiers: { fresh: 0, active: 0, quiet: 0, dormant: 0 } },
        expect: async () => {
          await expect.poll(() => help(page, "Leads by tier")).toBe("You have no leads on your list yet.");
          const ring = page.getByRole("figure", { name: "Leads by tier: 0 of 0 active" });
          expect(await ring.locator("[data-ring]").getAttribute("data-ring")).toBe("neutral");
          expect(await ring.locator(".recharts-pie-sector").count()).toBe(1);
          expect(await ring.locator("[data-ring-figure]").textContent()).toBe("–");
          expect(await ring.getByRole("listitem").allInnerTexts()).toEqual(expect.arrayContaining([expect.stringMatching(/^Active\s+0 leads\s+–/)]));
        },
      },
      {
        name: "a tier without leads: listed, but no slice of its own",
        answer: { ...sampleAnalytics(), tiers: { fresh: 0, active: 3, quiet: 1, dormant: 0 } },
        expect: async () => {
          const ring = page.getByRole("figure", { name: "Leads by tier: 3 of 4 active" });
          await expect.poll(() => ring.locator("[data-ring-figure]").textContent()).toBe("75%");
          expect(await ring.locator(".recharts-pie-sector").count()).toBe(2);
          expect(await ring.getByRole("listitem").count()).toBe(4);
          expect(await help(page, "Leads by tier")).toBe("Of the 4 leads on your list, 3 posted in the last 14 days.");
        },
      },
      {
        name: "one full week: its additions over one full week",
        answer: { ...sampleAnalytics(), leads: { ...sampleAnalytics().leads, weeks: [week("2026-02-22", 41), week("2026-03-01", 7)] } },
        expect: async () => {
          await expect.poll(() => tile(page, "List growth", "Added a week, on average")).toBe("Added a week, on average\n41\nover 1 full week");
        },
      },
      {
        name: "no full week: – after a full week",
        answer: { ...sampleAnalytics(), leads: { ...sampleAnalytics().leads, weeks: [week("2026-03-01", 7)] } },
        expect: async () => {
          await expect.poll(() => tile(page, "List growth", "Added a week, on average")).toBe("Added a week, on average\n–\nafter a full week");
        },
      },
      {
        name: "no comment in 30 days",
        answer: { ...sampleAnalytics(), leads: { ...sampleAnalytics().leads, comments: { commented: 0, responded: 0 } } },
        expect: async () => {
          await expect.poll(() => help(page, "Leads who responded")).toBe(
            "You haven't commented on any lead in the last 30 days, so no lead has had a comment to respond to yet.",
          );
          expect(await page.getByRole("figure", { name: "Leads who responded: 0 of 0" }).locator("[data-ring-figure]").textContent()).toBe("–");
        },
      },
      {
        name: "every lead stayed put: no flow",
        answer: { ...sampleAnalytics(), stageMoves: [moved("warm", "warm", 4), moved("cold", "cold", 3)] },
        expect: async () => {
          await expect.poll(() => help(page, "Where your leads moved")).toBe("None of your 7 leads changed stage in the last 30 days.");
          expect(await block(page, "Where your leads moved").getByRole("figure").count()).toBe(0);
        },
      },
      {
        name: "no day and an empty list: no Today, and no funnel",
        answer: { ...sampleAnalytics(), days: [], leads: { ...sampleAnalytics().leads, funnel: { listed: 0, active: 0, engaged: 0, responded: 0 } } },
        expect: async () => {
          await expect.poll(() => block(page, "Today").count()).toBe(0);
          await block(page, "From your list to a response").getByText("No leads on your list yet.").waitFor();
          expect(await tile(page, "Last 30 days", "Commented")).toBe("Commented\n0");
        },
      },
    ];
    for (const step of cases) {
      get().backend.on("analytics", step.answer);
      await notify(page, ["engagements"]);
      await step.expect().catch((failure: unknown) => {
        throw new Error(`${step.name}: ${String(failure)}`);
      });
    }
  });

  it("shows the failure in place of the page, and Try again reads it once more", async () => {
    const page = await openAnalytics(refuse("The server is not answering."));
    await page.getByText("Could not load the analytics.").waitFor();
    expect(await page.getByRole("heading", { level: 2 }).count()).toBe(0);
    get().backend.on("analytics", { ...sampleAnalytics(), days: [day("2026-03-02", { collected: 3 })] });
    await page.getByRole("button", { name: "Try again" }).click();
    await expect.poll(() => tile(page, "Today", "Collected")).toBe("Collected\n3");
    await expect.poll(() => get().backend.count("analytics")).toBe(2);
  });
});
