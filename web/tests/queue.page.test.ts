// The Activities page against the scripted back end: the shelves and what leaves them, the filters
// and what they clear, the keys of the list, Writing, the Feed and the banners.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Locator, Page } from "playwright-core";
import type { ActivityCard, ProposalCard, Schedule } from "../src/ipc/generated";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { refuse, type FakeBackend } from "./fake-backend";
import { activity, card, lead, proposal, proposalCard, queueStatus } from "./queue.fixtures";
import type { Narrowing } from "../src/views/activities/narrowing";
import type { Status } from "../src/api/status";

// The comment box is an editor, not a form field: its value is the text it shows.
const boxText = async (box: Locator) => (await box.innerText()).trim();

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

function at(view: "review" | "writing" | "feed", narrowing?: Narrowing): Record<string, string> {
  return {
    "remembered:screen": JSON.stringify("leads"),
    "remembered:pages": JSON.stringify({ leads: "activities", content: "ideas", work: "mine", settings: "account" }),
    "remembered:views": JSON.stringify({ activities: view, schedules: "queue" }),
    ...(narrowing ? { "remembered:activity": JSON.stringify(narrowing) } : {}),
  };
}

const argsOf = (backend: FakeBackend, command: string) => backend.calls.filter((c) => c.command === command).map((c) => c.args);

/** To review over a list the fake changes as the shelf actions take cards out. */
function serveShelf(backend: FakeBackend, cards: ActivityCard[], status: Status = queueStatus()) {
  let list = [...cards];
  serveWorking(backend, status);
  const out = ({ activityId }: { activityId: string }) => {
    const taken = list.find((c) => c.activity.id === activityId);
    if (!taken) return refuse("That activity is no longer there.");
    list = list.filter((c) => c !== taken);
    return taken;
  };
  backend
    .on("review", () => ({ activities: list, next: null }))
    .on("snoozed", { activities: [], next: null })
    .on("settle_activity", out)
    .on("snooze_activity", out)
    .on("archive_activity", out);
}

const reviewList = (page: Page) => page.getByRole("listbox", { name: "To review" });
const chosenRow = (page: Page) => reviewList(page).locator('[role="option"][aria-selected="true"]');

describe("To review", () => {
  it.each([
    { name: "the last card leaves for All caught up", ids: ["a"], pick: "a", button: "Settled", command: "settle_activity", then: null },
    { name: "a middle card leaves for the one that took its place", ids: ["a", "b", "c"], pick: "b", button: "Snooze until tomorrow", command: "snooze_activity", then: "c" },
    { name: "the last of three leaves for the one before it", ids: ["a", "b", "c"], pick: "c", button: "Archive", command: "archive_activity", then: "b" },
  ])("$name", async ({ ids, pick, button, command, then }) => {
    const { backend } = get();
    serveShelf(backend, ids.map((id) => card(id)));
    const page = await openPage(get(), at("review"));
    await reviewList(page).getByRole("option", { name: new RegExp(`Lead ${pick.toUpperCase()}`) }).click();
    await page.getByRole("article", { name: `Lead ${pick.toUpperCase()} posted` }).waitFor();
    await page.getByRole("button", { name: button, exact: true }).click();
    await expect.poll(() => argsOf(backend, command)).toEqual([{ activityId: pick }]);
    if (then === null) {
      await page.getByText("All caught up").waitFor();
      await page.getByText("New activity shows up here once Quorvel has written its suggestion for it, after each run.").waitFor();
    } else {
      await expect.poll(() => chosenRow(page).getAttribute("data-id")).toBe(then);
      await page.getByRole("article", { name: `Lead ${then.toUpperCase()} posted` }).waitFor();
      expect(await reviewList(page).getByRole("option").count()).toBe(ids.length - 1);
    }
    // Each action is followed by one re-read of the list.
    // The card leaves at once; the re-read may still be on its way.
    await expect.poll(() => argsOf(backend, "review")).toEqual([{ importance: null, from: null }, { importance: null, from: null }]);
  });

  it("brings a card back when its action is refused, and reports the sentence", async () => {
    const { backend } = get();
    serveShelf(backend, [card("a"), card("b")]);
    let release: () => void = () => {};
    const held = new Promise<void>((done) => (release = done));
    backend.on("settle_activity", async () => {
      await held;
      return refuse("The server is busy.");
    });
    const page = await openPage(get(), at("review"));
    await reviewList(page).getByRole("option").first().waitFor();
    await page.getByRole("button", { name: "Settled", exact: true }).click();
    // Hidden at once, before the back end answers.
    await expect.poll(() => reviewList(page).getByRole("option").count()).toBe(1);
    release();
    await page.getByRole("alert").filter({ hasText: "The server is busy" }).waitFor();
    await expect.poll(() => reviewList(page).getByRole("option").count()).toBe(2);
  });

  it("reads an empty list narrowed to an importance with the lower-case level", async () => {
    const { backend } = get();
    serveShelf(backend, []);
    const page = await openPage(get(), at("review", { feed: "all", leadIds: [], importance: "high", shelf: null }));
    await page.getByText("Nothing of high importance to review.").waitFor();
    await expect.poll(() => argsOf(backend, "review")).toEqual([{ importance: "high", from: null }]);
  });

  it("moves with j and k, stops at the ends, and leaves j typed in a comment box alone", async () => {
    const { backend } = get();
    serveShelf(backend, [card("a"), card("b")]);
    const page = await openPage(get(), at("review"));
    await expect.poll(() => chosenRow(page).getAttribute("data-id")).toBe("a");
    await page.keyboard.press("j");
    await expect.poll(() => chosenRow(page).getAttribute("data-id")).toBe("b");
    await page.keyboard.press("j");
    await page.keyboard.press("ArrowDown");
    await page.getByRole("article", { name: "Lead B posted" }).waitFor();
    expect(await chosenRow(page).getAttribute("data-id")).toBe("b");

    const box = page.getByRole("textbox", { name: "Your comment" });
    await box.fill("");
    await box.pressSequentially("jk");
    expect(await boxText(box)).toBe("jk");
    expect(await chosenRow(page).getAttribute("data-id")).toBe("b");
    await page.getByRole("article", { name: "Lead B posted" }).click({ position: { x: 1, y: 1 } });
    await page.keyboard.press("k");
    await expect.poll(() => chosenRow(page).getAttribute("data-id")).toBe("a");
    await page.keyboard.press("ArrowUp");
    expect(await chosenRow(page).getAttribute("data-id")).toBe("a");
  });

  it("is one Tab stop, the chosen row, which the keys move the focus with, and marks it at 3:1 in both themes", async () => {
    const { backend } = get();
    serveShelf(backend, [card("a"), card("b"), card("c")]);
    for (const theme of ["light", "dark"]) {
      const page = await openPage(get(), { theme, ...at("review") });
      await expect.poll(() => chosenRow(page).getAttribute("data-id")).toBe("a");
      const stops = () => reviewList(page).evaluate((list) => [...list.querySelectorAll('[role="option"]')].filter((o) => (o as HTMLElement).tabIndex >= 0).map((o) => o.getAttribute("data-id")));
      expect(await stops()).toEqual(["a"]);
      const focused = () => page.evaluate(() => document.activeElement?.getAttribute("data-id") ?? document.activeElement?.tagName ?? null);
      await chosenRow(page).focus();
      for (const [key, id] of [["ArrowDown", "b"], ["j", "c"], ["j", "c"], ["k", "b"], ["ArrowUp", "a"], ["ArrowDown", "b"]]) {
        await page.keyboard.press(key);
        await expect.poll(() => chosenRow(page).getAttribute("data-id"), { message: `${theme} ${key}` }).toBe(id);
        await expect.poll(focused, { message: `${theme} ${key}` }).toBe(id);
      }
      expect(await stops()).toEqual(["b"]);
      // Tab leaves the list for the detail, and Shift+Tab comes back to the chosen row.
      await page.keyboard.press("Tab");
      expect(await page.evaluate(() => document.activeElement?.closest('[role="listbox"]') === null)).toBe(true);
      await page.keyboard.press("Shift+Tab");
      await expect.poll(focused).toBe("b");

      // The chosen row's mark against the rows beside it and its own ground: more than a tint.
      const contrasts = await reviewList(page).evaluate((list) => {
        const rgb = (colour: string) => (colour.match(/[\d.]+/g) ?? []).map(Number);
        const ground = (el: Element | null): number[] => {
          for (; el; el = el.parentElement) {
            const c = rgb(getComputedStyle(el).backgroundColor);
            if (c.length === 3 || c[3] > 0) return c.slice(0, 3);
          }
          return [255, 255, 255];
        };
        const lum = ([r, g, b]: number[]) => {
          const f = (v: number) => ((v /= 255) <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
          return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
        };
        const ratio = (a: number[], b: number[]) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);
        const chosen = list.querySelector('[aria-selected="true"]')!;
        const mark = getComputedStyle(chosen, "::before");
        const bar = mark.content === "none" || parseFloat(mark.width) < 2 ? ground(chosen) : rgb(mark.backgroundColor).slice(0, 3);
        const others = [...list.querySelectorAll('[role="option"][aria-selected="false"]')];
        return [ground(chosen), ...others.map(ground)].map((beside) => Math.round(ratio(bar, beside) * 100) / 100);
      });
      for (const c of contrasts) expect(c, `${theme}: ${contrasts.join(", ")}`).toBeGreaterThanOrEqual(3);
      await page.context().close();
    }
  });

  it("names each row by its lead, kind, importance and time, describes it by its text, and titles the document by the screen", async () => {
    const { backend } = get();
    const HOUR = 3_600_000;
    serveShelf(backend, [card("a", { activity: activity("a", { importance: "high", occurredAt: Date.now() - 2 * HOUR }) }), card("b", { activity: activity("b", { importance: null, text: "Ten  years\nat the company" }) })]);
    const page = await openPage(get(), at("review"));
    await expect.poll(() => reviewList(page).getByRole("option").count()).toBe(2);
    // As the browser's accessibility tree gives them to a screen reader.
    const cdp = await page.context().newCDPSession(page);
    const options = async () => {
      const { nodes } = (await cdp.send("Accessibility.getFullAXTree")) as { nodes: { role?: { value: string }; name?: { value: string }; description?: { value: string } }[] };
      return nodes.filter((n) => n.role?.value === "option").map((n) => ({ name: n.name?.value, description: n.description?.value }));
    };
    await expect.poll(options).toEqual([
      { name: "Lead A, Posted, High, 2 hr. ago", description: "The post of a" },
      { name: "Lead B, Posted, 2 hr. ago", description: "Ten years at the company" },
    ]);
    await expect.poll(() => page.title()).toBe("To review — Quorvel");
    await page.getByRole("navigation", { name: "Views" }).getByRole("button", { name: /^Writing/ }).click();
    await expect.poll(() => page.title()).toBe("Writing — Quorvel");
  });

  it("shows the parts of a schedule at once and keeps the card until the re-read", async () => {
    const { backend } = get();
    serveShelf(backend, [card("a")]);
    let release: () => void = () => {};
    const held = new Promise<void>((done) => (release = done));
    backend.on("schedule_engagement", async () => {
      await held;
      return card("a");
    });
    const page = await openPage(get(), at("review"));
    await page.getByRole("textbox", { name: "Your comment" }).waitFor();
    await page.getByRole("button", { name: "Schedule", exact: true }).click();
    const scheduled = page.getByRole("region", { name: "Scheduled" });
    await scheduled.getByText("Queued").first().waitFor();
    expect(await scheduled.getByText("Well said, a.").count()).toBe(1);
    await expect.poll(() => argsOf(backend, "schedule_engagement")).toEqual([{ activityId: "a", engage: { reaction: "like", repost: false, comment: "Well said, a." }, now: false }]);
    release();
    await expect.poll(() => backend.count("review")).toBe(2);
    await expect.poll(() => scheduled.count()).toBe(0);
    expect(await reviewList(page).getByRole("option").count()).toBe(1);
  });

  it("draws the reactions, counts, schedule marks and card kinds with icons, never with emoji", async () => {
    const { backend } = get();
    const counted = { reactions: 9, comments: 2, shares: 1, countedAt: Date.now() - 60_000, kinds: [{ reaction: "celebrate" as const, count: 5 }, { reaction: "insightful" as const, count: 4 }] };
    const media = { images: [], card: { kind: "article" as const, title: "The launch recap", subtitle: null, url: null, image: null } };
    const reacted: Schedule = { part: "reaction", reaction: "funny", id: "s-r", proposalId: "p-b", dueAt: Date.now() + 3_600_000, status: "scheduled", engagementId: null, error: null, createdAt: 1, updatedAt: 2 };
    const reposted: Schedule = { part: "repost", id: "s-p", proposalId: "p-b", dueAt: Date.now() + 3_600_000, status: "scheduled", engagementId: null, error: null, createdAt: 1, updatedAt: 2 };
    serveShelf(backend, [card("a", { activity: activity("a", { engagement: counted, media }) }), card("b", { schedules: [reacted, reposted] })]);
    const page = await openPage(get(), at("review"));
    // Any emoji left would show as an empty box on a desktop without an emoji font.
    const emoji = () => page.evaluate(() => document.body.innerText.match(/\p{Extended_Pictographic}/gu) ?? []);
    const reactions = page.getByRole("group", { name: "Reaction" }).getByRole("button");
    await expect.poll(() => reactions.count()).toBe(6);
    for (const button of await reactions.all()) expect(await button.locator("svg").count()).toBe(1);
    const counts = page.getByRole("group", { name: "How the post is doing" });
    expect(await counts.getByRole("img").evaluateAll((marks) => marks.map((m) => m.querySelectorAll("svg").length))).toEqual([1, 1]);
    expect(await counts.locator("svg").count()).toBeGreaterThanOrEqual(4);
    expect(await emoji()).toEqual([]);

    await reviewList(page).getByRole("option", { name: /Lead B/ }).click();
    const scheduled = page.getByRole("region", { name: "Scheduled" });
    await scheduled.getByText("Reacts with Funny").waitFor();
    expect(await scheduled.locator("li svg").count()).toBeGreaterThanOrEqual(2);
    expect(await emoji()).toEqual([]);
  });
});

describe("the filters", () => {
  it("clears the importance when a shelf is chosen, and the shelf when an importance is", async () => {
    const { backend } = get();
    serveShelf(backend, [card("a")], queueStatus({ toReview: { total: 5, byImportance: { high: 1, medium: 3, low: 1 }, snoozed: 2, archived: 0 } }));
    const page = await openPage(get(), at("review"));
    const choose = async (group: string, option: RegExp) => {
      await page.getByRole("button", { name: "Filter", exact: true }).click();
      const menu = page.getByRole("menu", { name: "Filters" });
      await menu.getByRole("menuitem", { name: group }).click();
      await menu.getByRole("menuitemcheckbox", { name: option }).click();
      await page.keyboard.press("Escape");
    };
    await reviewList(page).waitFor();
    await choose("Importance", /^High/);
    await expect.poll(() => argsOf(backend, "review").at(-1)).toEqual({ importance: "high", from: null });
    await choose("Shelf", /^Snoozed/);
    await page.getByText("Nothing snoozed").waitFor();
    expect(await page.getByRole("button", { name: "Remove the Importance filter" }).count()).toBe(0);
    await page.getByRole("button", { name: "Remove the Shelf filter" }).waitFor();
    await choose("Importance", /^Low/);
    await expect.poll(() => argsOf(backend, "review").at(-1)).toEqual({ importance: "low", from: null });
    expect(await page.getByRole("button", { name: "Remove the Shelf filter" }).count()).toBe(0);
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem("remembered:activity"))) ?? "null")).toEqual({ feed: "all", leadIds: [], importance: "low", shelf: null });
    await expect.poll(() => argsOf(backend, "snoozed")).toEqual([{ from: null }]);
  });

  it("narrows the Feed by kind and leads, each clearing the importance, and shows a proposal under its item", async () => {
    const { backend } = get();
    serveWorking(backend, queueStatus());
    const withProposal = activity("a", { leadName: "Ann Lee" });
    const without = activity("b", { leadName: "Bo Ek", proposalStatus: null, proposalId: null, kind: "comment" });
    backend
      .on("feed", { activities: [withProposal, without], next: null })
      .on("count_feed", { high: 1, medium: 2, low: 3 })
      .on("leads", [lead("ann", "Ann Lee"), lead("bo", null), lead("cy", "Cy Ng")])
      .on("activity_proposal", proposal("a"));
    const page = await openPage(get(), at("feed", { feed: "all", leadIds: [], importance: "medium", shelf: null }));
    await page.getByRole("textbox", { name: "Your comment" }).waitFor();
    await expect.poll(() => argsOf(backend, "activity_proposal")).toEqual([{ activityId: "a" }]);
    await expect.poll(() => argsOf(backend, "feed")).toEqual([{ query: { kind: null, leadIds: [], importance: "medium", from: null } }]);

    await page.getByRole("button", { name: "Filter", exact: true }).click();
    const menu = page.getByRole("menu", { name: "Filters" });
    await menu.getByRole("menuitem", { name: "Kind" }).click();
    await menu.getByRole("menuitemcheckbox", { name: "Comments" }).click();
    await expect.poll(() => argsOf(backend, "feed").at(-1)).toEqual({ query: { kind: "comment", leadIds: [], importance: null, from: null } });
    await expect.poll(() => argsOf(backend, "count_feed").at(-1)).toEqual({ kind: "comment", leadIds: [] });
    await page.keyboard.press("Escape");

    // Named by what it shows, then what it is for.
    const leads = page.getByRole("button", { name: /(^|, )Leads$/ });
    expect(await leads.textContent()).toBe("Every lead");
    await leads.click();
    const list = page.getByRole("dialog", { name: "Leads" });
    await list.getByLabel("Search leads").fill("zz");
    await list.getByText("Nothing matches.").waitFor();
    await list.getByLabel("Search leads").fill("");
    await list.getByRole("menuitemcheckbox", { name: "bo" }).click();
    await list.getByRole("menuitemcheckbox", { name: "Ann Lee" }).click();
    await expect.poll(() => leads.textContent()).toBe("bo+1");
    await expect.poll(() => argsOf(backend, "feed").at(-1)).toEqual({ query: { kind: "comment", leadIds: ["bo", "ann"], importance: null, from: null } });
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Clear the choice" }).click();
    await expect.poll(() => leads.textContent()).toBe("Every lead");
  });
});

describe("Writing", () => {
  it("takes a cancelled card out at once and keeps a retried one, shown as being written", async () => {
    const { backend } = get();
    serveWorking(backend, queueStatus());
    let writing: ProposalCard[] = [proposalCard("a", "writing"), proposalCard("b", "writing")];
    let failed: ProposalCard[] = [proposalCard("c", "failed", { error: "Claude stopped early." })];
    let releaseRetry: () => void = () => {};
    const retried = new Promise<void>((done) => (releaseRetry = done));
    backend
      .on("proposals", ({ status }) => ({ proposals: status === "writing" ? writing : failed, next: null }))
      .on("cancel_proposals", () => {
        writing = writing.filter((c) => c.proposal.id !== "p-a");
        return { done: 1, skipped: [] };
      })
      .on("retry_proposal", async () => {
        await retried;
        failed = [];
        writing = [...writing, proposalCard("c", "writing", { updatedAt: 9_000 })];
        return true;
      });
    const page = await openPage(get(), at("writing"));
    const cards = page.getByRole("region", { name: "Suggestion" });
    await expect.poll(() => cards.count()).toBe(3);
    await page.getByText("Claude stopped early.").waitFor();

    await cards.first().getByRole("button", { name: "Cancel" }).click();
    await expect.poll(() => cards.count()).toBe(2);
    await expect.poll(() => argsOf(backend, "cancel_proposals")).toEqual([{ proposals: { from: "ids", proposalIds: ["p-a"] } }]);

    const failedCard = page.locator('[data-id="p-c"]');
    await failedCard.getByRole("button", { name: "Retry" }).click();
    await failedCard.getByRole("status", { name: "Quorvel is writing its suggestion" }).waitFor();
    expect(await cards.count()).toBe(2);
    await expect.poll(() => argsOf(backend, "retry_proposal")).toEqual([{ id: "p-c" }]);
    releaseRetry();
    await page.locator('[data-id="p-c"]').getByRole("button", { name: "Cancel" }).waitFor();
    await expect.poll(() => argsOf(backend, "proposals").length).toBe(6);
    expect(await cards.count()).toBe(2);
  });

  it("reads Nothing being written when both lists are empty", async () => {
    const { backend } = get();
    serveWorking(backend, queueStatus());
    backend.on("proposals", { proposals: [], next: null });
    const page = await openPage(get(), at("writing"));
    await page.getByText("Nothing being written").waitFor();
    await expect.poll(() => argsOf(backend, "proposals").map((a) => a.status).sort()).toEqual(["failed", "writing"]);
  });
});

describe("the banners", () => {
  it.each([
    { name: "without an Apify token", status: queueStatus({ apifyTokenHint: null, leads: 0 }), title: "Connect Apify to start monitoring", link: "Settings", trail: "SettingsCollection" },
    { name: "without leads", status: queueStatus({ leads: 0 }), title: "Nobody to monitor yet", link: "Leads", trail: "LeadsLeads" },
  ])("shows one $name, whose link opens its page", async ({ status, title, link, trail }) => {
    const { backend } = get();
    serveShelf(backend, [], status);
    const page = await openPage(get(), at("review"));
    const banner = page.getByText(title);
    await banner.waitFor();
    expect(await page.getByText(/Connect Apify to start monitoring|Nobody to monitor yet/).count()).toBe(1);
    await page.getByRole("button", { name: link, exact: true }).last().click();
    await expect.poll(() => page.getByRole("navigation", { name: "Where you are" }).textContent()).toBe(trail);
  });
});
