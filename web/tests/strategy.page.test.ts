// Content › Strategy against the scripted back end: which draft counts, saving and publishing what
// the page sends, who sees which controls, the field kinds' rules, and two editors on one strategy.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import type { Strategy } from "../src/ipc/generated";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { FakeRelay, joinRelay, pageHeader, relayThrough } from "./fake-relay";
import { signedIn } from "./fixtures";
import { bensOwn, draftOf, memberPublished, MEMBERS, payroll, pillar, published, version } from "./strategy.fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

const ON_STRATEGY = {
  "remembered:screen": '"content"',
  "remembered:pages": JSON.stringify({ leads: "leads", content: "strategy", work: "mine", settings: "account" }),
};

type Serve = { strategy?: Strategy; draft?: ReturnType<typeof draftOf> | null; admin?: boolean };

let relay: FakeRelay;

function serve({ strategy = payroll(), draft = null, admin = true }: Serve = {}): void {
  const { backend } = get();
  serveWorking(backend);
  relay = new FakeRelay();
  relayThrough(backend, relay);
  const standing = signedIn();
  backend
    .on("account", (_, headers) => {
      const user = MEMBERS.find((m) => m.name.toLowerCase().startsWith(String(headers["x-page"] ?? "ada"))) ?? MEMBERS[0];
      const orgs = admin ? standing.orgs : standing.orgs.map((o) => ({ ...o, role: "member" as const }));
      return { ...standing, orgs, user: { ...standing.user, id: user.userId, name: user.name } };
    })
    .on("org_members", MEMBERS)
    .on("presences", [])
    .on("strategy", published(strategy))
    .on("strategy_draft", draft)
    .on("save_strategy_draft", (args) => draftOf(args.strategy, "v3"))
    .on("save_strategy", (args) => published(args.strategy, version(4)))
    .on("discard_strategy_draft", null)
    .on("member_strategy", memberPublished())
    .on("own_strategy", memberPublished(bensOwn(), null))
    .on("own_strategy_draft", null)
    .on("save_own_strategy_draft", (args) => ({ strategy: args.strategy, basedOn: null, updatedBy: "u-ada", updatedAt: 1 }));
}

async function open(options: Serve = {}, name = "ada", served = false): Promise<Page> {
  if (!served) serve(options);
  const page = await openPage(get(), ON_STRATEGY, undefined, pageHeader(name));
  joinRelay(relay, name, page);
  await page.getByRole("heading", { name: "The org's strategy", level: 1 }).waitFor();
  return page;
}

const field = (page: Page, label: string) => page.getByRole("textbox", { name: label, exact: true });
const argsOf = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);
type Held = { editor: { state: { selection: { from: number } }; commands: { focus: (at: number) => boolean } } };
const caretOf = (page: Page, label: string) => field(page, label).evaluate((el) => (el as unknown as Held).editor.state.selection.from);
// Puts the caret `at` a place in the field through its editor, and waits until the editor holds it there.
async function caretAt(page: Page, label: string, at: number): Promise<void> {
  await field(page, label).click();
  await expect.poll(async () => {
    await field(page, label).evaluate((el, at) => (el as unknown as Held).editor.commands.focus(at), at);
    return caretOf(page, label);
  }).toBe(at);
}
// Home is the browser's own move, read by the editor on the next selection event; a caret at the
// very start read within 200 ms of the focus is taken for the browser's focus caret and the click's
// put back. So each try waits on the editor's own selection, not on the page's.
async function atStart(page: Page, label: string): Promise<void> {
  await expect.poll(async () => {
    await page.keyboard.press("Home");
    return field(page, label).evaluate((el) => (el as unknown as Held).editor.state.selection.from);
  }).toBe(1);
}
const section = (page: Page, title: string) => page.getByRole("region", { name: title, exact: true });

describe("which strategy the page starts from", () => {
  it.each([
    ["a draft of an older version is ignored", "v2", "Payroll for small firms, done in minutes"],
    ["a draft of the version published is taken", "v3", "Payroll in minutes"],
  ])("%s", async (_, basedOn, shown) => {
    const edited = payroll();
    edited.positioning.oneLiner = "Payroll in minutes";
    const page = await open({ draft: draftOf(edited, basedOn) });
    await expect.poll(() => field(page, "One-liner").innerText()).toBe(shown);
  });
});

describe("an admin drafting the org's strategy", () => {
  it("saves an edit as the draft and marks it unpublished", async () => {
    const page = await open();
    const oneLiner = field(page, "One-liner");
    await oneLiner.click();
    await page.keyboard.press("End");
    await page.keyboard.type(", anywhere");
    // A save may go out while the keys are still coming: the last one holds them all.
    const last = () => argsOf("save_strategy_draft").at(-1)?.strategy as Strategy | undefined;
    await expect.poll(() => last()?.positioning.oneLiner).toBe("Payroll for small firms, done in minutes, anywhere");
    await expect.poll(() => page.getByRole("status").first().innerText()).toBe("Saved as a draft, not published yet");
    await expect.poll(() => page.locator("header p").innerText()).toBe("The org's strategy, above every member's · Version 3 · Unpublished changes");
  });

  it("publishes without a pillar left empty", async () => {
    const page = await open();
    await page.getByRole("button", { name: "Add a pillar" }).click();
    await page.getByRole("button", { name: "Publish", exact: true }).click();
    await expect.poll(() => argsOf("save_strategy").length).toBe(1);
    const sent = argsOf("save_strategy")[0].strategy as Strategy;
    expect(sent.pillars).toEqual(payroll().pillars);
  });

  it("publishes a key typed in the same moment as the click", async () => {
    const page = await open();
    const oneLiner = field(page, "One-liner");
    await oneLiner.click();
    await page.keyboard.press("End");
    await page.keyboard.type(",");
    await expect.poll(() => argsOf("save_strategy_draft").length).toBeGreaterThan(0);
    // The next key and the click in one task, before the page draws a frame.
    await page.evaluate(async () => {
      document.execCommand("insertText", false, "!");
      await Promise.resolve();
      [...document.querySelectorAll("button")].find((b) => b.textContent?.trim() === "Publish")!.click();
    });
    await expect.poll(() => argsOf("save_strategy").length).toBe(1);
    await expect.poll(() => (argsOf("save_strategy")[0].strategy as Strategy).positioning.oneLiner).toBe("Payroll for small firms, done in minutes,!");
  });

  it("keeps a key typed just before the window loses the focus, and those typed once it is back", async () => {
    const page = await open();
    const oneLiner = field(page, "One-liner");
    await oneLiner.click();
    await page.keyboard.press("End");
    await page.keyboard.type(",");
    await expect.poll(() => argsOf("save_strategy_draft").length).toBeGreaterThan(0);
    // A key, the window's focus gone and back (the field stays the page's focus), and another key, in
    // one task before the page draws a frame.
    await page.evaluate(async () => {
      const el = document.activeElement!;
      document.execCommand("insertText", false, "!");
      await Promise.resolve();
      el.dispatchEvent(new FocusEvent("blur"));
      el.dispatchEvent(new FocusEvent("focus"));
      document.execCommand("insertText", false, "?");
      await Promise.resolve();
    });
    const typed = "Payroll for small firms, done in minutes,!?";
    await expect.poll(() => oneLiner.textContent()).toBe(typed);
    await expect.poll(() => (argsOf("save_strategy_draft").at(-1)!.strategy as Strategy).positioning.oneLiner).toBe(typed);
  });

  it("takes the add button off once five pillars are there", async () => {
    const strategy = payroll();
    strategy.pillars = [pillar("a", "A"), pillar("b", "B"), pillar("c", "C"), pillar("d", "D")];
    const page = await open({ strategy });
    const add = section(page, "Pillars").getByRole("button", { name: "Add a pillar" });
    await add.click();
    await expect.poll(() => add.count()).toBe(0);
    await section(page, "Pillars").getByRole("button", { name: "Remove the pillar “A”" }).click();
    await expect.poll(() => add.count()).toBe(1);
  });

  it("keeps a word typed twice in two cases once", async () => {
    const page = await open();
    const words = page.getByRole("group", { name: "Never write", exact: true });
    const entry = words.getByRole("textbox", { name: "Never write" });
    for (const word of ["Leverage", "LEVERAGE", "Synergy"]) {
      await entry.fill(word);
      await entry.press("Enter");
    }
    await expect.poll(() => words.getByRole("button", { name: /^Take off/ }).evaluateAll((els) => els.map((e) => e.getAttribute("aria-label")))).toEqual(["Take off “synergy”", "Take off “Leverage”"]);
  });

  it("offers the tone scale's five words", async () => {
    const page = await open();
    await page.getByRole("button", { name: "Serious or funny" }).click();
    expect(await page.getByRole("menu", { name: "Serious or funny" }).getByRole("menuitemradio").allInnerTexts()).toEqual(["Very funny", "Funny", "Neither", "Serious", "Very serious"]);
  });
});

describe("a long strategy", () => {
  // Whether the browser draws a section's content: away from the view it is neither laid out nor painted.
  const drawn = (page: Page, title: string) => section(page, title).getByRole("heading", { name: title }).evaluate((el) => el.checkVisibility({ contentVisibilityAuto: true }));

  it("draws only the sections near the view, and the one worked in whole", async () => {
    const strategy = payroll();
    strategy.examples = Array.from({ length: 9 }, (_, i) => ({ refId: null, text: `Post ${i + 1}`, verdict: "good" as const, pillarId: null, why: `Because ${i + 1}` }));
    const page = await open({ strategy });
    await field(page, "One-liner").waitFor();
    expect(await drawn(page, "Positioning")).toBe(true);
    expect(await drawn(page, "Goals and channels")).toBe(false);

    const examples = section(page, "Examples");
    await examples.getByRole("button", { name: "Add an example" }).click();
    // The tenth fills the list: its add button goes, and the focus goes to the new example, not to
    // the heading at the top of the view.
    await expect.poll(() => focusedExample(page)).toEqual({ row: 10, scrolled: true });
    const choice = examples.getByRole("button", { name: /(^|, )For$/ }).last();
    // Near the top of the view, so that the menu opens downwards.
    await choice.evaluate((button) => button.scrollIntoView({ block: "start" }));
    await choice.click();
    const menu = page.getByRole("menu", { name: "For", exact: true });
    // The menu reaches below the example's row: each of its choices is there to be clicked.
    const hit = await menu.evaluate((panel) => {
      const row = panel.closest(".drawn-near")!.getBoundingClientRect();
      const items = [...panel.querySelectorAll("button")];
      const last = items[items.length - 1].getBoundingClientRect();
      return { below: last.bottom > row.bottom, reached: items.every((item) => {
        const box = item.getBoundingClientRect();
        return item.contains(document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2));
      }) };
    });
    expect(hit).toEqual({ below: true, reached: true });
    await menu.getByRole("menuitemradio", { name: "Our team" }).click();
    await expect.poll(() => examples.getByRole("button", { name: /(^|, )For$/ }).last().innerText()).toBe("Our team");
    expect(await drawn(page, "Examples")).toBe(true);
    expect(await drawn(page, "Positioning")).toBe(false);
  });

  it("keeps the focus where the examples are as the last one is removed and the list fills again", async () => {
    const strategy = payroll();
    strategy.examples = Array.from({ length: 10 }, (_, i) => ({ refId: null, text: `Post ${i + 1}`, verdict: "good" as const, pillarId: null, why: `Because ${i + 1}` }));
    const page = await open({ strategy });
    const examples = section(page, "Examples");
    await examples.getByRole("button", { name: /^Remove the example/ }).last().click();
    // The add button comes back at the removed example's place and takes the focus there.
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent?.trim())).toBe("Add an example");
    expect(await focusedExample(page)).toMatchObject({ scrolled: true });
    await page.keyboard.press("Enter");
    await expect.poll(() => focusedExample(page)).toEqual({ row: 10, scrolled: true });
  });
});

/** Which example row of ten holds the focus (counted from one; 0 when none does), and whether the view is still scrolled away from its top. */
function focusedExample(page: Page) {
  return section(page, "Examples").evaluate((part) => {
    const rows = [...part.querySelectorAll(".drawn-near")];
    const active = document.activeElement;
    let box: Element | null = part.parentElement;
    while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
    return { row: rows.findIndex((row) => row.contains(active)) + 1, scrolled: (box?.scrollTop ?? 0) > 0 };
  });
}

describe("who sees which controls", () => {
  const controls = ["See the brief", "History", "Discard changes", "Publish", "Set up with Quorvel"];
  it.each<[string, boolean, string | null, string[]]>([
    ["an admin on the org's page", true, null, controls],
    ["a member on the org's page", false, null, ["See the brief", "History"]],
    ["a member on their own page", false, "Ada Lovelace", controls],
    ["a member on another's page", false, "Ben Ito", []],
  ])("%s", async (_, admin, row, shown) => {
    const page = await open({ admin });
    if (row) await page.getByRole("navigation", { name: "Whose strategy" }).getByRole("button", { name: new RegExp(row) }).click();
    await page.locator("header p").waitFor();
    await expect.poll(async () => {
      const present: string[] = [];
      for (const name of controls) if ((await page.getByRole("button", { name, exact: true }).count()) > 0) present.push(name);
      return present;
    }).toEqual(shown);
    if (row === "Ben Ito") {
      await expect.poll(() => page.locator("header p").innerText()).toBe("Theirs, on top of the org's · Version 1 · Only they edit it");
      expect(await page.getByRole("group", { name: "Role", exact: true }).innerText()).toBe("Head of sales");
      // Sections away from the view are not laid out, so their text is read as held, not as drawn.
      expect(await page.getByRole("group", { name: "Your instructions", exact: true }).textContent()).toBe("Empty");
      expect(await page.getByRole("button", { name: /^Remove / }).count()).toBe(0);
    }
  });
});

describe("two admins on the org's strategy", () => {
  const item = { kind: "org-strategy", id: "o-north" } as const;
  // Read as held: the section of the fields is away from the view of the page typing further down.
  const shown = (page: Page) => Promise.all([field(page, "One-liner").textContent(), field(page, "Category").textContent(), page.getByRole("group", { name: "Never write", exact: true }).getByRole("button", { name: /^Take off/ }).count()]);

  // Ada keeps the room and Ben joins it; both once Ben's fields take keys.
  async function both(options: Serve = {}): Promise<{ ada: Page; ben: Page }> {
    serve(options);
    relay.choose(item, "ada");
    const ada = await open({}, "ada", true);
    await expect.poll(() => relay.saidBy("ada", "open").length).toBe(1);
    const ben = await open({}, "ben", true);
    await expect.poll(() => relay.saidBy("ben", "open").length).toBe(1);
    await expect.poll(() => field(ben, "One-liner").getAttribute("contenteditable")).toBe("true");
    return { ada, ben };
  }

  it("converge field by field, the keeper alone filling the room", async () => {
    const { ada, ben } = await both();
    expect(relay.saidBy("ben", "update")).toHaveLength(0);

    await field(ada, "One-liner").click();
    await ada.keyboard.press("End");
    await field(ben, "Category").click();
    await atStart(ben, "Category");
    await Promise.all([ada.keyboard.type(", anywhere"), ben.keyboard.type("Cloud ")]);
    const entry = ben.getByRole("group", { name: "Never write", exact: true }).getByRole("textbox");
    await entry.fill("leverage");
    await entry.press("Enter");

    const expected = ["Payroll for small firms, done in minutes, anywhere", "Cloud Payroll software", 2];
    await expect.poll(() => shown(ada)).toEqual(expected);
    await expect.poll(() => shown(ben)).toEqual(expected);
    // Each page saves what it holds; the last save of each carries both members' changes.
    await expect.poll(() => argsOf("save_strategy_draft").map((a) => (a.strategy as Strategy).positioning.category).at(-1)).toBe("Cloud Payroll software");
  });

  it("keep both changes when one's letters reach the other before her own key is drawn", async () => {
    const { ada, ben } = await both();
    await field(ada, "One-liner").click();
    await ada.keyboard.press("End");

    relay.hold("ada");
    await field(ben, "One-liner").click();
    await atStart(ben, "One-liner");
    await ben.keyboard.type("Cloud ");
    await expect.poll(() => relay.held("ada").filter((m) => (m as { type: string }).type === "update").length).toBeGreaterThan(0);
    const benSaid = relay.release("ada");
    // Ada's key and Ben's letters in one task, before her page draws a frame.
    await ada.evaluate(async (messages) => {
      document.execCommand("insertText", false, "!");
      await Promise.resolve();
      for (const message of messages) window.__quorvel_event?.("monitor-live", message);
    }, benSaid);

    const expected = "Cloud Payroll for small firms, done in minutes!";
    await expect.poll(() => field(ada, "One-liner").textContent()).toBe(expected);
    await expect.poll(() => field(ben, "One-liner").textContent()).toBe(expected);
  });

  it("keep their own carets while each types in another section", async () => {
    const strategy = payroll();
    strategy.messaging.valueProposition = "Pay people right";
    const { ada, ben } = await both({ strategy });

    // Ada after "Payroll" in Positioning, Ben after "Pay" in Messages: neither at an end.
    await caretAt(ada, "One-liner", 8);
    await caretAt(ben, "Value proposition", 4);
    const texts = (page: Page) => Promise.all([field(page, "One-liner").innerText(), field(page, "Value proposition").innerText()]);
    for (const [a, b] of [["A", "B"], ["C", "D"]]) {
      await Promise.all([ada.keyboard.type(` ${a}${a}`), ben.keyboard.type(` ${b}${b}`)]);
      // Each waits for the other's letters before typing on, so that each types with the other's change in.
      await expect.poll(() => texts(ada)).toEqual([expect.stringContaining(`${a}${a}`), expect.stringContaining(`${b}${b}`)]);
      await expect.poll(() => texts(ben)).toEqual([expect.stringContaining(`${a}${a}`), expect.stringContaining(`${b}${b}`)]);
    }

    const expected = ["Payroll AA CC for small firms, done in minutes", "Pay BB DD people right"];
    await expect.poll(() => texts(ada)).toEqual(expected);
    await expect.poll(() => texts(ben)).toEqual(expected);
    expect(await caretOf(ada, "One-liner")).toBe(14);
    expect(await caretOf(ben, "Value proposition")).toBe(10);
  });
});
