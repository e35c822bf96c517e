import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { ContentTag, Idea, IdeaGroup, Member } from "../src/ipc/generated";
import { notify, openPage, serveWorking, sharedHarness } from "./browser";
import { refuse, type FakeBackend } from "./fake-backend";
import { AT, AT_IDEAS, comment, contentTag, group, idea, issue, linked, member } from "./ideas.fixtures";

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
const titles = (page: Page, name: string) => cards(page, name).locator("bdi").first().allTextContents();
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
    expect(backend.count("update_idea")).toBe(0);

    backend.on("add_content_tag", ({ name }) => contentTag("t9", name));
    backend.on("update_idea", ({ id }) => sampleBoard().ideas.find((i) => i.id === id)!);
    await find.press("Enter");
    await expect.poll(() => backend.calls.filter((c) => c.command === "update_idea").map((c) => c.args)).toEqual([
      { id: "i1", change: { body: null, tagIds: ["t1", "t9"], refIds: null } },
    ]);
    expect(backend.calls.filter((c) => c.command === "add_content_tag").map((c) => c.args)).toEqual([{ name: "Launch" }, { name: "Launch" }]);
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
    expect(backend.calls.filter((c) => c.command === "remove_content_tag").map((c) => c.args)).toEqual([{ id: "t3" }]);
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
    expect(get().backend.calls.filter((c) => c.command === "idea_comments").map((c) => c.args)).toEqual([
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
    serveIdea(get().backend, idea("i1", "g1", "Hiring plan"), () => ({ comments: [comment("c1", AT + 10, { createdBy: "u-ada" }), comment("c2", AT + 20, { createdBy: "u-ada" })], next: null }));
    const backend = get().backend;
    backend.on("edit_idea_comment", ({ id, body }) => comment(id, AT + 10, { body, updatedAt: AT + 99 })).on("remove_idea_comment", true);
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
    expect(backend.calls.filter((c) => c.command === "remove_idea_comment").map((c) => c.args)).toEqual([{ id: "c2" }]);
  });
});
