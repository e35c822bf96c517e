import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { sampleStatus } from "./fixtures";
import { zezarirAccount } from "./publications.fixtures";
import { atSettings } from "./tags.fixtures";
import type { Status } from "../src/api/status";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const argsOf = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);

/** The publishing page over a status record that the setters change, as the back end would. */
async function publishingPage(change: Partial<Status> = {}): Promise<{ page: Page; status: Status }> {
  const status: Status = { ...sampleStatus(), ...change };
  serveWorking(get().backend, status);
  get()
    .backend.on("status", () => status)
    .on("set_daily_limit", ({ limit }) => {
      status.dailyLimit = limit ?? null;
      return null;
    })
    .on("set_scheduling", ({ enabled }) => {
      status.scheduling = enabled;
      return null;
    })
    .on("set_zezarir_platform", ({ platformId }) => {
      status.zezarirPlatform = platformId;
      return null;
    })
    .on("zezarir_accounts", [
      zezarirAccount("free", "Ada at Northwind"),
      zezarirAccount("mine", "Ada Lovelace", { owner: { kind: "member", memberId: "u-ada" }, connectionStatus: "reconnect_required" }),
      zezarirAccount("bob", "Bob Stone", { owner: { kind: "member", memberId: "u-bob" } }),
      zezarirAccount("org", "Northwind", { owner: { kind: "org" } }),
    ]);
  const page = await openPage(get(), atSettings("publishing"));
  await page.getByRole("heading", { name: "Publishing" }).waitFor();
  return { page, status };
}

describe("the publishing settings", () => {
  it.each<[string, Partial<Status>, string, boolean]>([
    ["without keys or the mock, two queued wait for an account", { queued: 2, zezarirKeyHint: null, mockZezarir: null }, "2 approved comments will wait until an account is chosen.", false],
    ["with a key and an account chosen, one is queued to publish", { queued: 1, zezarirKeyHint: "…a1b2", zezarirPlatform: "linkedin-mine" }, "1 approved comment queued to publish.", true],
    ["with the mock on and no account chosen, two wait", { queued: 2, mockZezarir: true }, "2 approved comments will wait until an account is chosen.", true],
  ])("%s", async (_, change, sentence, accountBlock) => {
    const { page } = await publishingPage(change);
    const section = page.getByRole("region", { name: "Zezarir" });
    await section.getByText(sentence).waitFor();
    expect(await section.getByRole("group", { name: "Your LinkedIn account" }).count()).toBe(accountBlock ? 1 : 0);
    expect(await section.getByRole("switch", { name: "Use a mocked Zezarir" }).count()).toBe(change.mockZezarir === true ? 1 : 0);
  });

  it("lists the free accounts and the member's own, and comments as the one used", async () => {
    const { page } = await publishingPage({ zezarirKeyHint: "…a1b2", zezarirPlatform: "linkedin-mine" });
    const block = page.getByRole("group", { name: "Your LinkedIn account" });
    const rows = block.getByRole("listitem");
    await expect.poll(() => rows.evaluateAll((items) => items.map((item) => item.getAttribute("aria-label")))).toEqual(["Ada at Northwind", "Ada Lovelace"]);
    const mine = block.getByRole("listitem", { name: "Ada Lovelace" });
    expect(await mine.getByText("Comments as this account").count()).toBe(1);
    expect(await mine.getByText(/reconnect it on Zezarir's web app/).count()).toBe(1);

    await block.getByRole("listitem", { name: "Ada at Northwind" }).getByRole("button", { name: "Use" }).click();
    await block.getByRole("listitem", { name: "Ada at Northwind" }).getByText("Comments as this account").waitFor();
    await expect.poll(() => argsOf("set_zezarir_platform")).toEqual([{ platformId: "linkedin-free" }]);
    await mine.getByRole("button", { name: "Use" }).waitFor();
  });

  it("turns the limit on at 3, saves a number, and turns it on again at 3 after turning it off", async () => {
    const { page } = await publishingPage({ dailyLimit: null });
    const limit = page.getByRole("switch", { name: "Limit per person a day" });
    const number = page.getByLabel("Posts and comments per person a day");
    expect(await number.count()).toBe(0);
    await limit.click();
    await expect.poll(() => number.inputValue()).toBe("3");
    await number.fill("7");
    await page.getByRole("region", { name: "Scheduling" }).getByRole("button", { name: "Save" }).click();
    await expect.poll(() => number.inputValue()).toBe("7");
    await limit.click();
    await expect.poll(() => number.count()).toBe(0);
    await limit.click();
    await expect.poll(() => number.inputValue()).toBe("3");
    await expect.poll(() => argsOf("set_daily_limit")).toEqual([{ limit: 3 }, { limit: 7 }, { limit: null }, { limit: 3 }]);
  });

  it("hides the automatic rows while scheduling is off, and shows the pace line", async () => {
    const { page } = await publishingPage({ pace: { pausedUntil: null, minGapMinutes: 12, maxGapMinutes: 24, mostADay: null, strikes: 1 } });
    const section = page.getByRole("region", { name: "Scheduling" });
    await section.getByText("Paced slower since LinkedIn limited your account: 12 to 24 minutes apart. Quorvel eases back on its own as they go out.").waitFor();
    await section.getByRole("switch", { name: "React on its own" }).waitFor();
    await section.getByRole("switch", { name: "Schedule through Zezarir" }).click();
    await expect.poll(() => section.getByRole("switch").count()).toBe(1);
    await expect.poll(() => argsOf("set_scheduling")).toEqual([{ enabled: false }]);
  });
});
