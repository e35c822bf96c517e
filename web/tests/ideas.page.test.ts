import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { ContentTag, Idea, IdeaGroup, Member } from "../src/ipc/generated";
import { notify, openPage, serveWorking, sharedHarness } from "./browser";
import { refuse, type FakeBackend } from "./fake-backend";
import { member } from "./fixtures";
import { AT, AT_IDEAS, comment, contentTag, group, idea, issue, linked } from "./ideas.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

const MEMBERS: Member[] = [member("u-bo", "Bo Diaz"), member("u-cy", "Cy Ito")];

type Board = { groups: IdeaGroup[]; ideas: Idea[]; tags?: ContentTag[] };

/** Serves the board: each column's ideas filtered as the server would, in one page. */
function serveBoard(backend: FakeBackend, board: Board): void {
  serveWorking(backend);
  backend
    .on("org_members", MEMBERS)
    .on("idea_groups", () => board.groups)
    .on("content_tags", () => board.tags ?? [])
    .on("ideas", ({ filter }) => {
      const search = filter.search?.toLowerCase() ?? null;
      const ideas = board.ideas.filter(
        (i) => i.groupId === filter.group && (filter.tag === null || i.tags.some((t) => t.id === filter.tag)) && (search === null || i.body.toLowerCase().includes(search)),
      );
      return { ideas, next: null };
    });
}

const column = (page: Page, name: string) => page.getByRole("listitem", { name, exact: true });
const cards = (page: Page, name: string) => column(page, name).locator("[data-card]");
const cardTitles = async (page: Page, name: string) => (await cards(page, name).evaluateAll((els) => els.map((el) => el.getAttribute("aria-label"))));

function sampleBoard(): Board {
  return {
    groups: [group("g1", "New", 0, 3), group("g2", "Drafting", 1, 1), group("g3", "Ready", 2, 0)],
    ideas: [
      idea("i1", "g1", "Hiring plan\nWhy we hire now", { position: 0 }),
      idea("i2", "g1", "Launch recap", { position: 1 }),
      idea("i3", "g1", "Hiring engineers", { position: 2 }),
      idea("i4", "g2", "Pricing page", { position: 0 }),
    ],
  };
}

describe("the ideas board", () => {
  it("shows the columns with their cards and counts", async () => {
    serveBoard(get().backend, sampleBoard());
    const page = await openPage(get(), AT_IDEAS);
    await expect.poll(() => cardTitles(page, "New")).toEqual(["Hiring plan", "Launch recap", "Hiring engineers"]);
  });

  it("clamps a long one-line idea and breaks a long word inside its card, the card opening the whole", async () => {
    const long = Array.from({ length: 60 }, (_, i) => `point ${i} of why we hire this quarter`).join(", ");
    const word = `https://example.com/${"a".repeat(300)}`;
    const board = sampleBoard();
    board.ideas = [idea("i-long", "g1", long, { position: 0 }), idea("i-word", "g1", word, { position: 1 }), ...board.ideas.slice(1)];
    serveBoard(get().backend, board);
    get().backend.on("idea", ({ id }) => board.ideas.find((i) => i.id === id) as Idea).on("idea_comments", { comments: [], next: null }).on("issues", { issues: [], next: null });
    const page = await openPage(get(), AT_IDEAS);
    const longCard = page.locator('[data-card="i-long"]');
    const wordCard = page.locator('[data-card="i-word"]');
    await wordCard.waitFor();
    const box = async (card: typeof longCard) =>
      card.evaluate((el) => {
        const title = el.querySelector("bdi") as HTMLElement;
        return { height: el.getBoundingClientRect().height, titleLines: Math.round(title.getBoundingClientRect().height / parseFloat(getComputedStyle(title).lineHeight)), overflows: title.scrollWidth > title.clientWidth || el.scrollWidth > el.clientWidth };
      });
    const longBox = await box(longCard);
    expect(longBox.titleLines).toBeLessThanOrEqual(3);
    expect(longBox.height).toBeLessThan(200);
    const wordBox = await box(wordCard);
    expect(wordBox.overflows).toBe(false);
    expect(wordBox.titleLines).toBeLessThanOrEqual(3);
    expect(await column(page, "New").evaluate((el) => el.scrollWidth <= el.clientWidth)).toBe(true);

    await longCard.click();
    const text = page.getByRole("textbox", { name: "The idea" });
    await expect.poll(() => text.innerText()).toBe(long);
  });
});

/** The board and the page of idea i1, with its comments in the given pages. */
function serveIdea(backend: FakeBackend, shown: Idea, pages: (from: string | null) => unknown = () => ({ comments: [], next: null })) {
  const board = sampleBoard();
  board.ideas = board.ideas.map((i) => (i.id === shown.id ? shown : i));
  serveBoard(backend, board);
  backend
    .on("idea", () => shown)
    .on("idea_comments", ({ from }) => pages(from ?? null) as never)
    .on("issues", { issues: [], next: null });
  return board;
}

async function openIdea(page: Page, title: string): Promise<void> {
  await page.getByRole("button", { name: title, exact: true }).click();
  await page.getByRole("textbox", { name: "The idea" }).waitFor();
}

const feed = (page: Page) => page.getByRole("region", { name: "Activity" });
const feedLines = (page: Page) => feed(page).locator(":scope > ol > li").evaluateAll((els) => els.map((el) => (el.querySelector("article") ? `comment ${el.querySelector("article .ps-8")?.textContent ?? ""}` : (el.querySelector("[data-event]")?.textContent ?? "").replace(/ · .*/, ""))));

describe("the content tag picker", () => {
  const tags = [contentTag("t1", "Hiring"), contentTag("t2", "AI tools"), contentTag("t3", "Fundraising")];

  async function openPicker(withTags: ContentTag[] = tags) {
    const board = sampleBoard();
    board.tags = withTags;
    board.ideas[0] = { ...board.ideas[0], tags: [withTags[0]].filter(Boolean) };
    serveBoard(get().backend, board);
    const page = await openPage(get(), AT_IDEAS);
    const card = cards(page, "New").first();
    await card.hover();
    await card.getByRole("button", { name: "Tags" }).click();
    const picker = page.getByRole("dialog", { name: "Tags" });
    await picker.getByRole("textbox", { name: "Find or create a tag" }).waitFor();
    return { page, picker, board };
  }

  it("lists what the text finds and offers Create only for a new name, whatever its case", async () => {
    const { picker } = await openPicker();
    const find = picker.getByRole("textbox", { name: "Find or create a tag" });
    const cases: [string, string[], string | null][] = [
      ["", ["Hiring", "AI tools", "Fundraising"], null],
      ["ai", ["AI tools", "Fundraising"], "Create “ai”"],
      ["HIRING", ["Hiring"], null],
      ["  hiring ", ["Hiring"], null],
      ["Hire", [], "Create “Hire”"],
    ];
    for (const [typed, listed, create] of cases) {
      await find.fill(typed);
      await expect.poll(() => picker.locator("li button[aria-pressed]").allTextContents(), { message: typed }).toEqual(listed);
      expect(await picker.getByRole("button", { name: /^Create/ }).allTextContents(), typed).toEqual(create ? [create] : []);
    }
    await find.fill("");
    expect(await picker.getByRole("button", { name: "Hiring", exact: true }).getAttribute("aria-pressed")).toBe("true");
  });

  it("toggles a tag at once, sends every chosen id, and puts the choice back when refused", async () => {
    const { page, picker } = await openPicker();
    const backend = get().backend;
    backend.on("update_idea", ({ id }) => ({ ...sampleBoard().ideas.find((i) => i.id === id)!, tags: [tags[0], tags[1]] }));
    await picker.getByRole("button", { name: "AI tools", exact: true }).click();
    expect(await picker.getByRole("button", { name: "AI tools", exact: true }).getAttribute("aria-pressed")).toBe("true");
    await expect.poll(() => backend.calls.filter((c) => c.command === "update_idea").map((c) => c.args)).toEqual([
      { id: "i1", change: { body: null, tagIds: ["t1", "t2"], refIds: null } },
    ]);

    backend.on("update_idea", refuse("The idea is gone."));
    await picker.getByRole("button", { name: "Fundraising", exact: true }).click();
    await expect.poll(() => picker.getByRole("button", { name: "Fundraising", exact: true }).getAttribute("aria-pressed")).toBe("false");
    await page.getByText("The idea is gone.").waitFor();
  });

  it("creates a typed tag with Enter and chooses it, and gives the text back when that fails", async () => {
    const { page, picker } = await openPicker();
    const backend = get().backend;
    const find = picker.getByRole("textbox", { name: "Find or create a tag" });
    backend.on("add_content_tag", refuse("Tag names are at most 40 characters."));
    await find.fill("Launch");
    await find.press("Enter");
    await page.getByText("Tag names are at most 40 characters.").waitFor();
    await expect.poll(() => find.inputValue()).toBe("Launch");
    expect(await picker.locator("li button[aria-pressed]").allTextContents()).toEqual([]);
    await expect.poll(() => backend.count("update_idea")).toBe(0);

    backend.on("add_content_tag", ({ name }) => contentTag("t9", name));
    backend.on("update_idea", ({ id }) => sampleBoard().ideas.find((i) => i.id === id)!);
    await find.press("Enter");
    await expect.poll(() => backend.calls.filter((c) => c.command === "update_idea").map((c) => c.args)).toEqual([
      { id: "i1", change: { body: null, tagIds: ["t1", "t9"], refIds: null } },
    ]);
    await expect.poll(() => backend.calls.filter((c) => c.command === "add_content_tag").map((c) => c.args)).toEqual([{ name: "Launch" }, { name: "Launch" }]);
  });

  it("renames and removes a tag in the list", async () => {
    const { picker, board } = await openPicker();
    const backend = get().backend;
    backend
      .on("rename_content_tag", ({ id, name }) => {
        board.tags = board.tags!.map((t) => (t.id === id ? contentTag(id, name) : t));
        return contentTag(id, name);
      })
      .on("remove_content_tag", ({ id }) => {
        board.tags = board.tags!.filter((t) => t.id !== id);
        return true;
      });
    const row = picker.locator("li").filter({ hasText: "AI tools" });
    await row.hover();
    await row.getByRole("button", { name: "Rename AI tools" }).click();
    const name = picker.getByRole("textbox", { name: "The tag's new name" });
    await name.fill("AI");
    await name.press("Enter");
    await expect.poll(() => backend.calls.filter((c) => c.command === "rename_content_tag").map((c) => c.args)).toEqual([{ id: "t2", name: "AI" }]);
    await expect.poll(() => picker.locator("li button[aria-pressed]").allTextContents()).toEqual(["Hiring", "AI", "Fundraising"]);

    const gone = picker.locator("li").filter({ hasText: "Fundraising" });
    await gone.hover();
    await gone.getByRole("button", { name: "Remove Fundraising" }).click();
    await expect.poll(() => picker.locator("li button[aria-pressed]").allTextContents()).not.toContain("Fundraising");
    await expect.poll(() => backend.calls.filter((c) => c.command === "remove_content_tag").map((c) => c.args)).toEqual([{ id: "t3" }]);
  });

  it("asks for a name when the org has no tag yet", async () => {
    const { picker } = await openPicker([]);
    await picker.getByText("Type a tag's name to create it.").waitFor();
  });
});

describe("the activity feed", () => {
  it("merges the created event with the threads, holding it back while older threads remain", async () => {
    const later = { resolve: (_: unknown) => {} };
    const second = new Promise((resolve) => (later.resolve = resolve));
    const shown = idea("i1", "g1", "Hiring plan", { createdAt: AT });
    serveIdea(get().backend, shown, (from) =>
      from === null ? { comments: [comment("c1", AT - 5000)], next: "p2" } : second.then(() => ({ comments: [comment("c2", AT - 1000), comment("c3", AT + 1000)], next: null })),
    );
    const page = await openPage(get(), AT_IDEAS);
    await openIdea(page, "Hiring plan");
    await expect.poll(() => feedLines(page)).toEqual(["comment Comment c1"]);
    later.resolve(null);
    await expect.poll(() => feedLines(page)).toEqual(["comment Comment c1", "comment Comment c2", "Bo Diaz created the idea", "comment Comment c3"]);
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "idea_comments").map((c) => c.args)).toEqual([
      { id: "i1", from: null },
      { id: "i1", from: "p2" },
    ]);
  });

  it("sends a comment and a reply, shows each at once and gives the text back when refused", async () => {
    const shown = idea("i1", "g1", "Hiring plan");
    serveIdea(get().backend, shown, () => ({ comments: [comment("c1", AT + 10)], next: null }));
    const backend = get().backend;
    const page = await openPage(get(), AT_IDEAS);
    await openIdea(page, "Hiring plan");
    const box = feed(page).getByRole("textbox", { name: "Leave a comment" });
    const send = feed(page).getByRole("button", { name: "Comment", exact: true });
    expect(await send.isDisabled()).toBe(true);

    let answer: (v: unknown) => void = () => {};
    backend.on("comment_on_idea", () => new Promise((resolve) => (answer = resolve)) as never);
    await box.click();
    await page.keyboard.type("Numbers, please");
    await page.keyboard.press("Control+Enter");
    await expect.poll(() => feedLines(page)).toEqual(["Bo Diaz created the idea", "comment Comment c1", "comment Numbers, please"]);
    await expect.poll(() => box.textContent()).toBe("");
    answer(refuse("You're offline."));
    await expect.poll(() => box.textContent()).toBe("Numbers, please");
    await expect.poll(() => feedLines(page)).toEqual(["Bo Diaz created the idea", "comment Comment c1"]);

    backend.on("comment_on_idea", ({ body, replyTo }) => comment("c9", AT + 20, { body, parentId: replyTo ?? null }));
    const reply = feed(page).getByRole("textbox", { name: "Leave a reply" });
    await reply.click();
    await page.keyboard.type("Agreed");
    await feed(page).getByRole("button", { name: "Reply", exact: true }).click();
    await expect.poll(() => backend.calls.filter((c) => c.command === "comment_on_idea").map((c) => c.args)).toEqual([
      { id: "i1", body: "Numbers, please", replyTo: null },
      { id: "i1", body: "Agreed", replyTo: "c1" },
    ]);
  });

  it("offers Edit and Delete to the author, only Delete to an admin, nothing to others", async () => {
    const threads = [comment("mine", AT + 10, { createdBy: "u-ada" }), comment("theirs", AT + 20, { createdBy: "u-bo" })];
    const cases: { role: "admin" | "member"; mine: string[]; theirs: string[] }[] = [
      { role: "admin", mine: ["Edit", "Delete"], theirs: ["Delete"] },
      { role: "member", mine: ["Edit", "Delete"], theirs: [] },
    ];
    for (const { role, mine, theirs } of cases) {
      get().backend.reset();
      serveIdea(get().backend, idea("i1", "g1", "Hiring plan"), () => ({ comments: threads, next: null }));
      get().backend.on("account", { state: "signed-in", user: { id: "u-ada", email: "ada@example.com", name: "Ada Lovelace", pictureAt: null }, orgs: [{ id: "o-north", name: "Northwind", role }], org: "o-north" });
      const page = await openPage(get(), AT_IDEAS);
      await openIdea(page, "Hiring plan");
      const actions = async (id: string) => {
        const thread = feed(page).locator("article").filter({ hasText: `Comment ${id}` });
        const menu = thread.getByRole("button", { name: "Comment actions" });
        if ((await menu.count()) === 0) return [];
        await menu.click();
        const items = await thread.getByRole("menuitem").allTextContents();
        await page.keyboard.press("Escape");
        return items;
      };
      expect(await actions("mine"), role).toEqual(mine);
      expect(await actions("theirs"), role).toEqual(theirs);
      await page.context().close();
    }
  });

  it("edits a comment in place and deletes another at once", async () => {
    let comments = [comment("c1", AT + 10, { createdBy: "u-ada" }), comment("c2", AT + 20, { createdBy: "u-ada" })];
    let answer: (v: unknown) => void = () => {};
    const removed = new Promise((resolve) => (answer = resolve));
    serveIdea(get().backend, idea("i1", "g1", "Hiring plan"), () => ({ comments, next: null }));
    const backend = get().backend;
    backend
      .on("edit_idea_comment", ({ id, body }) => comment(id, AT + 10, { body, updatedAt: AT + 99 }))
      // Held until the hidden comment was seen gone, so "at once" is what is checked.
      .on("remove_idea_comment", ({ id }) =>
        removed.then(() => {
          comments = comments.filter((c) => c.id !== id);
          return true;
        }) as never,
      );
    const page = await openPage(get(), AT_IDEAS);
    await openIdea(page, "Hiring plan");
    const first = feed(page).locator("article").filter({ hasText: "Comment c1" });
    await first.getByRole("button", { name: "Comment actions" }).click();
    await first.getByRole("menuitem", { name: "Edit" }).click();
    const field = feed(page).getByRole("textbox", { name: "The comment" });
    await expect.poll(() => field.evaluate((el) => el === document.activeElement)).toBe(true);
    await page.keyboard.press("End");
    await page.keyboard.type(" more");
    await page.keyboard.press("Control+Enter");
    await expect.poll(() => backend.calls.filter((c) => c.command === "edit_idea_comment").map((c) => c.args)).toEqual([{ id: "c1", body: "Comment c1 more" }]);

    const second = feed(page).locator("article").filter({ hasText: "Comment c2" });
    await second.getByRole("button", { name: "Comment actions" }).click();
    await second.getByRole("menuitem", { name: "Delete" }).click();
    await expect.poll(() => feedLines(page)).not.toContain("comment Comment c2");
    const reads = () => backend.calls.filter((c) => c.command === "idea_comments").length;
    const before = reads();
    answer(null);
    await expect.poll(() => backend.calls.filter((c) => c.command === "remove_idea_comment").map((c) => c.args)).toEqual([{ id: "c2" }]);
    await expect.poll(reads).toBeGreaterThan(before);
    expect(await feedLines(page)).not.toContain("comment Comment c2");
  });
});

const announced = (page: Page) => page.locator('[id^="DndLiveRegion"]').textContent();

/** Drags with the pointer from a card's middle to a point, in steps so that the sensor sees it move. */
async function dragTo(page: Page, from: ReturnType<Page["locator"]>, to: { x: number; y: number }) {
  const box = (await from.boundingBox())!;
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2 + 10, box.y + box.height / 2 + 10, { steps: 3 });
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
}

const moves = () => get().backend.calls.filter((c) => c.command === "move_idea").map((c) => c.args);

describe("the board's columns", () => {
  it("counts the group's ideas, or only the cards shown while a search or a tag narrows it", async () => {
    const board = sampleBoard();
    board.groups[0] = group("g1", "New", 0, 40);
    board.tags = [contentTag("t1", "Hiring")];
    board.ideas[2] = { ...board.ideas[2], tags: [contentTag("t1", "Hiring")] };
    serveBoard(get().backend, board);
    const page = await openPage(get(), AT_IDEAS);
    const count = () => column(page, "New").locator("[data-count]").textContent();
    await expect.poll(count).toBe("40");

    await page.getByRole("searchbox", { name: "Search ideas" }).fill("  hiring ");
    await expect.poll(() => cardTitles(page, "New")).toEqual(["Hiring plan", "Hiring engineers"]);
    await expect.poll(count).toBe("2");
    // Each column asks for itself, in whatever order their answers let them.
    const searched = get().backend.calls.filter((c) => c.command === "ideas" && (c.args.filter as { search: string | null }).search !== null);
    const byGroup = (c: (typeof searched)[number]) => (c.args.filter as { group: string }).group;
    expect(searched.sort((a, b) => byGroup(a).localeCompare(byGroup(b))).map((c) => c.args)).toEqual([
      { filter: { group: "g1", tag: null, search: "hiring" }, from: null },
      { filter: { group: "g2", tag: null, search: "hiring" }, from: null },
      { filter: { group: "g3", tag: null, search: "hiring" }, from: null },
    ]);

    await page.getByRole("searchbox", { name: "Search ideas" }).fill("");
    await page.getByRole("button", { name: /, Tag$/ }).click();
    await page.getByRole("menuitemradio", { name: "Hiring" }).click();
    await expect.poll(() => cardTitles(page, "New")).toEqual(["Hiring engineers"]);
    await expect.poll(count).toBe("1");
  });

  it("keeps a tag chosen while a cleared search is still waiting to go out", async () => {
    const board = sampleBoard();
    board.tags = [contentTag("t1", "Hiring")];
    board.ideas[2] = { ...board.ideas[2], tags: [contentTag("t1", "Hiring")] };
    serveBoard(get().backend, board);
    // On a clock the test moves, so that the tag is surely chosen before the search's wait ends.
    const context = await get().browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.clock.install();
    await context.addInitScript((items) => {
      for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v);
    }, AT_IDEAS);
    const page = await context.newPage();
    await page.goto(get().origin);
    const search = page.getByRole("searchbox", { name: "Search ideas" });
    await search.fill("hiring");
    await page.clock.runFor(1_000);
    await expect.poll(() => cardTitles(page, "New")).toEqual(["Hiring plan", "Hiring engineers"]);

    await search.fill("");
    await page.getByRole("button", { name: /, Tag$/ }).click();
    await page.getByRole("menuitemradio", { name: "Hiring" }).click();
    await page.clock.runFor(1_000);
    await expect.poll(() => cardTitles(page, "New")).toEqual(["Hiring engineers"]);
    expect(await page.getByRole("button", { name: /, Tag$/ }).textContent()).toContain("Hiring");
    await context.close();
  });

  it("adds an idea at the top at once, and gives its text back when refused", async () => {
    const board = sampleBoard();
    serveBoard(get().backend, board);
    const backend = get().backend;
    const page = await openPage(get(), AT_IDEAS);
    await column(page, "Drafting").hover();
    await page.getByRole("button", { name: "A new idea in Drafting" }).click();
    const box = page.getByRole("textbox", { name: "A new idea in Drafting" });
    await expect.poll(() => box.evaluate((el) => el === document.activeElement)).toBe(true);

    let answer: (v: unknown) => void = () => {};
    backend.on("add_idea", () => new Promise((resolve) => (answer = resolve)) as never);
    await box.fill("Customer story");
    await box.press("Enter");
    await expect.poll(() => cardTitles(page, "Drafting")).toEqual(["Customer story", "Pricing page"]);
    expect(await box.inputValue()).toBe("");
    expect(await column(page, "Drafting").locator("[data-count]").textContent()).toBe("2");
    answer(refuse("The group is gone."));
    await expect.poll(() => box.inputValue()).toBe("Customer story");
    expect(await cardTitles(page, "Drafting")).toEqual(["Pricing page"]);
    await expect.poll(() => backend.calls.filter((c) => c.command === "add_idea").map((c) => c.args)).toEqual([
      { idea: { body: "Customer story", groupId: "g2", tagIds: [], refIds: [] } },
    ]);
    await box.press("Escape");
    await expect.poll(() => box.count()).toBe(0);
  });

  it("takes a card's title from its first line of text, past an image", async () => {
    const board = sampleBoard();
    board.ideas[3] = idea("i4", "g2", "![chart.png](asset:a1)\n\n**Pricing** page\n- three tiers\n- one annual", { updatedAt: AT });
    serveBoard(get().backend, board);
    const page = await openPage(get(), AT_IDEAS);
    const card = cards(page, "Drafting").first();
    await expect.poll(() => card.getAttribute("aria-label")).toBe("Pricing page");
    expect(await card.locator("p").textContent()).toBe("three tiers\none annual");
  });

  it("names, adds and removes groups, each shown at once", async () => {
    const board = sampleBoard();
    serveBoard(get().backend, board);
    const backend = get().backend;
    backend
      .on("rename_idea_group", ({ id, name }) => ({ ...board.groups.find((g) => g.id === id)!, name }))
      .on("add_idea_group", ({ name }) => {
        board.groups = [...board.groups, group("g9", name, 3)];
        return board.groups[3];
      })
      .on("remove_idea_group", true);
    const page = await openPage(get(), AT_IDEAS);
    const name = column(page, "Ready").getByRole("textbox", { name: "The group's name" });
    await name.fill("Shipped");
    await name.press("Enter");
    await expect.poll(() => backend.calls.filter((c) => c.command === "rename_idea_group").map((c) => c.args)).toEqual([{ id: "g3", name: "Shipped" }]);

    const adding = page.getByRole("textbox", { name: "A new group" });
    await adding.fill("Later");
    await adding.press("Enter");
    await column(page, "Later").waitFor();
    await expect.poll(() => backend.calls.filter((c) => c.command === "add_idea_group").map((c) => c.args)).toEqual([{ name: "Later" }]);

    await column(page, "Drafting").hover();
    await column(page, "Drafting").getByRole("button", { name: "Remove Drafting" }).click();
    await expect.poll(() => backend.calls.filter((c) => c.command === "remove_idea_group").map((c) => c.args)).toEqual([{ id: "g2" }]);
  });
});

describe("dragging cards", () => {
  it("computes each drop's group and index, and sends nothing for a drop on its own place", async () => {
    const cases: { name: string; card: string; target: (page: Page) => Promise<{ x: number; y: number }>; sent: unknown[]; after?: [string, string[]] }[] = [
      {
        name: "on its own place",
        card: "Launch recap",
        target: async (page) => centre(await cards(page, "New").nth(1).boundingBox()),
        sent: [],
      },
      {
        name: "below another column's last card: that column's end",
        card: "Hiring plan",
        target: async (page) => {
          const last = (await cards(page, "Drafting").last().boundingBox())!;
          return { x: last.x + last.width / 2, y: last.y + last.height + 40 };
        },
        sent: [{ id: "i1", groupId: "g2", index: 1 }],
        after: ["Drafting", ["Pricing page", "Hiring plan"]],
      },
      {
        name: "on a card of another column: its place",
        card: "Launch recap",
        target: async (page) => centre(await cards(page, "Drafting").first().boundingBox()),
        sent: [{ id: "i2", groupId: "g2", index: 0 }],
        after: ["Drafting", ["Launch recap", "Pricing page"]],
      },
      {
        name: "into an empty column",
        card: "Hiring engineers",
        target: async (page) => centre(await column(page, "Ready").boundingBox()),
        sent: [{ id: "i3", groupId: "g3", index: 0 }],
        after: ["Ready", ["Hiring engineers"]],
      },
    ];
    for (const c of cases) {
      get().backend.reset();
      serveBoard(get().backend, sampleBoard());
      get().backend.on("move_idea", ({ id }) => sampleBoard().ideas.find((i) => i.id === id)!);
      const page = await openPage(get(), AT_IDEAS);
      await expect.poll(() => cardTitles(page, "New")).toEqual(["Hiring plan", "Launch recap", "Hiring engineers"]);
      await dragTo(page, page.getByRole("button", { name: c.card, exact: true }), await c.target(page));
      await expect.poll(() => announced(page), { message: c.name }).toMatch(/was dropped/);
      await expect.poll(() => moves(), { message: c.name }).toEqual(c.sent);
      if (c.after) expect(await cardTitles(page, c.after[0]), c.name).toEqual(c.after[1]);
      await page.context().close();
    }
  });

  it("starts a drag only past 8 px, and never from a press in a focused text entry", async () => {
    serveIdea(get().backend, sampleBoard().ideas[0]);
    const page = await openPage(get(), AT_IDEAS);
    await expect.poll(() => cardTitles(page, "New")).toHaveLength(3);
    const name = column(page, "New").getByRole("textbox", { name: "The group's name" });
    const cases: { name: string; press: () => Promise<{ x: number; y: number }>; by: number; picked: string | null; opens?: boolean }[] = [
      // Short of the distance the press stays a click, which opens the idea.
      { name: "a card moved 6 px", press: async () => centre(await cards(page, "New").first().boundingBox()), by: 6, picked: null, opens: true },
      { name: "a card moved 12 px", press: async () => centre(await cards(page, "New").first().boundingBox()), by: 12, picked: "Picked up “Hiring plan”." },
      {
        name: "a column's focused name",
        press: async () => {
          await name.focus();
          return centre(await name.boundingBox());
        },
        by: 40,
        picked: null,
      },
      {
        name: "a column's name not focused",
        press: async () => {
          await name.evaluate((el) => (el as HTMLElement).blur());
          return centre(await name.boundingBox());
        },
        by: 40,
        picked: "Picked up New.",
      },
    ];
    for (const c of cases) {
      const at = await c.press();
      await page.mouse.move(at.x, at.y);
      await page.mouse.down();
      await page.mouse.move(at.x + c.by, at.y, { steps: 4 });
      if (c.picked) await expect.poll(() => announced(page), { message: c.name }).toBe(c.picked);
      // The sensor starts a drag on the move itself, so by now a pick-up would have been heard.
      else expect(await announced(page), c.name).not.toMatch(/^Picked up/);
      await page.keyboard.press("Escape");
      await page.mouse.up();
      if (c.opens) {
        await page.getByRole("textbox", { name: "The idea" }).waitFor();
        await page.keyboard.press("Escape");
        await cards(page, "New").first().waitFor();
      }
      // Each case starts from a quiet board: the cancelled drag's sentence is what was heard last.
      if (c.picked) await expect.poll(() => announced(page), { message: c.name }).toMatch(/cancelled/);
    }
    await expect.poll(() => moves()).toEqual([]);
  });

  // A picked-up card hears keys only once dnd-kit has added its listener, in a task after the pick.
  const keysHeard = (page: Page) => page.evaluate(() => new Promise((done) => setTimeout(done)));

  it("moves a card with Space, the arrows and Space, and tells each step", async () => {
    serveBoard(get().backend, sampleBoard());
    get().backend.on("move_idea", ({ id }) => sampleBoard().ideas.find((i) => i.id === id)!);
    const page = await openPage(get(), AT_IDEAS);
    const card = page.getByRole("button", { name: "Hiring plan", exact: true });
    await card.focus();
    const steps: [string, string][] = [
      ["Space", "Picked up “Hiring plan”."],
      ["ArrowRight", "“Hiring plan” is over “Pricing page”."],
      ["ArrowDown", "“Hiring plan” is over Drafting."],
      ["Space", "“Hiring plan” was dropped on Drafting."],
    ];
    for (const [key, sentence] of steps) {
      await page.keyboard.press(key);
      await expect.poll(() => announced(page), { message: key }).toBe(sentence);
      await keysHeard(page);
    }
    await expect.poll(moves).toEqual([{ id: "i1", groupId: "g2", index: 1 }]);
    expect(await cardTitles(page, "Drafting")).toEqual(["Pricing page", "Hiring plan"]);

    const other = page.getByRole("button", { name: "Launch recap", exact: true });
    await other.focus();
    for (const [key, sentence] of [
      ["Space", "Picked up “Launch recap”."],
      ["Escape", "Moving “Launch recap” was cancelled; it is back where it was."],
      ["Space", "Picked up “Launch recap”."],
      ["Space", "“Launch recap” was dropped where it was."],
    ] as const) {
      await page.keyboard.press(key);
      await expect.poll(() => announced(page), { message: key }).toBe(sentence);
      await keysHeard(page);
    }
    await expect.poll(() => moves()).toHaveLength(1);
  });

  it("keeps a taken move shown 1,500 ms over a stale refetch, and drops a refused one at once", async () => {
    serveBoard(get().backend, sampleBoard());
    const backend = get().backend;
    let answered = 0;
    backend.on("move_idea", ({ id }) => {
      answered = Date.now();
      return sampleBoard().ideas.find((i) => i.id === id)!;
    });
    const page = await openPage(get(), AT_IDEAS);
    await expect.poll(() => cardTitles(page, "New")).toHaveLength(3);
    await dragTo(page, page.getByRole("button", { name: "Hiring plan", exact: true }), centre(await column(page, "Ready").boundingBox()));
    await expect.poll(moves).toHaveLength(1);
    // The server's lists still hold the old places: the shown move outlasts this refetch.
    const before = backend.count("ideas");
    await notify(page, ["ideas"]);
    await expect.poll(() => backend.count("ideas")).toBeGreaterThan(before);
    expect(await cardTitles(page, "Ready")).toEqual(["Hiring plan"]);
    await expect.poll(() => cardTitles(page, "New"), { timeout: 5000 }).toEqual(["Hiring plan", "Launch recap", "Hiring engineers"]);
    expect(Date.now() - answered).toBeGreaterThanOrEqual(1400);

    backend.on("move_idea", refuse("The idea is gone."));
    await dragTo(page, page.getByRole("button", { name: "Launch recap", exact: true }), centre(await column(page, "Ready").boundingBox()));
    await page.getByText("The idea is gone.").waitFor();
    await expect.poll(() => cardTitles(page, "Ready")).toEqual([]);
    expect(await cardTitles(page, "New")).toEqual(["Hiring plan", "Launch recap", "Hiring engineers"]);
  });

  it("moves a column by its header and sends the new order", async () => {
    serveBoard(get().backend, sampleBoard());
    get().backend.on("order_idea_groups", ({ ids }) => ids.map((id, position) => ({ ...sampleBoard().groups.find((g) => g.id === id)!, position })));
    const page = await openPage(get(), AT_IDEAS);
    await expect.poll(() => cardTitles(page, "New")).toHaveLength(3);
    const header = page.getByRole("button", { name: "The column Ready" });
    await header.locator("svg").first().hover();
    const from = (await header.locator("svg").first().boundingBox())!;
    await page.mouse.move(from.x + 5, from.y + 5);
    await page.mouse.down();
    await page.mouse.move(from.x + 15, from.y + 15, { steps: 3 });
    await page.mouse.move(centre(await column(page, "New").boundingBox()).x, from.y + 20, { steps: 8 });
    await page.mouse.up();
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "order_idea_groups").map((c) => c.args)).toEqual([{ ids: ["g3", "g1", "g2"] }]);
    expect(await page.getByRole("list", { name: "The board" }).locator(":scope > [role=\"listitem\"]").evaluateAll((els) => els.map((el) => el.getAttribute("aria-label")))).toEqual(["Ready", "New", "Drafting"]);
  });
});

function centre(box: { x: number; y: number; width: number; height: number } | null) {
  return { x: box!.x + box!.width / 2, y: box!.y + box!.height / 2 };
}

describe("the idea page", () => {
  const editorText = (page: Page) => page.getByRole("textbox", { name: "The idea" }).evaluate((el) => (el as unknown as { editor: { state: { doc: { textContent: string } } } }).editor.state.doc.textContent);

  it("saves the body 600 ms after the last change, never a blank one", async () => {
    const shown = idea("i1", "g1", "Hiring plan");
    serveIdea(get().backend, shown);
    const backend = get().backend;
    backend.on("update_idea", ({ id, change }) => ({ ...shown, id, body: change.body ?? shown.body, updatedAt: AT + 5 }));
    const page = await openPage(get(), AT_IDEAS);
    await openIdea(page, "Hiring plan");
    const body = page.getByRole("textbox", { name: "The idea" });
    await body.click();
    await page.keyboard.press("End");
    await expect.poll(() => body.evaluate((el) => el.contains(document.activeElement))).toBe(true);
    await page.keyboard.type(" now");
    await expect.poll(() => editorText(page)).toBe("Hiring plan now");
    await expect.poll(() => backend.calls.filter((c) => c.command === "update_idea").map((c) => c.args)).toEqual([
      { id: "i1", change: { body: "Hiring plan now", tagIds: null, refIds: null } },
    ]);

    await page.keyboard.press("Control+a");
    await page.keyboard.press("Backspace");
    await expect.poll(() => editorText(page)).toBe("");
    // A later edit saves: the blank text in between was never sent.
    await page.keyboard.type("Second");
    await expect.poll(() => backend.count("update_idea")).toBe(2);
    await expect.poll(() => backend.calls.filter((c) => c.command === "update_idea").map((c) => (c.args.change as { body: string }).body)).toEqual(["Hiring plan now", "Second"]);
  });

  it("goes back to the board on a plain Escape, not on one inside a field", async () => {
    serveIdea(get().backend, idea("i1", "g1", "Hiring plan"));
    const page = await openPage(get(), AT_IDEAS);
    await openIdea(page, "Hiring plan");
    expect(await page.getByRole("navigation", { name: "Where you are" }).innerText()).toContain("Hiring plan");
    await page.getByRole("textbox", { name: "The idea" }).click();
    await page.keyboard.press("Escape");
    expect(await page.getByRole("textbox", { name: "The idea" }).count()).toBe(1);
    await page.getByRole("heading", { name: "Activity" }).click();
    await page.keyboard.press("Escape");
    await column(page, "New").waitFor();
  });

  it("shows its properties and moves it to another group's top", async () => {
    const shown = idea("i1", "g1", "Hiring plan", { createdBy: "u-cy", tags: [contentTag("t1", "Hiring")] });
    serveIdea(get().backend, shown);
    get().backend.on("move_idea", ({ id, groupId }) => ({ ...shown, id, groupId }));
    const page = await openPage(get(), AT_IDEAS);
    await openIdea(page, "Hiring plan");
    const properties = page.getByRole("region", { name: "The idea's properties" });
    expect(await properties.locator('[data-property="Written by"]').innerText()).toContain("Cy Ito");
    expect(await properties.locator('[data-property="Tags"]').innerText()).toContain("Hiring");
    await properties.getByRole("button", { name: "Status" }).click();
    await page.getByRole("menuitemradio", { name: "Ready" }).click();
    await expect.poll(() => moves()).toEqual([{ id: "i1", groupId: "g3", index: 0 }]);
  });

  it("opens the draft editor in place of the idea", async () => {
    serveIdea(get().backend, idea("i1", "g1", "Hiring plan"));
    const page = await openPage(get(), AT_IDEAS);
    await openIdea(page, "Hiring plan");
    await page.screenshot({ path: "/tmp/idea-page.png" });
    await page.getByRole("button", { name: "Draft a post" }).click();
    await page.locator('[data-view="draft"]').waitFor({ state: "attached" });
    expect(await page.getByRole("textbox", { name: "The idea" }).count()).toBe(0);
  });

  it("asks the agent with the idea referenced in a new chat's draft", async () => {
    serveIdea(get().backend, idea("i1", "g1", "Hiring plan"));
    get().backend.on("chats", []);
    const page = await openPage(get(), AT_IDEAS);
    await openIdea(page, "Hiring plan");
    await page.getByRole("button", { name: "Ask the agent" }).click();
    const box = page.getByRole("textbox", { name: "Message the Quorvel agent" });
    await expect.poll(() => box.textContent()).toContain("Let's draft a post from this idea.");
    expect(await box.locator("[data-reference-chip]").allTextContents()).toEqual([expect.stringContaining("Hiring plan")]);
  });

  it("opens when another part of the window asks to show the idea", async () => {
    serveIdea(get().backend, idea("i1", "g1", "Hiring plan"));
    const page = await openPage(get(), AT_IDEAS);
    await column(page, "New").waitFor();
    await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "idea", id: "i1", page: "ideas" } })));
    await page.getByRole("textbox", { name: "The idea" }).waitFor();
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "idea").map((c) => c.args)).toEqual([{ id: "i1" }]);
  });
});

describe("the idea's issues", () => {
  it("creates an issue from the idea and says its number", async () => {
    serveIdea(get().backend, idea("i1", "g1", "Hiring plan\nmore words"));
    const backend = get().backend;
    backend.on("add_issue", ({ issue: asked }) => issue("iss12", 12, asked.title, { ideas: [{ id: "i1", title: "Hiring plan" }] }));
    const page = await openPage(get(), AT_IDEAS);
    await openIdea(page, "Hiring plan");
    await page.getByText("No issue carries it out yet.").waitFor();
    await page.getByRole("button", { name: "Create an issue from this idea" }).click();
    await page.getByText("#12 created").waitFor();
    await expect.poll(() => backend.calls.filter((c) => c.command === "add_issue").map((c) => c.args)).toEqual([
      {
        issue: { title: "Hiring plan", description: null, status: "todo", priority: "none", assigneeId: null, dueOn: null, labelIds: [], parentId: null, projectId: null, ideaIds: ["i1"] },
      },
    ]);
  });

  it("links an open issue and unlinks one, each shown at once, by sending the issue's changed ideas", async () => {
    const shown = idea("i1", "g1", "Hiring plan", { issues: [linked("iss3", 3, "Write the brief", { assigneeId: "u-bo" })] });
    serveIdea(get().backend, shown);
    const backend = get().backend;
    const open = [issue("iss3", 3, "Write the brief"), issue("iss7", 7, "Fix pricing", { ideas: [{ id: "i8", title: "Other" }] })];
    backend
      .on("issues", { issues: open, next: null })
      .on("issue", ({ key }) => (key === "iss7" ? open[1] : { ...open[0], ideas: [{ id: "i8", title: "Other" }, { id: "i1", title: "Hiring plan" }] }))
      .on("update_issue", ({ key, change }) => {
        // The idea read again lists what the issues now carry out.
        const ideaIds = (change as { ideaIds: string[] | null }).ideaIds ?? [];
        const others = current.issues.filter((one) => one.id !== key);
        current = { ...current, issues: ideaIds.includes("i1") ? [...others, linked("iss7", 7, "Fix pricing")] : others };
        return open.find((i) => i.id === key)!;
      });
    let current = shown;
    backend.on("idea", () => current);
    const page = await openPage(get(), AT_IDEAS);
    await openIdea(page, "Hiring plan");
    const panel = page.getByRole("region", { name: "Issues" });
    await panel.getByText("Write the brief").waitFor();
    await expect.poll(() => backend.calls.filter((c) => c.command === "issues").map((c) => c.args)).toEqual([
      { filter: { statuses: ["backlog", "todo", "in-progress", "in-review"], priorities: [], assignee: null, label: null, parent: null, project: null, search: null }, from: null },
    ]);

    await panel.getByRole("button", { name: "Link an issue" }).click();
    await expect.poll(() => page.getByRole("menuitemradio").allTextContents()).toEqual(["#7 Fix pricing"]);
    await page.getByRole("searchbox", { name: "Link an issue…" }).fill("zzz");
    await expect.poll(() => page.getByRole("menuitemradio").count()).toBe(0);
    await page.getByRole("searchbox", { name: "Link an issue…" }).fill("pric");
    await page.getByRole("menuitemradio", { name: "#7 Fix pricing" }).click();
    await panel.getByText("Fix pricing").waitFor();
    const nothing = { title: null, status: null, priority: null, assigneeId: null, dueOn: null, labelIds: null, parentId: null, projectId: null };
    await expect.poll(() => backend.calls.filter((c) => c.command === "update_issue").map((c) => c.args)).toEqual([{ key: "iss7", change: { ...nothing, ideaIds: ["i8", "i1"] } }]);

    const row = panel.locator("li").filter({ hasText: "Write the brief" });
    await row.hover();
    await row.getByRole("button", { name: "Unlink this issue" }).click();
    await expect.poll(() => panel.locator("li").filter({ hasText: "Write the brief" }).count()).toBe(0);
    await expect.poll(() => backend.calls.filter((c) => c.command === "update_issue").map((c) => c.args)).toEqual([
      { key: "iss7", change: { ...nothing, ideaIds: ["i8", "i1"] } },
      { key: "iss3", change: { ...nothing, ideaIds: ["i8"] } },
    ]);
    await expect.poll(() => backend.calls.filter((c) => c.command === "issue").map((c) => c.args)).toEqual([{ key: "iss7" }, { key: "iss3" }]);
  });
});
