import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { sampleStatus } from "./fixtures";
import type { Layer, Repository } from "../src/ipc/generated";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

const ON_GITHUB = {
  "remembered:screen": '"settings"',
  "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "mine", settings: "github" }),
};

const repository = (over: Partial<Repository> = {}): Repository => ({
  id: "r1",
  owner: "acme",
  name: "app",
  description: "The desktop app and its API",
  context: null,
  createdAt: 1_700_000_000_000,
  updatedAt: 1_700_000_000_000,
  ...over,
});

const layers = (n: number): Layer[] => Array.from({ length: n }, (_, i) => ({ id: `y${i + 1}`, name: `L${i + 1}`, description: `Layer ${i + 1}` }));

function serveGithub(repos: Repository[] = [repository()], listed: Layer[] = layers(3)): void {
  serveWorking(get().backend, { ...sampleStatus(), githubTokenHint: "github_pat_…WXYZ" });
  get().backend.on("repositories", repos).on("repository_layers", listed);
}

async function githubPage(): Promise<Page> {
  const page = await openPage(get(), ON_GITHUB);
  await page.getByRole("heading", { name: "GitHub" }).waitFor();
  return page;
}

const argsOf = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);
const layerList = (page: Page) => page.getByRole("list", { name: "Layers, in their order" });
const layerNames = (page: Page) => layerList(page).getByRole("listitem").evaluateAll((items) => items.map((li) => (li.querySelector("textarea") as HTMLTextAreaElement).value));

describe("the repositories", () => {
  it("adds a typed web address at once by its last two parts, and returns the form on a refusal", async () => {
    serveGithub([]);
    const page = await githubPage();
    await page.getByText(/^No repositories yet/).waitFor();
    const add = page.getByRole("button", { name: "Add repository" });
    await page.getByLabel("Repository", { exact: true }).fill("https://github.com/acme/app/");
    expect(await add.isDisabled()).toBe(true);
    await page.getByRole("form", { name: "Add a repository" }).getByLabel("What the repository is").fill("The desktop app");
    let release = () => {};
    get().backend.on("add_repository", () => new Promise((resolve) => (release = () => resolve(refuse("GitHub does not let the token read acme/app.")))));
    await add.click();
    const row = page.locator("[data-repository='acme/app']");
    await row.waitFor();
    expect(await row.getByText("The desktop app", { exact: true }).count()).toBe(1);
    expect(await row.getByText("Layers").count()).toBe(0);
    expect(await page.getByLabel("Repository", { exact: true }).inputValue()).toBe("");
    release();
    await page.getByText("GitHub does not let the token read acme/app.").waitFor();
    await expect.poll(() => page.getByLabel("Repository", { exact: true }).inputValue()).toBe("https://github.com/acme/app/");
    expect(await page.getByRole("form", { name: "Add a repository" }).getByLabel("What the repository is").inputValue()).toBe("The desktop app");
    await expect.poll(() => row.count()).toBe(0);
    await expect.poll(() => argsOf("add_repository")).toEqual([{ repository: "https://github.com/acme/app/", description: "The desktop app", context: "" }]);
  });

  it("edits a repository showing the change at once, and removes one by its full name", async () => {
    serveGithub([repository(), repository({ id: "r2", owner: "acme", name: "site", description: "The website" })], []);
    get().backend.on("update_repository", repository()).on("remove_repository", null);
    const page = await githubPage();
    await page.getByRole("button", { name: "Edit acme/app" }).click();
    const editing = page.getByRole("group", { name: "Edit acme/app" });
    await editing.getByLabel("What the repository is").fill("The app");
    await editing.getByLabel("What to know when reading it").fill("Releases are tagged.");
    let release = () => {};
    get().backend.on("update_repository", () => new Promise<Repository>((resolve) => (release = () => resolve(repository()))));
    await editing.getByRole("button", { name: "Save" }).click();
    await page.locator("[data-repository='acme/app']").getByText("The app", { exact: true }).waitFor();
    release();
    await expect.poll(() => argsOf("update_repository")).toEqual([{ repository: "acme/app", description: "The app", context: "Releases are tagged." }]);
    await expect.poll(() => get().backend.count("repositories")).toBe(2);

    get().backend.on("repositories", [repository()]);
    await page.getByRole("button", { name: "Remove acme/site" }).click();
    await expect.poll(() => page.locator("[data-repository='acme/site']").count()).toBe(0);
    await expect.poll(() => argsOf("remove_repository")).toEqual([{ repository: "acme/site" }]);
  });

  it("saves the token and reads the status again", async () => {
    serveGithub();
    get().backend.on("set_github_token", null);
    const page = await githubPage();
    await page.getByText("github_pat_…WXYZ").waitFor();
    await page.getByRole("button", { name: "Edit", exact: true }).click();
    const statusReads = get().backend.count("status");
    await page.getByLabel("GitHub personal access token").fill("github_pat_new");
    await page.getByRole("button", { name: "Save" }).click();
    await expect.poll(() => argsOf("set_github_token")).toEqual([{ token: "github_pat_new" }]);
    await expect.poll(() => get().backend.count("status")).toBeGreaterThan(statusReads);
  });
});

describe("the layers", () => {
  it("moves a layer with the keyboard and by dragging, sending the whole list each time", async () => {
    serveGithub();
    let saved = layers(3);
    get()
      .backend.on("repository_layers", () => saved)
      .on("set_repository_layers", ({ layers: sent }) => (saved = sent.map((l, i) => ({ id: l.id ?? `n${i}`, name: l.name, description: l.description }))));
    const page = await githubPage();
    await expect.poll(() => layerNames(page)).toEqual(["L1", "L2", "L3"]);
    const handle = page.getByRole("button", { name: "Move L3", exact: true });
    await handle.focus();
    await page.keyboard.press("ArrowUp");
    await expect.poll(() => argsOf("set_repository_layers").length).toBe(1);
    await expect.poll(() => argsOf("set_repository_layers")[0]).toEqual({
      repository: "acme/app",
      layers: [
        { id: "y1", name: "L1", description: "Layer 1" },
        { id: "y3", name: "L3", description: "Layer 3" },
        { id: "y2", name: "L2", description: "Layer 2" },
      ],
    });
    await expect.poll(() => layerNames(page)).toEqual(["L1", "L3", "L2"]);
    expect(await page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe("Move L3");
    await page.keyboard.press("ArrowUp");
    await expect.poll(() => layerNames(page)).toEqual(["L3", "L1", "L2"]);
    await page.keyboard.press("ArrowUp");
    await expect.poll(() => argsOf("set_repository_layers").map((a) => (a.layers as Layer[]).map((l) => l.id))).toEqual([
      ["y1", "y3", "y2"],
      ["y3", "y1", "y2"],
    ]);

    const from = await page.getByRole("button", { name: "Move L1", exact: true }).boundingBox();
    const to = await layerList(page).getByRole("listitem").nth(2).boundingBox();
    if (!from || !to) throw new Error("the layers are not laid out");
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2 + 3);
    await page.mouse.move(from.x + from.width / 2, to.y + to.height - 2, { steps: 8 });
    await page.mouse.up();
    await expect.poll(() => argsOf("set_repository_layers").length).toBe(3);
    await expect.poll(() => (argsOf("set_repository_layers")[2].layers as Layer[]).map((l) => l.id)).toEqual(["y3", "y2", "y1"]);
    await expect.poll(() => layerNames(page)).toEqual(["L3", "L2", "L1"]);
  });

  it("adds a trimmed layer at the end, renames and removes one", async () => {
    serveGithub(undefined, layers(2));
    get().backend.on("set_repository_layers", layers(2));
    const page = await githubPage();
    await expect.poll(() => layerNames(page)).toEqual(["L1", "L2"]);
    await page.getByLabel("The new layer's name").fill("  UI ");
    await page.getByRole("textbox", { name: "The new layer's description" }).fill(" The React components ");
    await page.getByRole("button", { name: "Add layer" }).click();
    await expect.poll(() => argsOf("set_repository_layers")).toEqual([
      { repository: "acme/app", layers: [...layers(2), { id: null, name: "UI", description: "The React components" }] },
    ]);
    expect(await page.getByLabel("The new layer's name").inputValue()).toBe("");

    const name = page.getByLabel("L2's name");
    await name.fill("Views");
    await name.press("Enter");
    await expect.poll(() => argsOf("set_repository_layers").length).toBe(2);
    await expect.poll(() => argsOf("set_repository_layers")[1]).toEqual({ repository: "acme/app", layers: [layers(2)[0], { id: "y2", name: "Views", description: "Layer 2" }] });

    await page.getByRole("button", { name: "Remove L1" }).click();
    await expect.poll(() => argsOf("set_repository_layers").length).toBe(3);
    await expect.poll(() => argsOf("set_repository_layers")[2]).toEqual({ repository: "acme/app", layers: [layers(2)[1]] });
  });

  it.each([
    { count: 12, description: "Anything", sentence: "A repository has at most 12 layers.", nameDisabled: true },
    { count: 3, description: "x".repeat(301), sentence: "A description is at most 300 characters.", nameDisabled: false },
  ])("refuses a layer past the limits with $count layers", async ({ count, description, sentence, nameDisabled }) => {
    serveGithub(undefined, layers(count));
    const page = await githubPage();
    await expect.poll(() => layerList(page).getByRole("listitem").count()).toBe(count);
    const nameField = page.getByLabel("The new layer's name");
    expect(await nameField.isDisabled()).toBe(nameDisabled);
    if (!nameDisabled) await nameField.fill("Docs");
    await page.getByRole("textbox", { name: "The new layer's description" }).fill(description);
    await page.getByText(sentence).waitFor();
    expect(await page.getByRole("button", { name: "Add layer" }).isDisabled()).toBe(true);
  });
});

describe("the code size", () => {
  it("stores and applies the chosen size at once and keeps it after a restart", async () => {
    serveGithub([]);
    const page = await githubPage();
    await page.getByRole("button", { name: "Code font size" }).click();
    await page.getByRole("menuitemradio", { name: "16px" }).click();
    await expect
      .poll(() => page.evaluate(() => [localStorage.getItem("code-size"), document.documentElement.style.getPropertyValue("--code-size")]))
      .toEqual(["16", "16px"]);
    await page.reload();
    await page.getByRole("heading", { name: "GitHub" }).waitFor();
    expect(await page.getByRole("button", { name: "Code font size" }).textContent()).toBe("16px");
    expect(await page.evaluate(() => document.documentElement.style.getPropertyValue("--code-size"))).toBe("16px");
    await expect.poll(() => get().backend.calls.filter((c) => c.command.includes("code")).length).toBe(0);
  });

  it("draws the sample patch with the review's coloured lines at the chosen size", async () => {
    serveGithub([]);
    const page = await githubPage();
    await page.getByRole("button", { name: "Code font size" }).click();
    await page.getByRole("menuitemradio", { name: "18px" }).click();
    const preview = page.getByRole("figure", { name: "Preview of the code size" });
    const added = preview.locator("[data-line=added]").first();
    await added.waitFor();
    expect(await added.evaluate((line) => getComputedStyle(line).fontSize)).toBe("18px");
    // The review's line height follows the size: round(18 × 5 / 3) = 30.
    expect(await added.evaluate((line) => Math.round(line.getBoundingClientRect().height))).toBe(30);
    expect(await preview.locator("[data-line]").evaluateAll((lines) => lines.map((line) => line.getAttribute("data-line")))).toEqual(["same", "removed", "added", "added", "same"]);
    await expect.poll(() => preview.locator(".code-token").count()).toBeGreaterThan(0);
  });
});
