import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { openPage, serveWorking, sharedHarness } from "./browser";
import { deferred } from "../src/lib/testing";
import { refuse } from "./fake-backend";
import { sampleOrg, signedIn } from "./fixtures";
import { zezarirAccount, zezarirKey } from "./publications.fixtures";
import { atSettings } from "./tags.fixtures";
import type { AddedKey, Member, ZezarirKey } from "../src/ipc/generated";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const argsOf = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);

const members: Member[] = [
  { userId: "u-ada", email: "ada@example.com", name: "Ada Lovelace", pictureAt: null, role: "admin", createdAt: 1 },
  { userId: "u-bob", email: "bob@example.com", name: "Bob Stone", pictureAt: null, role: "member", createdAt: 2 },
];
const agency = zezarirKey("k-agency", "Agency", { publishes: true });
const studio = zezarirKey("k-studio", "Studio", { hint: "…9f9f", status: "refused" });

async function zezarirPage({ keys = [agency, studio], admin = true }: { keys?: ZezarirKey[]; admin?: boolean } = {}): Promise<Page> {
  serveWorking(get().backend);
  get()
    .backend.on("account", admin ? signedIn() : { ...signedIn(), orgs: [{ ...sampleOrg(), role: "member" }] })
    .on("org_members", members)
    .on("zezarir_keys", keys)
    .on("zezarir_accounts", [
      zezarirAccount("ada", "Ada Lovelace", { keyIds: ["k-agency", "k-studio"], owner: { kind: "member", memberId: "u-ada" } }),
      zezarirAccount("x", "Northwind on X", { platform: "twitter", keyIds: ["k-studio"], connectionStatus: "reconnect_required" }),
      zezarirAccount("sky", "Northwind on Bluesky", { platform: "bluesky", keyIds: [] }),
    ]);
  const page = await openPage(get(), atSettings("zezarir"));
  await page.getByRole("heading", { name: "Zezarir" }).waitFor();
  return page;
}

describe("the Zezarir keys", () => {
  it("shows the first key added as publishing before the answer, then toasts the keys of the same secret", async () => {
    const page = await zezarirPage({ keys: [] });
    const keys = page.getByRole("region", { name: "Keys" });
    await keys.getByText(/^No keys yet\. Make one in Zezarir's web app/).waitFor();
    const answer = deferred<AddedKey>();
    get().backend.on("add_zezarir_key", () => answer.promise);
    const add = keys.getByRole("group", { name: "Add a key" });
    await add.getByLabel("The key's name").fill(" Agency 2 ");
    await add.getByLabel("The Zezarir key").fill("zz_live_secret_wxyz");
    await add.getByRole("button", { name: "Add key" }).click();

    expect(await add.getByLabel("The key's name").inputValue()).toBe("");
    await keys.getByText("…wxyz").waitFor();
    expect(await keys.getByText("Publishes", { exact: true }).count()).toBe(1);
    expect(await keys.getByRole("button", { name: "Remove Agency 2" }).count()).toBe(0);
    await expect.poll(() => argsOf("add_zezarir_key")).toEqual([{ name: " Agency 2 ", key: "zz_live_secret_wxyz" }]);

    const added = zezarirKey("k-new", "Agency 2", { hint: "…wxyz", publishes: true });
    get().backend.on("zezarir_keys", [added, agency]);
    answer.resolve({ key: added, sameAs: [agency] });
    await page.getByText("The same key as Agency, kept as a key of its own.").waitFor();
    await keys.getByRole("button", { name: "Remove Agency 2" }).waitFor();
  });

  it("gives the typed name and key back when the key is refused", async () => {
    const page = await zezarirPage();
    get().backend.on("add_zezarir_key", refuse("Zezarir refused this key."));
    const add = page.getByRole("group", { name: "Add a key" });
    await add.getByLabel("The key's name").fill("Agency");
    await add.getByLabel("The Zezarir key").fill("zz_bad");
    await add.getByRole("button", { name: "Add key" }).click();
    await page.getByText("Zezarir refused this key.").waitFor();
    // The form is given back once the reload after the refusal has settled, which may come after the toast.
    await expect
      .poll(async () => [await add.getByLabel("The key's name").inputValue(), await add.getByLabel("The Zezarir key").inputValue()])
      .toEqual(["Agency", "zz_bad"]);
  });

  it("keeps the typed name and key while the keys fail to load again, and shows them once they load", async () => {
    const page = await zezarirPage();
    const keys = page.getByRole("region", { name: "Keys" });
    await keys.getByRole("button", { name: "Refresh Studio" }).waitFor();
    get().backend.on("add_zezarir_key", refuse("Zezarir refused this key.")).on("zezarir_keys", refuse("The server did not answer."));
    const add = keys.getByRole("group", { name: "Add a key" });
    await add.getByLabel("The key's name").fill("Agency");
    await add.getByLabel("The Zezarir key").fill("zz_bad");
    await add.getByRole("button", { name: "Add key" }).click();
    await keys.getByText("Could not load the Zezarir keys.").waitFor();
    get().backend.on("zezarir_keys", [agency, studio]);
    await keys.getByRole("button", { name: "Try again" }).click();
    await keys.getByRole("button", { name: "Refresh Studio" }).waitFor();
    await expect
      .poll(async () => [await add.getByLabel("The key's name").inputValue(), await add.getByLabel("The Zezarir key").inputValue()])
      .toEqual(["Agency", "zz_bad"]);
  });

  it.each<[string, string, string, unknown]>([
    ["only the name sends no key", "Studio two ", "", { name: "Studio two", key: null, publishes: null }],
    ["only a new value sends no name", "Studio", "zz_live_new", { name: null, key: "zz_live_new", publishes: null }],
  ])("editing %s", async (_, name, value, change) => {
    const page = await zezarirPage();
    get().backend.on("update_zezarir_key", studio);
    await page.getByRole("button", { name: "Edit Studio" }).click();
    const form = page.getByRole("group", { name: "Edit Studio" });
    await form.getByLabel("The key's name").fill(name);
    await form.getByLabel("A new value for the key").fill(value);
    await form.getByRole("button", { name: "Save" }).click();
    await expect.poll(() => argsOf("update_zezarir_key")).toEqual([{ id: "k-studio", change }]);
    expect(await form.count()).toBe(0);
  });

  it("publishes through another key at once, marking only it", async () => {
    const page = await zezarirPage();
    const answer = deferred<ZezarirKey>();
    get().backend.on("update_zezarir_key", () => answer.promise);
    const keys = page.getByRole("region", { name: "Keys" });
    await keys.getByRole("button", { name: "Publish through Studio" }).click();
    await keys.getByRole("button", { name: "Publish through Agency" }).waitFor();
    expect(await keys.getByText("Publishes", { exact: true }).count()).toBe(1);
    await expect.poll(() => argsOf("update_zezarir_key")).toEqual([{ id: "k-studio", change: { name: null, key: null, publishes: true } }]);
    answer.resolve(studio);
  });

  it("lets a member who is not an admin refresh keys and set owners, and nothing else", async () => {
    const page = await zezarirPage({ admin: false });
    const keys = page.getByRole("region", { name: "Keys" });
    await keys.getByRole("button", { name: "Refresh Studio" }).waitFor();
    expect(await keys.getByRole("group", { name: "Add a key" }).count()).toBe(0);
    for (const action of ["Publish through", "Edit", "Remove"]) expect(await keys.getByRole("button", { name: new RegExp(`^${action} `) }).count()).toBe(0);
    expect(await keys.getByText("Refused").count()).toBe(1);

    const sync = deferred<ZezarirKey | ReturnType<typeof refuse>>();
    get().backend.on("sync_zezarir_key", () => sync.promise);
    const refresh = keys.getByRole("button", { name: "Refresh Studio" });
    await refresh.click();
    await expect.poll(() => refresh.getAttribute("aria-disabled")).toBe("true");
    sync.resolve(refuse("Zezarir could not be reached."));
    await page.getByText("Zezarir could not be reached.").waitFor();
    await expect.poll(() => refresh.getAttribute("aria-disabled")).toBe(null);
    await page.getByRole("button", { name: "Dismiss" }).click();

    get().backend.on("set_zezarir_account_owner", zezarirAccount("x", "Northwind on X", { platform: "twitter", owner: { kind: "member", memberId: "u-bob" } }));
    await page.getByRole("button", { name: "Whose Northwind on X is" }).click();
    await page.getByRole("menuitemradio", { name: "Bob Stone" }).click();
    await expect.poll(() => argsOf("set_zezarir_account_owner")).toEqual([{ id: "x", owner: { kind: "member", memberId: "u-bob" } }]);
  });
});

describe("the accounts the keys reach", () => {
  it("names the keys reaching each account, fades one reached by none, and opens Zezarir to reconnect", async () => {
    get().backend.on("open_link", null);
    const page = await zezarirPage();
    const accounts = page.getByRole("region", { name: "Accounts" });
    await accounts.getByRole("group", { name: "Ada Lovelace" }).getByText("LinkedIn · Agency, Studio").waitFor();
    const sky = accounts.getByRole("group", { name: "Northwind on Bluesky" });
    expect(await sky.getByText("Bluesky · reached by no key").count()).toBe(1);
    expect(await sky.getAttribute("data-faded")).toBe("true");
    await accounts.getByRole("group", { name: "Northwind on X" }).getByRole("button", { name: "Reconnect on Zezarir" }).click();
    await expect.poll(() => argsOf("open_link")).toEqual([{ url: "https://app.zezarir.com" }]);
  });

  it("filters by platform with the counts, and the chip reads Platform is X", async () => {
    const page = await zezarirPage();
    const accounts = page.getByRole("region", { name: "Accounts" });
    await accounts.getByRole("group", { name: "Northwind on X" }).waitFor();
    await accounts.getByRole("button", { name: "Filter" }).click();
    await page.getByRole("menuitem", { name: "Platform" }).click();
    const options = page.getByRole("menuitemcheckbox");
    expect(await options.allTextContents()).toEqual(["All platforms3", "LinkedIn1", "X1", "Bluesky1"]);
    await page.getByRole("menuitemcheckbox", { name: /^X/ }).click();
    await expect.poll(() => accounts.getByRole("group", { name: /^(Ada|Northwind)/ }).count()).toBe(1);
    await accounts.getByRole("group", { name: "Northwind on X" }).waitFor();
    // The chip holds its words and, in its tooltip's frame, the button that removes it.
    const chip = accounts.getByRole("button", { name: "Remove the Platform filter" }).locator("xpath=../..");
    expect(await chip.textContent()).toBe("PlatformisX");
  });
});
