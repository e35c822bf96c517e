import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import type { Opened, Skill } from "../src/ipc/generated";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

const ON_SKILLS = {
  "remembered:screen": '"settings"',
  "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "mine", settings: "skills" }),
};

const TEMPLATE = "---\nname: my-skill\ndescription: What it does, and when to use it.\n---\n\n# My skill\n\n1. The first step.\n";

const skill = (over: Partial<Skill> = {}): Skill => ({
  id: "s1",
  name: "pdf",
  description: "Reads and fills PDF forms.",
  license: null,
  compatibility: null,
  source: "github",
  sourceUrl: "https://github.com/anthropics/skills/tree/main/pdf",
  enabled: true,
  scripts: true,
  version: "3",
  bytes: 4096,
  createdBy: "u1",
  updatedBy: "u1",
  createdAt: 1_700_000_000_000,
  updatedAt: 1_700_000_000_000,
  ...over,
});

const opened = (over: Partial<Opened> = {}): Opened => ({
  skill: skill(),
  text: "---\nname: pdf\n---\nFill the form.\n",
  files: [
    { path: "SKILL.md", bytes: 40, executable: false },
    { path: "scripts/fill.py", bytes: 2048, executable: true },
    { path: "forms.md", bytes: 10, executable: false },
  ],
  folder: null,
  ...over,
});

function serveSkills(skills: Skill[] = [skill()]): void {
  serveWorking(get().backend);
  get().backend.on("skills", skills).on("skill", opened());
}

async function skillsPage(): Promise<Page> {
  const page = await openPage(get(), ON_SKILLS);
  await page.getByRole("heading", { name: "Skills", exact: true }).waitFor();
  return page;
}

const argsOf = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);
const rows = (page: Page) => page.getByRole("list", { name: "The org's skills" }).getByRole("listitem");

describe("adding skills", () => {
  it("sends three dropped files one after another, each refusal a toast of its own", async () => {
    serveSkills([]);
    const names: string[] = [];
    let open = 0;
    let most = 0;
    get().backend.on("add_skill_bytes", async (_args, headers) => {
      const name = decodeURIComponent(String(headers["x-name"]));
      names.push(name);
      open += 1;
      most = Math.max(most, open);
      await new Promise((resolve) => setImmediate(resolve));
      open -= 1;
      return name === "b.skill" ? refuse("No SKILL.md in b.skill.") : skill({ name });
    });
    const page = await skillsPage();
    await page.getByText("No skill yet: add one above, such as one of Anthropic's from GitHub.").waitFor();
    await page.getByRole("heading", { name: "Add a skill" }).evaluate((target) => {
      const data = new DataTransfer();
      for (const name of ["a.zip", "b.skill", "SKILL.md"]) data.items.add(new File(["x"], name));
      target.dispatchEvent(new DragEvent("dragenter", { bubbles: true, dataTransfer: data }));
      target.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: data }));
    });
    await expect.poll(() => names).toEqual(["a.zip", "b.skill", "SKILL.md"]);
    expect(most).toBe(1);
    await expect.poll(() => page.locator("[data-toast=error]").count()).toBe(1);
    expect(await page.locator("[data-toast=error]").textContent()).toContain("No SKILL.md in b.skill.");
  });

  it("imports from GitHub with the address as typed, empties the field on success and keeps it on a refusal", async () => {
    serveSkills();
    const page = await skillsPage();
    const field = page.getByLabel("A skill's folder on GitHub");
    const importButton = page.getByRole("button", { name: "Import" });
    await field.fill("  ");
    expect(await importButton.isDisabled()).toBe(true);
    get().backend.on("import_skill", refuse("That folder holds no SKILL.md."));
    await field.fill(" github.com/acme/skills/tree/main/none ");
    await importButton.click();
    await page.getByText("That folder holds no SKILL.md.").waitFor();
    expect(await field.inputValue()).toBe(" github.com/acme/skills/tree/main/none ");
    get().backend.on("import_skill", skill());
    await importButton.click();
    await expect.poll(() => field.inputValue()).toBe("");
    await expect.poll(() => argsOf("import_skill")).toEqual([{ address: " github.com/acme/skills/tree/main/none " }, { address: " github.com/acme/skills/tree/main/none " }]);
  });

  it("keeps a new skill's Save disabled until the template changes, and writes the text", async () => {
    serveSkills();
    get().backend.on("write_skill", skill({ name: "my-skill" }));
    const page = await skillsPage();
    await page.getByRole("button", { name: "Write" }).click();
    const dialog = page.getByRole("dialog", { name: "New skill" });
    const text = dialog.getByLabel("SKILL.md");
    expect(await text.inputValue()).toBe(TEMPLATE);
    expect(await text.getAttribute("spellcheck")).toBe("false");
    const save = dialog.getByRole("button", { name: "Save" });
    expect(await save.isDisabled()).toBe(true);
    await text.press("Control+End");
    await text.pressSequentially("x");
    expect(await save.isDisabled()).toBe(false);
    await text.press("Backspace");
    expect(await save.isDisabled()).toBe(true);
    await text.pressSequentially("2. Then the second.\n");
    await save.click();
    await expect.poll(() => dialog.count()).toBe(0);
    await expect.poll(() => argsOf("write_skill")).toEqual([{ text: `${TEMPLATE}2. Then the second.\n` }]);
  });
});

describe("the org's skills", () => {
  it("lists a skill with its facts and switches it at once", async () => {
    serveSkills([skill(), skill({ id: "s2", name: "brand", description: "يكتب بصوت الشركة", source: "written", sourceUrl: null, scripts: false, bytes: 900, enabled: false })]);
    get().backend.on("enable_skill", skill({ enabled: false }));
    const page = await skillsPage();
    await expect.poll(() => rows(page).count()).toBe(2);
    expect(await rows(page).nth(0).getByText("· GitHub · 4 KB · with scripts").count()).toBe(1);
    expect(await rows(page).nth(1).getByText("· Written here · 900 bytes", { exact: true }).count()).toBe(1);
    expect(await rows(page).nth(1).getByText("يكتب بصوت الشركة").getAttribute("dir")).toBe("rtl");

    let release = () => {};
    get().backend.on("enable_skill", () => new Promise<Skill>((resolve) => (release = () => resolve(skill({ enabled: false })))));
    const use = page.getByRole("switch", { name: "Use pdf" });
    await use.click();
    await expect.poll(() => use.getAttribute("aria-checked")).toBe("false");
    release();
    await expect.poll(() => argsOf("enable_skill")).toEqual([{ name: "pdf", enabled: false }]);
  });

  it("opens a skill with its source and files, keeps the dialog and text on a refused save, and saves the edit", async () => {
    serveSkills();
    get().backend.on("open_link", null);
    const page = await skillsPage();
    await page.getByRole("button", { name: "pdf", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "pdf" });
    const text = dialog.getByLabel("SKILL.md");
    await expect.poll(() => text.inputValue()).toBe("---\nname: pdf\n---\nFill the form.\n");
    await expect.poll(() => argsOf("skill")).toEqual([{ name: "pdf" }]);
    expect(await dialog.getByText("From GitHub ·").count()).toBe(1);
    await dialog.getByRole("button", { name: "github.com/anthropics/skills/tree/main/pdf" }).click();
    await expect.poll(() => argsOf("open_link")).toEqual([{ url: "https://github.com/anthropics/skills/tree/main/pdf" }]);
    expect(await dialog.getByRole("list", { name: "Files" }).getByRole("listitem").allTextContents()).toEqual(["scripts/fill.py2 KB · script", "forms.md10 bytes"]);

    const save = dialog.getByRole("button", { name: "Save" });
    expect(await save.isDisabled()).toBe(true);
    await text.fill("---\nname: pdf\n---\nFill the form twice.\n");
    get().backend.on("edit_skill", refuse("Only an admin adds a skill with scripts."));
    await save.click();
    await page.getByText("Only an admin adds a skill with scripts.").waitFor();
    expect(await text.inputValue()).toBe("---\nname: pdf\n---\nFill the form twice.\n");
    get().backend.on("edit_skill", skill());
    await save.click();
    await expect.poll(() => dialog.count()).toBe(0);
    await expect.poll(() => argsOf("edit_skill")).toEqual([
      { name: "pdf", text: "---\nname: pdf\n---\nFill the form twice.\n" },
      { name: "pdf", text: "---\nname: pdf\n---\nFill the form twice.\n" },
    ]);
  });

  it("hides a removed skill at once and brings it back when the removal is refused", async () => {
    serveSkills([skill(), skill({ id: "s2", name: "brand" })]);
    const page = await skillsPage();
    await expect.poll(() => rows(page).count()).toBe(2);
    let release = () => {};
    get().backend.on("remove_skill", () => new Promise((resolve) => (release = () => resolve(refuse("That skill is in use by a running chat.")))));
    await page.getByRole("button", { name: "brand", exact: true }).click();
    const dialog = page.getByRole("dialog", { name: "brand" });
    await dialog.getByRole("button", { name: "Remove this skill" }).click();
    // Closing is React's next render, not the click's own moment; the answer is still held back.
    await expect.poll(() => dialog.count()).toBe(0);
    await expect.poll(() => rows(page).count()).toBe(1);
    release();
    await page.getByText("That skill is in use by a running chat.").waitFor();
    await expect.poll(() => rows(page).count()).toBe(2);
    await expect.poll(() => argsOf("remove_skill")).toEqual([{ name: "brand" }]);
  });
});
