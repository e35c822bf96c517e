import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { notify, openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { sampleStatus } from "./fixtures";
import type { DesktopSetup, Update, Versions } from "../src/ipc/generated";
import type { Status } from "../src/api/status";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

const ON_APP = {
  "remembered:screen": '"settings"',
  "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "mine", settings: "app" }),
};

const setup = (over: Partial<DesktopSetup> = {}): DesktopSetup => ({ installed: true, added: false, current: false, ...over });

function serveApp(status: Status = sampleStatus()): void {
  serveWorking(get().backend, status);
  get()
    .backend.on("claude_desktop", setup())
    .on("extension_versions", { bundled: "1.4.0", installed: "1.4.0", current: true })
    .on("mcp_connection", { claudeDesktop: '{"mcpServers":{"quorvel":{}}}' });
}

async function appPage(storage: Record<string, string> = {}): Promise<Page> {
  const page = await openPage(get(), { ...ON_APP, ...storage });
  await page.getByRole("heading", { name: "App" }).waitFor();
  return page;
}

const section = (page: Page, name: string) => page.getByRole("region", { name });
const argsOf = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);

describe("the interface settings", () => {
  it("shows a stored size of 15 as custom, ignores 30, applies 20 and hides the field on a size pill", async () => {
    serveApp();
    const page = await appPage({ "text-size": "15" });
    const sizes = page.getByRole("group", { name: "Text size" });
    expect(await sizes.getByRole("button", { name: "Custom" }).getAttribute("aria-pressed")).toBe("true");
    const field = page.getByLabel("Custom text size in pixels");
    expect(await field.inputValue()).toBe("15");
    const stored = () => page.evaluate(() => [localStorage.getItem("text-size"), document.documentElement.style.getPropertyValue("--text-scale")]);

    await field.fill("30");
    expect(await stored()).toEqual(["15", String(15 / 14)]);
    await field.fill("20");
    await expect.poll(stored).toEqual(["20", String(20 / 14)]);

    await sizes.getByRole("button", { name: "18" }).click();
    expect(await field.count()).toBe(0);
    await expect.poll(stored).toEqual(["18", String(18 / 14)]);
    await sizes.getByRole("button", { name: "Custom" }).click();
    expect(await page.getByLabel("Custom text size in pixels").inputValue()).toBe("18");
    expect(await sizes.getByRole("button", { name: "18" }).getAttribute("aria-pressed")).toBe("false");
  });

  it("stores and applies the theme pressed", async () => {
    serveApp();
    const page = await appPage({ theme: "light" });
    const themes = page.getByRole("group", { name: "Theme" });
    expect(await themes.getByRole("button", { name: "Light" }).getAttribute("aria-pressed")).toBe("true");
    await themes.getByRole("button", { name: "Dark" }).click();
    await expect.poll(() => page.evaluate(() => [localStorage.getItem("theme"), document.documentElement.dataset.theme])).toEqual(["dark", "dark"]);
  });
});

describe("the system settings", () => {
  it("writes the two switches and shows the advanced features", async () => {
    serveApp();
    get().backend.on("set_launch_at_login", null).on("set_advanced", null);
    const page = await appPage();
    const system = section(page, "System");
    await system.getByRole("switch", { name: "Start Quorvel when you log in" }).click();
    await system.getByRole("switch", { name: "Show advanced features" }).click();
    await expect.poll(() => [argsOf("set_launch_at_login"), argsOf("set_advanced")]).toEqual([[{ enabled: true }], [{ enabled: true }]]);
    expect(await system.getByRole("listitem").allTextContents()).toEqual([
      "Transcripts: a button on each proposal opens what the AI engine was given and did while writing it, as JSON: the prompts, the tools it used and every message.",
      "Raw chat messages: a button in the agent's header opens the open chat's messages as the app keeps them, as JSON: what you wrote and referenced, each tool the agent called with what it was given and returned, and its answers.",
    ]);
  });

  it("leaves out the login and advanced rows when the status failed", async () => {
    serveApp();
    get().backend.on("status", refuse("Quorvel couldn't read its settings."));
    const page = await appPage();
    await page.getByText("Could not load the version.").waitFor();
    const system = section(page, "System");
    expect(await system.getByText("Start at login").count()).toBe(0);
    expect(await system.getByText("Advanced features").count()).toBe(0);
    expect(await system.getByRole("button", { name: "Export…" }).count()).toBe(1);
  });

  it.each([
    { entries: 0, path: "/home/ada/quorvel-log.txt", title: "Saved the log to quorvel-log.txt", detail: "nothing happened this week." },
    { entries: 1, path: "C:\\Users\\ada\\quorvel-log.txt", title: "Saved 1 entry to quorvel-log.txt.", detail: null },
    { entries: 2, path: "/tmp/week.log", title: "Saved 2 entries to week.log.", detail: null },
  ])("tells what an export of $entries entries saved", async ({ entries, path, title, detail }) => {
    serveApp();
    get().backend.on("export_logs", { path, entries });
    const page = await appPage();
    await page.getByRole("button", { name: "Export…" }).click();
    const toast = page.locator("[data-toast=done]");
    await expect.poll(() => toast.locator("[data-toast-title]").textContent()).toBe(title);
    expect(await toast.locator("[data-toast-title] + div").count()).toBe(detail === null ? 0 : 1);
    if (detail !== null) expect(await toast.locator("[data-toast-title] + div").textContent()).toBe(detail);
  });

  it("shows nothing for a cancelled export", async () => {
    serveApp();
    get().backend.on("export_logs", null);
    const page = await appPage();
    const button = page.getByRole("button", { name: "Export…" });
    await button.click();
    await expect.poll(() => get().backend.count("export_logs")).toBe(1);
    await expect.poll(() => button.isEnabled()).toBe(true);
    expect(await page.locator("[data-toast]").count()).toBe(0);
  });
});

describe("the connections", () => {
  it("reads the four extension lines, and guides through the downloaded folder naming the file manager", async () => {
    serveApp();
    const lines: [Versions, string][] = [
      [{ bundled: null, installed: null, current: false }, "This build of Quorvel has no extension in it."],
      [{ bundled: "1.4.0", installed: null, current: false }, "Version 1.4.0. Not seen in Chrome since Quorvel started."],
      [{ bundled: "1.4.0", installed: "1.4.0", current: true }, "Version 1.4.0, up to date in Chrome."],
      [
        { bundled: "1.4.0", installed: "1.2.1", current: false },
        "Chrome runs version 1.2.1; this app needs 1.4.0. Download it again, then press reload on the extension's card in chrome://extensions.",
      ],
    ];
    get().backend.on("extension_versions", lines[0][0]);
    const page = await appPage();
    const connections = section(page, "Connections");
    for (const [versions, line] of lines) {
      get().backend.on("extension_versions", versions);
      await notify(page, ["settings"]);
      await connections.getByText(line, { exact: true }).waitFor();
    }

    get().backend.on("download_extension", "/home/ada/Downloads/Quorvel Extension");
    await connections.getByRole("button", { name: "Download extension" }).click();
    const guide = page.getByRole("region", { name: "Installing the extension" });
    await expect.poll(() => guide.locator("p").first().textContent()).toBe(
      "Saved to /home/ada/Downloads/Quorvel Extension, now shown in the file manager. In Chrome:",
    );
    expect(await guide.getByRole("listitem").allTextContents()).toEqual([
      "Open the address below.",
      "Turn on Developer mode, at the top right.",
      "Click Load unpacked and choose the Quorvel Extension folder.",
    ]);
    expect(await guide.locator("pre").textContent()).toBe("chrome://extensions");
  });

  it("offers no download in a build without the extension, and offers it once a build carries one", async () => {
    serveApp();
    get().backend.on("extension_versions", { bundled: null, installed: null, current: false });
    const page = await appPage();
    const connections = section(page, "Connections");
    await connections.getByText("This build of Quorvel has no extension in it.", { exact: true }).waitFor();
    expect(await connections.getByRole("button", { name: "Download extension" }).count()).toBe(0);

    get().backend.on("extension_versions", { bundled: "1.4.0", installed: null, current: false });
    await notify(page, ["settings"]);
    await connections.getByRole("button", { name: "Download extension" }).waitFor();
    expect(await connections.getByText("This build of Quorvel has no extension in it.").count()).toBe(0);
  });

  it("offers an update to a setup an older copy wrote, shows it added at once and undoes a refused removal", async () => {
    serveApp();
    get().backend.on("claude_desktop", setup({ added: true, current: false }));
    const page = await appPage();
    const connections = section(page, "Connections");
    const added = connections.getByText("Added. If the app was open, quit and reopen it to start using Quorvel there.");

    let release = () => {};
    get().backend.on("add_to_claude_desktop", () => new Promise<DesktopSetup>((resolve) => (release = () => resolve(setup({ added: true, current: true })))));
    await connections.getByRole("button", { name: "Update in Claude Desktop" }).click();
    await added.waitFor();
    get().backend.on("claude_desktop", setup({ added: true, current: true }));
    release();
    await expect.poll(() => get().backend.count("claude_desktop")).toBe(2);

    get().backend.on("remove_from_claude_desktop", refuse("Claude Desktop's configuration could not be written."));
    await connections.getByRole("button", { name: "Remove" }).click();
    await page.getByText("Claude Desktop's configuration could not be written.").waitFor();
    await expect.poll(() => get().backend.count("claude_desktop")).toBe(3);
    await added.waitFor();
    await expect.poll(() => argsOf("add_to_claude_desktop")).toEqual([{}]);
  });

  it("says where to get the desktop app when it is missing, and loads the details by hand only when opened", async () => {
    serveApp();
    get().backend.on("claude_desktop", setup({ installed: false }));
    const page = await appPage();
    const connections = section(page, "Connections");
    await connections.getByRole("button", { name: "Add to Claude Desktop" }).waitFor();
    expect(await connections.getByText(/doesn't seem to be installed/).count()).toBe(1);
    await expect.poll(() => get().backend.count("mcp_connection")).toBe(0);
    await connections.getByText("Set it up by hand").click();
    await expect.poll(() => connections.locator("pre").textContent()).toBe('{"mcpServers":{"quorvel":{}}}');
    expect(await connections.getByText("In the app, open Settings, Developer, Edit Config, add this to the file, then restart it.").count()).toBe(1);
  });
});

describe("the updates", () => {
  const cases: { update: Update; line: string; button: string | null }[] = [
    { update: { state: "off" }, line: "Quorvel 2.17.0. This development copy does not update itself.", button: null },
    { update: { state: "installing", version: "2.18.0" }, line: "Installing Quorvel 2.18.0. It restarts when it is done.", button: null },
    { update: { state: "downloading", version: "2.18.0" }, line: "Downloading Quorvel 2.18.0; you have 2.17.0.", button: null },
    {
      update: { state: "ready", version: "2.18.0" },
      line: "Quorvel 2.18.0 is ready; you have 2.17.0. It installs itself when you are not using Quorvel.",
      button: "Restart now",
    },
    { update: { state: "current" }, line: "Quorvel 2.17.0, up to date.", button: "Check for updates" },
    { update: { state: "unknown" }, line: "Quorvel 2.17.0", button: "Check for updates" },
  ];

  it("reads each of the six states with its button", async () => {
    serveApp();
    const page = await appPage();
    const updates = section(page, "Updates");
    for (const { update, line, button } of cases) {
      get().backend.on("status", { ...sampleStatus(), update });
      await notify(page, ["update"]);
      await updates.getByText(line, { exact: true }).waitFor();
      expect(await updates.getByRole("button").allTextContents()).toEqual(button === null ? [] : [button]);
    }
  });

  it("checks and then reads the status again, and restarts once", async () => {
    serveApp({ ...sampleStatus(), update: { state: "unknown" } });
    get()
      .backend.on("check_for_update", { state: "ready", version: "2.18.0" })
      .on("install_update", null);
    const page = await appPage();
    const updates = section(page, "Updates");
    await updates.getByText("Quorvel 2.17.0", { exact: true }).waitFor();
    get().backend.on("status", { ...sampleStatus(), update: { state: "ready", version: "2.18.0" } });
    await updates.getByRole("button", { name: "Check for updates" }).click();
    const restart = updates.getByRole("button", { name: "Restart now" });
    await restart.click();
    await expect.poll(() => restart.isDisabled()).toBe(true);
    // The button is disabled as it is pressed, before its call reaches the fake.
    const commands = () => get().backend.calls.map((c) => c.command).filter((c) => ["check_for_update", "status", "install_update"].includes(c));
    await expect.poll(() => commands().slice(commands().indexOf("check_for_update"))).toEqual(["check_for_update", "status", "install_update"]);
  });
});
