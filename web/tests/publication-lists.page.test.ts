import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import type { Listed } from "../src/ipc/generated";
import { hoverTooltip, openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { channel, insights, listed, postMetrics, publication, stats } from "./lists.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

// A Wednesday afternoon; February 2026 starts on a Sunday.
const NOW = new Date(2026, 1, 11, 14, 0);
const at = (day: number, hours: number, minutes = 0) => new Date(2026, 1, day, hours, minutes).getTime();
const DAY = 86_400_000;

function storage(page: string, more: Record<string, unknown> = {}): Record<string, string> {
  const items: Record<string, string> = {
    "remembered:screen": '"content"',
    "remembered:pages": JSON.stringify({ leads: "leads", content: page, work: "mine", settings: "account" }),
  };
  for (const [k, v] of Object.entries(more)) items[`remembered:${k}`] = JSON.stringify(v);
  return items;
}

async function open(page: string, more: Record<string, unknown> = {}): Promise<Page> {
  return openPage(get(), storage(page, more), undefined, undefined, NOW);
}

const publicationCalls = () => get().backend.calls.filter((c) => c.command === "publications").map((c) => c.args);
const row = (page: Page, id: string) => page.locator(`[data-publication="${id}"]`);

const hoverText = async (page: Page, target: Locator) => (await hoverTooltip(page, target)).replace(/\s+/g, " ").trim();

describe("the drafts list", () => {
  it("lists rows with their faces, marks and times, pages on, and opens a draft in its place", async () => {
    serveWorking(get().backend);
    get().backend
      .on("channels", [channel("a", "Ada"), channel("b", "Northwind"), channel("c", "Grace")])
      .on("publications", ({ from }) =>
        from === null
          ? {
              publications: [
                listed("d-empty", "  \n", { channels: ["a", "gone", "c", "b", "e"] }),
                listed("d-plan", "Launch plan\n\nFirst the teaser.\nThen the post.", {
                  channels: ["a"],
                  ideaId: "i-1",
                  media: 2,
                  tags: [{ id: "t-1", name: "Hiring", createdAt: 1 }],
                }),
              ],
              next: "c-2",
            }
          : { publications: [listed("d-old", "An older one")], next: null },
      );
    const page = await open("drafts");
    await row(page, "d-old").waitFor();
    await expect.poll(() => publicationCalls()).toEqual([
      { status: "draft", span: null, from: null },
      { status: "draft", span: null, from: "c-2" },
    ]);

    const cases: [string, string, (r: Locator) => Promise<unknown>, unknown][] = [
      ["an empty draft's title", "d-empty", (r) => r.getByRole("button").first().innerText(), "Empty draft"],
      ["five channels as three faces", "d-empty", (r) => r.locator("[data-channel-faces] [role=img], [data-channel-faces] img").count(), 3],
      ["and the others counted", "d-empty", (r) => r.locator("[data-channel-faces]").innerText(), expect.stringContaining("+2")],
      ["an unknown channel by its initials", "d-empty", (r) => r.getByRole("img", { name: "gone" }).getAttribute("data-initials"), "G"],
      ["a title and its rest", "d-plan", (r) => r.getByRole("button").first().innerText(), "Launch plan\nFirst the teaser. Then the post."],
      ["an idea's mark", "d-plan", (r) => r.getByRole("img", { name: "From an idea" }).count(), 1],
      ["its files", "d-plan", (r) => r.getByLabel("2 files").innerText(), "2"],
      ["its tags", "d-plan", (r) => r.getByText("Hiring").count(), 1],
      ["a draft's time as its last change", "d-plan", (r) => r.locator("[data-row-time]").innerText(), "Feb 9"],
    ];
    for (const [name, id, read, want] of cases) expect(await read(row(page, id)), name).toEqual(want);
    expect(await hoverText(page, row(page, "d-plan").locator("[data-row-time]"))).toBe("Last changed Feb 9, 2026, 4:20 PM");

    await row(page, "d-plan").getByRole("button").first().click();
    await page.locator('[data-view="drafts"]').waitFor({ state: "detached" });
  });

  it("opens a new draft from its top bar", async () => {
    serveWorking(get().backend);
    get().backend.on("channels", []).on("publications", { publications: [listed("d-1", "One")], next: null });
    const page = await open("drafts");
    await row(page, "d-1").waitFor();
    await page.getByRole("button", { name: "New draft" }).click();
    await page.locator('[data-view="drafts"]').waitFor({ state: "detached" });
  });
});

describe("every list's loading, failure and empty states", () => {
  type Case = [string, "publications" | "content_insights" | "channels", string, string, string];
  const cases: Case[] = [
    ["drafts", "publications", "Loading your drafts", "Could not load your drafts.", "No drafts yet"],
    ["scheduled", "publications", "Loading what is scheduled", "Could not load what is scheduled.", "Nothing scheduled"],
    ["published", "publications", "Loading what went out", "Could not load what went out.", "Nothing published yet"],
    ["insights", "content_insights", "Loading the insights", "Could not load the insights.", "Nothing out in the last 30 days"],
    ["channels", "channels", "Loading the channels", "Could not load the channels.", "No channels yet"],
  ];
  const empty = { publications: { publications: [], next: null }, content_insights: insights({ publications: 0 }), channels: [] };

  it.each(cases)("%s", async (name, command, loading, failure, nothing) => {
    for (const outcome of ["failed", "empty"] as const) {
      get().backend.reset();
      serveWorking(get().backend);
      let release = () => {};
      const held = new Promise<void>((resolve) => (release = resolve));
      get().backend.on("channels", []);
      get().backend.on(command, (async () => {
        await held;
        return outcome === "failed" ? refuse("Zezarir couldn't be reached.") : empty[command];
      }) as never);
      const page = await open(name);
      await page.getByRole("status", { name: loading }).waitFor();
      release();
      await page.getByText(outcome === "failed" ? failure : nothing, { exact: true }).waitFor();
      if (outcome === "failed") await page.getByRole("alert").filter({ hasText: "Zezarir couldn't be reached." }).waitFor();
      await page.context().close();
    }
  });

  it("the calendar says when what is scheduled cannot be read", async () => {
    serveWorking(get().backend);
    get().backend.on("channels", []).on("publications", refuse("Zezarir couldn't be reached."));
    const page = await open("scheduled", { "scheduled-shape": "calendar" });
    await page.getByText("Could not load what is scheduled.").waitFor();
  });
});

describe("the scheduled list", () => {
  it("groups by day with the day's count and remembers the calendar shape", async () => {
    serveWorking(get().backend);
    const rows = [
      listed("s-1", "This afternoon", { status: "scheduled", scheduledAt: at(11, 16) }),
      listed("s-2", "This evening", { status: "scheduled", scheduledAt: at(11, 18) }),
      listed("s-3", "Tomorrow morning", { status: "scheduled", scheduledAt: at(12, 9) }),
      listed("s-4", "Next week", { status: "scheduled", scheduledAt: at(20, 9, 30) }),
    ];
    get().backend.on("channels", []).on("publications", { publications: rows, next: null });
    const page = await open("scheduled");
    await row(page, "s-4").waitFor();
    await expect.poll(() => publicationCalls()[0]).toEqual({ status: "scheduled", span: null, from: null });
    const groups = page.locator("[data-day-group]");
    expect(await groups.evaluateAll((all) => all.map((g) => [g.getAttribute("data-day-group"), g.querySelector("[data-day-count]")?.textContent]))).toEqual([
      ["Today", "2"],
      ["Tomorrow", "1"],
      ["Fri, Feb 20", "1"],
    ]);
    expect(await row(page, "s-1").locator("[data-row-time]").innerText()).toBe("4:00 PM");
    expect(await hoverText(page, row(page, "s-1").locator("[data-row-time]"))).toBe("Goes out Feb 11, 2026, 4:00 PM");

    await page.getByRole("group", { name: "Show as" }).getByRole("button", { name: "Calendar" }).click();
    await page.locator("[data-calendar]").waitFor();
    await page.reload();
    await page.locator("[data-calendar=week]").waitFor();
    expect(await page.getByRole("group", { name: "Show as" }).getByRole("button", { name: "Calendar" }).getAttribute("aria-pressed")).toBe("true");
  });
});

function scheduledIn(rows: Listed[]) {
  // Two pages for any span, so the calendar must read them all.
  return ({ span, from }: { span?: { after: number; before: number } | null; from?: string | null }) => {
    const inside = rows.filter((r) => r.scheduledAt !== null && span && r.scheduledAt >= span.after && r.scheduledAt <= span.before);
    const half = Math.ceil(inside.length / 2);
    return from ? { publications: inside.slice(half), next: null } : { publications: inside.slice(0, half), next: inside.length > 1 ? "p-2" : null };
  };
}

const cell = (page: Page, day: number) => page.locator(`[data-day="2026-02-${String(day).padStart(2, "0")}"]`);

describe("the calendar", () => {
  it("lays out the month from Monday with every page of its posts, three a cell and the rest counted", async () => {
    serveWorking(get().backend);
    const five = [15, 9, 12, 8, 18].map((h, i) => listed(`f-${i}`, `Post at ${h}`, { status: "scheduled", scheduledAt: at(20, h) }));
    get().backend.on("channels", []).on("publications", scheduledIn([...five, listed("x", "Early", { status: "scheduled", scheduledAt: at(2, 8) })]));
    const page = await open("scheduled", { "scheduled-shape": "calendar", "scheduled-calendar": "month" });
    await cell(page, 20).locator("[data-chip]").first().waitFor();

    await expect.poll(() => publicationCalls()).toEqual([
      { status: "scheduled", span: { after: new Date(2026, 1, 1).getTime(), before: new Date(2026, 2, 1).getTime() - 1 }, from: null },
      { status: "scheduled", span: { after: new Date(2026, 1, 1).getTime(), before: new Date(2026, 2, 1).getTime() - 1 }, from: "p-2" },
    ]);
    const cells = page.locator("[role=gridcell]");
    const cases: [string, () => Promise<unknown>, unknown][] = [
      ["the title", () => page.locator("[data-period-title]").innerText(), "February 2026"],
      ["the heads", () => page.getByRole("columnheader").allInnerTexts(), ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]],
      ["six empty cells before the first, a Sunday", () => cells.evaluateAll((all) => all.findIndex((c) => c.hasAttribute("data-day"))), 6],
      ["five weeks", () => cells.count(), 35],
      ["three chips sorted by time", () => cell(page, 20).locator("[data-chip]").allInnerTexts(), ["8:00 AM\nPost at 8", "9:00 AM\nPost at 9", "12:00 PM\nPost at 12"]],
      ["and the others counted", () => cell(page, 20).getByText("+2 more").count(), 1],
      ["a chip from the second page", () => cell(page, 2).locator("[data-chip]").count(), 1],
      ["today marked", () => cell(page, 11).locator("[aria-current=date]").innerText(), "11"],
    ];
    for (const [name, read, want] of cases) expect(await read(), name).toEqual(want);
    expect([await cell(page, 10).getAttribute("data-past"), await cell(page, 11).getAttribute("data-past")]).toEqual(["true", null]);
    expect(await hoverText(page, cell(page, 20).locator("[data-chip]").first())).toBe("Post at 8 · goes out Feb 20, 2026, 8:00 AM");

    await page.getByRole("button", { name: "The month before" }).click();
    await expect.poll(() => page.locator("[data-period-title]").innerText()).toBe("January 2026");
    expect(await cells.evaluateAll((all) => all.findIndex((c) => c.hasAttribute("data-day")))).toBe(3);

    await page.getByRole("group", { name: "Calendar view" }).getByRole("button", { name: "Week" }).click();
    await page.getByRole("button", { name: "Today" }).click();
    await expect.poll(() => page.locator("[data-period-title]").innerText()).toMatch(/^Feb 9\s–\s15, 2026$/);
    expect(await page.locator("[role=gridcell][data-day]").count()).toBe(7);
    await expect.poll(() => publicationCalls().at(-1)?.span).toEqual({ after: new Date(2026, 1, 9).getTime(), before: new Date(2026, 1, 16).getTime() - 1 });
  });

  async function drag(page: Page, chip: Locator, target: Locator, busy = false): Promise<void> {
    const from = (await chip.boundingBox())!;
    const to = (await target.boundingBox())!;
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x + from.width / 2 + 10, from.y + from.height / 2, { steps: 3 });
    if (!busy) {
      await page.mouse.move(to.x + to.width / 2, to.y + to.height - 10, { steps: 8 });
      await page.mouse.up();
      return;
    }
    // Over the day beside the target first, drawn there; then a busy page takes the last moves and the
    // release in one go, before it draws any of them.
    const start = { x: to.x + to.width * 1.5, y: to.y + to.height - 10 };
    const end = { x: to.x + to.width / 2, y: to.y + to.height - 10 };
    await page.mouse.move(start.x, start.y, { steps: 8 });
    await page.evaluate(() => new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn))));
    await page.evaluate(
      ({ start, end }) => {
        const at = (type: string, x: number, y: number) =>
          document.dispatchEvent(new PointerEvent(type, { bubbles: true, clientX: x, clientY: y, pointerId: 1, isPrimary: true, buttons: type === "pointerup" ? 0 : 1 }));
        for (let i = 1; i <= 8; i++) at("pointermove", start.x + ((end.x - start.x) * i) / 8, start.y + ((end.y - start.y) * i) / 8);
        at("pointerup", end.x, end.y);
      },
      { start, end },
    );
    await page.mouse.up();
  }

  it.each([
    ["onto today at an hour already past is refused", 11, null, 13, "That time has passed: pick a day ahead.", false],
    ["onto a day before today does nothing", 10, null, 13, null, false],
    ["onto a day before today on a busy page does nothing", 10, null, 13, null, true],
    ["onto its own day does nothing", 13, null, 13, null, false],
    ["onto a later day moves it there at the same hour", 14, "moved", 14, null, false],
    ["that the service refuses puts it back", 14, "refused", 13, "Zezarir refused the time.", false],
  ] as const)("a chip dragged %s", async (_, target, outcome, lands, toast, busy) => {
    serveWorking(get().backend);
    const rows = [listed("m-1", "Morning post", { status: "scheduled", scheduledAt: at(13, 9, 30) })];
    // The service answers once the test has seen the chip on its new day.
    let answer = () => {};
    const answered = new Promise<void>((resolve) => (answer = resolve));
    get()
      .backend.on("channels", [])
      .on("publications", scheduledIn(rows))
      .on("schedule_publication", async ({ id, at: when }) => {
        await answered;
        if (outcome === "refused") return refuse("Zezarir refused the time.");
        rows[0] = { ...rows[0], scheduledAt: when };
        return publication(id, "Morning post", { status: "scheduled", scheduledAt: when });
      });
    const page = await open("scheduled", { "scheduled-shape": "calendar", "scheduled-calendar": "week" });
    const chip = cell(page, 13).locator("[data-chip]");
    await chip.waitFor();
    await drag(page, chip, cell(page, target), busy);
    if (outcome !== null) await cell(page, 14).locator("[data-chip]").waitFor();
    answer();
    if (toast) await page.getByRole("alert").filter({ hasText: toast.split(":")[0] }).waitFor();
    await expect.poll(() => cell(page, lands).locator("[data-chip]").count()).toBe(1);
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "schedule_publication").map((c) => c.args)).toEqual(
      outcome === null ? [] : [{ id: "m-1", at: at(14, 9, 30) }],
    );
    if (!toast) expect(await page.getByRole("alert").count()).toBe(0);
  });
});

describe("the published list", () => {
  it("sums each post's figures over its channels and leaves out what cannot be read", async () => {
    serveWorking(get().backend);
    get()
      .backend.on("channels", [])
      .on("publications", {
        publications: [
          listed("p-1", "Went well", { status: "published", scheduledAt: at(10, 9) }),
          listed("p-2", "Unknown", { status: "published", scheduledAt: at(10, 8) }),
          listed("p-3", "Last week", { status: "published", scheduledAt: at(3, 12) }),
        ],
        next: null,
      })
      .on("publication_metrics", ({ id }) =>
        id === "p-1"
          ? postMetrics("p-1", { impressions: 1200, reactions: 3 }, { impressions: 300, reactions: 1 })
          : id === "p-2"
            ? refuse("Zezarir couldn't be reached.")
            : postMetrics("p-3", { comments: 0 }),
      );
    const page = await open("published");
    await row(page, "p-1").locator("[data-figures]").waitFor();
    await expect.poll(() => publicationCalls()[0]).toEqual({ status: "published", span: null, from: null });
    expect(await page.locator("[data-day-group]").evaluateAll((all) => all.map((g) => g.getAttribute("data-day-group")))).toEqual(["Yesterday", "Tue, Feb 3"]);
    const figures = (id: string) => row(page, id).locator("[data-figure]").evaluateAll((all) => all.map((f) => `${f.getAttribute("data-figure")} ${f.textContent}`));
    await expect.poll(() => figures("p-3")).toEqual(["comments 0"]);
    expect(await figures("p-1")).toEqual(["impressions 1.5K", "reactions 4"]);
    expect(await figures("p-2")).toEqual([]);
    expect(await hoverText(page, row(page, "p-1").locator("[data-figure=impressions]"))).toBe("1,500 impressions");
    expect(await hoverText(page, row(page, "p-1").locator("[data-row-time]"))).toBe("Went out Feb 10, 2026, 9:00 AM");
    // A figure that cannot be read is left out quietly.
    expect(await page.getByRole("alert").count()).toBe(0);
  });
});

describe("the insights", () => {
  const total = (page: Page, label: string) => page.locator(`[data-total="${label}"] dd`).innerText();

  it("reads the last 30 days, weighs the rate and words each section", async () => {
    serveWorking(get().backend);
    get().backend.on("channels", [channel("li-ada", "Ada"), channel("li-north", "Northwind")]).on("content_insights", insights());
    const page = await open("insights");
    await page.getByRole("region", { name: "Top posts" }).waitFor();
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "content_insights").map((c) => c.args)).toEqual([
      { span: { after: NOW.getTime() - 30 * DAY, before: NOW.getTime() } },
    ]);
    const cases: [string, () => Promise<unknown>, unknown][] = [
      ["publications", () => total(page, "Publications"), "6"],
      ["impressions", () => total(page, "Impressions"), "4,000"],
      ["interactions", () => total(page, "Interactions"), "70"],
      ["the rate weighted by impressions", () => total(page, "Rate"), "1.8%"],
      ["a best time", () => page.locator('[data-best-time="li-ada"]').innerText(), "Ada\nTuesdays, 9 AM · 5.2% over 4 posts"], // the face's initials are drawn, not text
      ["seven of ten counted", () => page.locator('[data-best-time="li-north"]').innerText(), "Northwind\nNot enough yet: 7 of 10 posts a week old"],
      ["the kinds shown", () => page.getByRole("region", { name: "What works" }).getByRole("group").evaluateAll((all) => all.map((g) => g.getAttribute("aria-label"))), ["Format", "Length", "Source"]],
      ["a kind's rows", () => page.getByRole("group", { name: "Format" }).getByRole("listitem").allInnerTexts(), ["Images\n4 posts\n5.0%", "Text only\n1 post\n2.0%"]],
      ["a top post", () => page.getByRole("group", { name: "By interactions" }).getByRole("button").innerText(), "Our launch\nJan 27\n1.5K · 6.1%"],
      ["no empty ranking", () => page.getByRole("group", { name: "By rate" }).count(), 0],
      ["the chart", () => page.getByRole("figure", { name: "Interactions each week" }).count(), 1],
    ];
    for (const [name, read, want] of cases) expect(await read(), name).toEqual(want);

    await page.getByRole("group", { name: "By interactions" }).getByRole("button").click();
    await page.locator('[data-view="insights"]').waitFor({ state: "detached" });
  });

  it.each([
    ["impressions without rates", insights({ weeks: [{ start: "2026-01-26", posts: 2, impressions: 500, interactions: 0, rate: null }] }), "0.0%", "The chart starts once posts go out in a second week."],
    ["no impressions", insights({ weeks: [{ start: "2026-01-26", posts: 2, impressions: 0, interactions: 0, rate: null }] }), "–", "The chart starts once posts go out in a second week."],
  ])("%s", async (_, answer, rate, chart) => {
    serveWorking(get().backend);
    get().backend.on("channels", []).on("content_insights", answer);
    const page = await open("insights");
    await expect.poll(() => total(page, "Rate")).toBe(rate);
    expect(await page.getByText(chart).count()).toBe(1);
  });

  it("keeps the 90-day period after a reload and says when nothing went out", async () => {
    serveWorking(get().backend);
    get().backend.on("channels", []).on("content_insights", insights({ publications: 0, weeks: [] }));
    const page = await open("insights");
    await page.getByText("Nothing out in the last 30 days").waitFor();
    await page.getByRole("group", { name: "Period" }).getByRole("button", { name: "90 days" }).click();
    await page.getByText("Nothing out in the last 90 days").waitFor();
    await page.reload();
    await page.getByText("Nothing out in the last 90 days").waitFor();
    const spans = get().backend.calls.filter((c) => c.command === "content_insights").map((c) => c.args.span as { after: number; before: number });
    expect(spans.map((s) => (s.before - s.after) / DAY)).toEqual([30, 90, 90]);
    await page.getByRole("button", { name: "Ask the agent" }).waitFor();
  });
});

describe("the channels", () => {
  it("groups by platform with followers where the service counts them, and sets whose each is", async () => {
    serveWorking(get().backend);
    const channels = [
      channel("li-ada", "Ada", { username: "ada", owner: { kind: "org" } }),
      channel("x-north", "Northwind", { platform: "twitter", connectionStatus: "reconnect_required" }),
      channel("ma-north", "Northwind", { platform: "mastodon" }),
      channel("li-page", "Northwind page"),
    ];
    get()
      .backend.on("org_members", [{ userId: "u-grace", email: "grace@example.com", name: "Grace Hopper", pictureAt: null, role: "member", createdAt: 1 }])
      .on("channels", () => channels)
      .on("channel_stats", ({ channel: id }) =>
        id === "li-ada" ? stats(id, 1) : id === "ma-north" ? stats(id, 2300, { impressions: 15_300, reactions: 1 }) : id === "x-north" ? stats(id, 99) : refuse("No figures now."),
      )
      .on("set_channel_owner", ({ owner }) => {
        channels[0] = { ...channels[0], owner: owner ?? null };
        return channels[0];
      });
    const page = await open("channels");
    await page.locator('[data-channel="ma-north"] [data-followers]').waitFor();

    const cases: [string, () => Promise<unknown>, unknown][] = [
      ["platforms in the order first met", () => page.locator("[data-platform]").evaluateAll((all) => all.map((s) => s.getAttribute("data-platform"))), ["linkedin", "twitter", "mastodon"]],
      ["a platform's heading counts its channels", () => page.getByRole("region", { name: "LinkedIn" }).locator("h2").innerText(), "LinkedIn\n2"],
      ["one follower", () => page.locator('[data-channel="li-ada"] [data-followers]').innerText(), "1 follower"],
      ["followers and impressions", () => page.locator('[data-channel="ma-north"] [data-followers]').innerText(), "2,300 followers · 15.3K impressions"],
      ["no count on X", () => page.locator('[data-channel="x-north"] [data-followers]').count(), 0],
      ["no count when it cannot be read", () => page.locator('[data-channel="li-page"] [data-followers]').count(), 0],
      ["a lost connection", () => page.locator('[data-channel="x-north"]').getByRole("button", { name: "Reconnect on Zezarir" }).count(), 1],
      ["the user name", () => page.locator('[data-channel="li-ada"]').getByText("@ada").count(), 1],
      ["the owner", () => page.getByRole("button", { name: "Whose Ada is" }).innerText(), "The org"],
    ];
    for (const [name, read, want] of cases) expect(await read(), name).toEqual(want);
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "channel_stats").map((c) => c.args.channel).sort()).toEqual(["li-ada", "li-page", "ma-north"]);
    expect(await hoverText(page, page.locator('[data-channel="ma-north"] [data-followers]'))).toBe("All its posts: 15,300 impressions · 1 reaction");

    for (const [choice, owner] of [
      ["Nobody yet", null],
      ["Grace Hopper", { kind: "member", memberId: "u-grace" }],
      ["The org", { kind: "org" }],
    ] as const) {
      get().backend.calls.length = 0;
      await page.getByRole("button", { name: "Whose Ada is" }).click();
      await page.getByRole("menuitemradio", { name: choice }).click();
      await expect.poll(() => get().backend.calls.filter((c) => c.command === "set_channel_owner").map((c) => c.args)).toEqual([{ channel: "li-ada", owner }]);
      await expect.poll(() => get().backend.count("channels")).toBeGreaterThan(0);
      await expect.poll(() => page.getByRole("button", { name: "Whose Ada is" }).innerText()).toBe(choice);
    }
  });

  it("offers to connect when there are none", async () => {
    serveWorking(get().backend);
    get().backend.on("channels", []).on("open_link", null);
    const page = await open("channels");
    await page.getByText("No channels yet").waitFor();
    await page.getByRole("button", { name: "Connect on Zezarir" }).click();
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "open_link").map((c) => c.args)).toEqual([{ url: "https://app.zezarir.com" }]);
  });
});

describe("showing a publication from elsewhere", () => {
  it.each([
    ["drafts", "drafts"],
    ["scheduled", "drafts"],
    ["published", "scheduled"],
  ])("opens it on %s, coming from %s", async (target, from) => {
    serveWorking(get().backend);
    get().backend.on("channels", []).on("publications", { publications: [], next: null }).on("content_tags", []).on("publication", publication("p-9", "Hiring is a team sport."));
    const page = await open(from);
    await page.locator(`[data-view="${from}"]`).waitFor();
    await page.evaluate((p) => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "publication", id: "p-9", page: p } })), target);
    await page.locator('[data-view="draft"], [data-view="publication"]').first().waitFor({ state: "attached" });
    expect(await page.locator(`[data-view="${target}"]`).count()).toBe(0);
  });
});
