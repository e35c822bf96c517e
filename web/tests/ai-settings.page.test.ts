import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, serveWorking, sharedHarness, textsWithoutTooltips } from "./browser";
import { deferred } from "../src/lib/testing";
import { refuse } from "./fake-backend";
import { atSettings, levels, subjectTag, tag } from "./tags.fixtures";
import type { Tag } from "../src/ipc/generated";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const argsOf = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);

async function aiPage(tags: Tag[] = [tag("t-job", "Job post", 0), tag("t-event", "Event", 1), tag("t-launch", "Launch")]): Promise<Page> {
  serveWorking(get().backend);
  get()
    .backend.on("importance_levels", levels())
    .on("tags", tags)
    .on("subject_tags", ({ subject }) => (subject === "lead" ? [subjectTag("l-dm", "Decision maker")] : []))
    .on("claude_code", { version: "2.1.0", signedIn: true });
  const page = await openPage(get(), atSettings("ai"));
  await page.getByRole("heading", { name: "AI", exact: true }).waitFor();
  return page;
}

describe("the importance levels", () => {
  it("shows Save only for a real change, sends all three as edited, and keeps the edits on a refusal", async () => {
    const page = await aiPage();
    const section = page.getByRole("region", { name: "Importance" });
    const high = section.getByLabel("High");
    await expect.poll(() => high.inputValue()).toBe("Funding news");
    await high.fill("Funding news   ");
    expect(await section.getByRole("button", { name: "Save" }).count()).toBe(0);

    await section.getByLabel("Medium").fill("Talks");
    get().backend.on("set_importance_levels", refuse("The levels could not be saved."));
    await section.getByRole("button", { name: "Save" }).click();
    await page.getByText("The levels could not be saved.").waitFor();
    expect(await section.getByLabel("Medium").inputValue()).toBe("Talks");
    await expect.poll(() => argsOf("set_importance_levels")).toEqual([{ levels: { high: "Funding news   ", medium: "Talks", low: "Job posts" } }]);

    await section.getByRole("button", { name: "Cancel" }).click();
    expect(await section.getByLabel("Medium").inputValue()).toBe("");
    expect(await section.getByRole("button", { name: "Save" }).count()).toBe(0);
  });

  it("shows the edited levels as saved at once and keeps them after the reload", async () => {
    const page = await aiPage();
    const section = page.getByRole("region", { name: "Importance" });
    const answer = deferred<null>();
    get().backend.on("set_importance_levels", () => answer.promise);
    await expect.poll(() => section.getByLabel("Low").inputValue()).toBe("Job posts");
    await section.getByLabel("Low").fill("Event promotions");
    await section.getByRole("button", { name: "Save" }).click();
    await expect.poll(() => section.getByRole("button", { name: "Save" }).count()).toBe(0);
    expect(await section.getByLabel("Low").inputValue()).toBe("Event promotions");
    get().backend.on("importance_levels", levels("Funding news", null, "Event promotions"));
    answer.resolve(null);
    await expect.poll(() => get().backend.count("importance_levels")).toBe(2);
    expect(await section.getByLabel("Low").inputValue()).toBe("Event promotions");
  });
});

describe("a tag set", () => {
  it("adds a tag at once that cannot be edited or removed until the reload confirms it", async () => {
    const page = await aiPage([]);
    const section = page.getByRole("region", { name: "Tags", exact: true });
    await section.getByText("No tags yet. Add one, e.g. “Job post”: a lead's company hiring, or a job they share.").waitFor();
    const answer = deferred<Tag>();
    get().backend.on("add_tag", () => answer.promise);
    const add = section.getByRole("group", { name: "Add a tag" });
    await add.getByLabel("Tag name").fill(" Job post ");
    expect(await add.getByRole("button", { name: "Add tag" }).isDisabled()).toBe(true);
    await add.getByLabel("What the tag means").fill("Hiring.");
    await add.getByRole("button", { name: "Add tag" }).click();

    expect(await add.getByLabel("Tag name").inputValue()).toBe("");
    const edit = section.getByRole("button", { name: "Edit Job post" });
    expect(await edit.getAttribute("aria-disabled")).toBe("true");
    expect(await section.getByRole("button", { name: "Remove Job post" }).getAttribute("aria-disabled")).toBe("true");
    await edit.dispatchEvent("click");
    expect(await section.getByRole("group", { name: "Edit Job post" }).count()).toBe(0);
    await expect.poll(() => argsOf("add_tag")).toEqual([{ name: " Job post ", description: "Hiring." }]);

    get().backend.on("tags", [tag("t-job", "Job post")]);
    answer.resolve(tag("t-job", "Job post"));
    await expect.poll(() => edit.getAttribute("aria-disabled")).toBe(null);
  });

  it("shows no second row for a name in another case, and gives the typed values back on the refusal", async () => {
    const page = await aiPage();
    const section = page.getByRole("region", { name: "Tags", exact: true });
    const answer = deferred<ReturnType<typeof refuse>>();
    get().backend.on("add_tag", () => answer.promise);
    const add = section.getByRole("group", { name: "Add a tag" });
    await add.getByLabel("Tag name").fill("job POST");
    await add.getByLabel("What the tag means").fill("Again.");
    await add.getByRole("button", { name: "Add tag" }).click();
    await expect.poll(() => argsOf("add_tag")).toEqual([{ name: "job POST", description: "Again." }]);
    expect(await section.getByText(/^job post$/i).count()).toBe(1);

    answer.resolve(refuse("A tag named Job post already exists."));
    await page.getByText("A tag named Job post already exists.").waitFor();
    await expect.poll(() => add.getByLabel("Tag name").inputValue()).toBe("job POST");
    await expect.poll(() => add.getByLabel("What the tag means").inputValue()).toBe("Again.");
  });

  it("edits and removes at once, and a refused removal brings the row back with the reload", async () => {
    const page = await aiPage();
    const section = page.getByRole("region", { name: "Tags", exact: true });
    const answer = deferred<Tag>();
    get().backend.on("update_tag", () => answer.promise);
    await section.getByRole("button", { name: "Edit Event" }).click();
    const form = section.getByRole("group", { name: "Edit Event" });
    await form.getByLabel("Tag name").fill("Talk ");
    await form.getByLabel("What the tag means").fill("");
    expect(await form.getByRole("button", { name: "Save" }).isDisabled()).toBe(true);
    await form.getByLabel("What the tag means").fill("A talk they give.");
    await form.getByRole("button", { name: "Save" }).click();
    await section.getByRole("button", { name: "Edit Talk" }).waitFor();
    expect(await section.getByText("A talk they give.").count()).toBe(1);
    await expect.poll(() => argsOf("update_tag")).toEqual([{ id: "t-event", name: "Talk ", description: "A talk they give." }]);
    get().backend.on("tags", [tag("t-job", "Job post", 0), tag("t-event", "Talk", 1), tag("t-launch", "Launch")]);
    answer.resolve(tag("t-event", "Talk", 1));
    await expect.poll(() => get().backend.count("tags")).toBeGreaterThan(1);
    await section.getByRole("button", { name: "Edit Talk" }).waitFor();

    const removal = deferred<ReturnType<typeof refuse>>();
    get().backend.on("remove_tag", () => removal.promise);
    await section.getByRole("button", { name: "Remove Launch" }).click();
    await expect.poll(() => section.getByRole("button", { name: "Remove Launch" }).count()).toBe(0);
    removal.resolve(refuse("The tag could not be removed."));
    await page.getByText("The tag could not be removed.").waitFor();
    await section.getByRole("button", { name: "Remove Launch" }).waitFor();
    await expect.poll(() => argsOf("remove_tag")).toEqual([{ id: "t-launch" }]);
  });

  it("sends the lead and company sets' commands with their subject", async () => {
    const page = await aiPage();
    const leads = page.getByRole("region", { name: "Lead tags" });
    await leads.getByText("Decision maker", { exact: true }).waitFor();
    await page.getByRole("region", { name: "Company tags" }).getByText("No company tags yet. Add one, e.g. “Hiring”: has open roles in engineering or product.").waitFor();
    get().backend.on("remove_subject_tag", true);
    await leads.getByRole("button", { name: "Remove Decision maker" }).click();
    await expect.poll(() => argsOf("remove_subject_tag")).toEqual([{ subject: "lead", id: "l-dm" }]);
    await expect.poll(() => argsOf("subject_tags")).toEqual(expect.arrayContaining([{ subject: "lead" }, { subject: "company" }]));
  });
});

describe("the priority tags", () => {
  it.each<[string, Tag[], (page: Page) => Promise<void>, string[][]]>([
    ["moving the second up swaps the first two", [tag("a", "Job post", 0), tag("b", "Event", 1)], (p) => p.getByRole("button", { name: "Move Event up" }).click(), [["b", "a"]]],
    ["stopping the only ranked tag sends an empty list", [tag("a", "Job post", 0), tag("b", "Event")], (p) => p.getByRole("button", { name: "Stop ranking Job post" }).click(), [[]]],
    ["pressing an unranked tag ranks it at the bottom", [tag("a", "Job post", 0), tag("b", "Event")], (p) => p.getByRole("region", { name: "Priority tags" }).getByRole("button", { name: "Event" }).click(), [["a", "b"]]],
  ])("%s", async (_, tags, act, sent) => {
    const page = await aiPage(tags);
    get().backend.on("set_priority_tags", ({ ids }) => ids.map((id, at) => ({ ...tags.find((t) => t.id === id)!, priority: at })));
    await page.getByRole("list", { name: "Ranked tags" }).waitFor();
    await act(page);
    await expect.poll(() => argsOf("set_priority_tags").map((args) => args.ids)).toEqual(sent);
  });

  it("shows the new order at once and the saved one again after a refusal", async () => {
    const page = await aiPage([tag("a", "Job post", 0), tag("b", "Event", 1)]);
    const answer = deferred<ReturnType<typeof refuse>>();
    get().backend.on("set_priority_tags", () => answer.promise);
    const ranked = page.getByRole("list", { name: "Ranked tags" });
    const rows = () => textsWithoutTooltips(ranked.locator("li"));
    await expect.poll(rows).toEqual(["1Job post", "2Event"]);
    await page.getByRole("button", { name: "Move Job post down" }).click();
    await expect.poll(rows).toEqual(["1Event", "2Job post"]);
    expect(await page.getByRole("button", { name: "Move Event up" }).getAttribute("aria-disabled")).toBe("true");
    answer.resolve(refuse("Ranks could not be saved."));
    await page.getByText("Ranks could not be saved.").waitFor();
    await expect.poll(rows).toEqual(["1Job post", "2Event"]);
  });

  it.each<[string, Tag[], string]>([
    ["no tags at all", [], "Add a tag above to rank it here."],
    ["none ranked", [tag("a", "Job post")], "No tag ranked yet: runs order leads without them. Rank one below."],
  ])("with %s says so", async (_, tags, sentence) => {
    const page = await aiPage(tags);
    await page.getByRole("region", { name: "Priority tags" }).getByText(sentence).waitFor();
  });
});
