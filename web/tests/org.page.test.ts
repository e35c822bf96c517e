import type { Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { sampleStatus, signedIn } from "./fixtures";
import { madeInvitation, openInvitation, orgMembers, preview, savedRule } from "./org.fixtures";
import type { StagePreview } from "../src/ipc/generated";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });

function serveOrg(role: "admin" | "member") {
  const account = signedIn();
  serveWorking(get().backend, { ...sampleStatus(), defaultOwnerId: "u-grace" });
  get()
    .backend.on("account", { ...account, orgs: account.orgs.map((o) => ({ ...o, role })) })
    .on("org_members", orgMembers())
    .on("org_invitations", [openInvitation()])
    .on("read_stage_rule", savedRule())
    .on("preview_stage_rule", preview(15));
}

async function orgPage(): Promise<Page> {
  const page = await openPage(get(), { "remembered:screen": '"settings"', "remembered:pages": JSON.stringify({ leads: "leads", content: "ideas", work: "mine", settings: "org" }) });
  await page.getByRole("heading", { name: "Org", level: 1 }).waitFor();
  await page.getByLabel("Window").or(page.getByText("Only an admin of the org can change these.")).first().waitFor();
  return page;
}

const argsOf = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);

describe("the Org page by role", () => {
  it.each([
    { role: "admin" as const, owner: true, roleSelects: 2, invitations: 1, fields: 6, removes: 1 },
    { role: "member" as const, owner: false, roleSelects: 0, invitations: 0, fields: 0, removes: 0 },
  ])("an $role sees what they may change", async ({ role, owner, roleSelects, invitations, fields, removes }) => {
    serveOrg(role);
    const page = await orgPage();
    const choice = page.getByRole("button", { name: "New leads go to" });
    await expect.poll(() => choice.textContent()).toBe("Grace Hopper");
    expect(await choice.isEnabled()).toBe(owner);
    expect(await page.getByRole("button", { name: /(^|, )Role of / }).count()).toBe(roleSelects);
    expect(await page.getByRole("region", { name: "Invitations" }).count()).toBe(invitations);
    expect(await page.getByRole("spinbutton").count()).toBe(fields);
    expect(await page.getByRole("button", { name: "Remove Grace Hopper" }).count()).toBe(removes);
    expect(await page.getByText("Only an admin of the org can change these.").count()).toBe(role === "member" ? 1 : 0);
    expect(await page.getByRole("button", { name: "Leave" }).count()).toBe(1);
  });

  it("brings a removed member back when the removal is refused, and writes the default owner", async () => {
    serveOrg("admin");
    get().backend.on("remove_member", refuse("The org needs at least one admin.")).on("set_default_owner", null);
    const page = await orgPage();
    await page.getByRole("button", { name: "Remove Grace Hopper" }).click();
    await page.getByText("The org needs at least one admin.").waitFor();
    await page.getByText("grace@example.com", { exact: false }).waitFor();
    await expect.poll(() => argsOf("remove_member")).toEqual([{ org: "o-north", user: "u-grace" }]);
    await page.getByRole("button", { name: "New leads go to" }).click();
    await page.getByRole("menuitemradio", { name: "Whoever adds them" }).click();
    await expect.poll(() => argsOf("set_default_owner")).toEqual([{ owner: null }]);
  });
});

describe("invitations", () => {
  it("shows a new code once, and takes back an open invitation at once", async () => {
    serveOrg("admin");
    get().backend.on("invite", madeInvitation()).on("revoke_invitation", null);
    const page = await orgPage();
    const invitations = page.getByRole("region", { name: "Invitations" });
    await invitations.getByText("linus@example.com · Member · by Ada Lovelace · expires", { exact: false }).waitFor();
    await invitations.getByLabel("Email").fill("ken@example.com");
    await invitations.getByRole("button", { name: "Role to invite as" }).click();
    await page.getByRole("menuitemradio", { name: "Admin" }).click();
    await invitations.getByRole("button", { name: "Invite", exact: true }).click();
    await invitations.getByText("QV-7731-KQ").waitFor();
    await invitations.getByText("Send this code to ken@example.com, invited as admin. It works once", { exact: false }).waitFor();
    await expect.poll(() => argsOf("invite")).toEqual([{ org: "o-north", email: "ken@example.com", role: "admin" }]);
    await invitations.getByRole("button", { name: "Done" }).click();
    expect(await invitations.getByText("QV-7731-KQ").count()).toBe(0);
    expect(await invitations.getByLabel("Email").inputValue()).toBe("");

    get().backend.on("org_invitations", []);
    await invitations.getByRole("button", { name: "Take back this invitation" }).click();
    await invitations.getByText("No open invitations.").waitFor();
    await expect.poll(() => argsOf("revoke_invitation")).toEqual([{ org: "o-north", id: "inv-1" }]);
  });
});

describe("the stage settings", () => {
  it.each([
    { typed: "0", invalid: true, preview: false, save: false, discard: true },
    { typed: "366", invalid: true, preview: false, save: false, discard: true },
    { typed: "30", invalid: false, preview: false, save: false, discard: false },
    { typed: "45", invalid: false, preview: true, save: true, discard: true },
  ])("Window at $typed", async ({ typed, invalid, preview: shown, save, discard }) => {
    serveOrg("admin");
    const page = await orgPage();
    const window = page.getByLabel("Window");
    await window.fill(typed);
    expect((await window.getAttribute("aria-invalid")) === "true").toBe(invalid);
    expect(await page.getByRole("button", { name: "Save" }).isEnabled()).toBe(save);
    expect(await page.getByRole("button", { name: "Discard" }).isEnabled()).toBe(discard);
    if (shown) await page.getByRole("list", { name: "Stages that would change" }).waitFor();
    expect(await page.getByText("Preview", { exact: true }).count()).toBe(shown ? 1 : 0);
  });

  it("asks once typing rests, never shows an older draft's answer as current, and saves the rule", async () => {
    serveOrg("admin");
    const answers = new Map<number, { release: () => void; done: Promise<StagePreview> }>();
    get().backend.on("preview_stage_rule", (args) => {
      const days = args.stageRule.warm.windowDays;
      let release = () => {};
      const done = new Promise<StagePreview>((resolve) => (release = () => resolve(preview(days === 40 ? 14 : 20))));
      answers.set(days, { release, done });
      return done;
    });
    get().backend.on("set_stage_rule", null);
    const page = await orgPage();
    const window = page.getByLabel("Window");
    await window.fill("");
    await window.pressSequentially("40");
    await expect.poll(() => argsOf("preview_stage_rule").length).toBe(1);
    await page.getByText("Counting the leads", { exact: true }).first().waitFor();
    await window.fill("50");
    await expect.poll(() => argsOf("preview_stage_rule").length).toBe(2);
    answers.get(50)!.release();
    const changes = page.getByRole("list", { name: "Stages that would change" });
    await expect.poll(() => changes.textContent()).toBe("Warm12→20Cold8→0");
    answers.get(40)!.release();
    await answers.get(40)!.done;
    await window.fill("41");
    await page.getByText("Counting again").waitFor();
    expect(await changes.textContent()).toBe("Warm12→20Cold8→0");
    await expect.poll(() => argsOf("preview_stage_rule").map((a) => (a as { stageRule: { warm: { windowDays: number } } }).stageRule.warm.windowDays)).toEqual([40, 50]);

    get().backend.on("read_stage_rule", { ...savedRule(), warm: { ...savedRule().warm, windowDays: 41 } });
    await window.fill("41");
    await page.getByRole("button", { name: "Save" }).click();
    await expect.poll(() => argsOf("set_stage_rule")).toEqual([{ stageRule: { ...savedRule(), warm: { ...savedRule().warm, windowDays: 41 } } }]);
    await expect.poll(() => page.getByRole("button", { name: "Save" }).isEnabled()).toBe(false);
    expect(await window.inputValue()).toBe("41");
    answers.get(41)?.release();
  });
});
