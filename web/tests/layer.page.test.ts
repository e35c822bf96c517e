import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { notify, openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { sampleOrg, sampleStatus, sampleUser, signedIn } from "./fixtures";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const OUT_OF_DATE = "This window is out of date with the app. Restart Quorvel to finish updating.";
const org = sampleOrg();
const account = signedIn();
const working = () => serveWorking(get().backend);

describe("the command and event layer", () => {
  it("shows the out-of-date sentence when an answer carries a member the page does not know", async () => {
    get().backend.onAnyAnswer("account", { ...account, user: { ...sampleUser(), nickname: "Ada" } });
    const page = await openPage(get());
    await page.getByText("Could not read your account on this computer.").waitFor();
    await page.getByText(OUT_OF_DATE).waitFor();
  });

  it("counts three equal connection failures in one toast ending in 3×", async () => {
    working();
    const sentence = "Quorvel couldn't reach its server, check your connection: timed out";
    // Settings › Account asks only for the devices, answered here, so the status alone fails: no other
    // toast stands above the counted one.
    get().backend.on("status", refuse(sentence, 503)).on("sessions", []);
    const page = await openPage(get(), { "remembered:screen": '"settings"' });
    const toasts = page.locator("[data-toast=error]");
    await toasts.first().waitFor();
    await notify(page, ["runs"]);
    await expect.poll(() => page.locator("[data-toast-title]").first().textContent()).toBe("Quorvel couldn't reach its server, check your connection 2×");
    await notify(page, ["update"]);
    await expect.poll(() => page.locator("[data-toast-title]").first().textContent()).toBe("Quorvel couldn't reach its server, check your connection 3×");
    expect(await toasts.count()).toBe(1);
    expect(await toasts.first().textContent()).toContain("timed out");
  });

  it("fetches again only what a notice's topics name, and everything on an empty or unknown notice", async () => {
    working();
    const page = await openPage(get());
    await page.getByRole("navigation", { name: "Screens" }).waitFor();
    const b = get().backend;
    await expect.poll(() => b.count("status")).toBe(1);
    const accountsBefore = b.count("account");
    await notify(page, ["runs"]);
    await expect.poll(() => b.count("status")).toBe(2);
    await notify(page, ["ideas"]);
    await notify(page, ["members"]);
    await expect.poll(() => b.count("org_members")).toBe(2);
    expect(b.count("status")).toBe(2);
    expect(b.count("backup")).toBe(1);
    await notify(page, ["weather"]);
    await expect.poll(() => b.count("backup")).toBe(2);
    await expect.poll(() => b.count("status")).toBe(3);
    expect(b.count("account")).toBeGreaterThan(accountsBefore);
    await notify(page, "not a list");
    await expect.poll(() => b.count("backup")).toBe(3);
  });

  it("sends a command's arguments as one JSON object and shows a refusal unchanged", async () => {
    working();
    get().backend.on("switch_org", refuse("You're not a member of that org any more."));
    get().backend.on("account", { ...account, orgs: [org, { id: "o-south", name: "Southwind", role: "member" }] });
    const page = await openPage(get());
    await page.getByRole("button", { name: "Org" }).click();
    await page.getByRole("menuitemradio", { name: "Southwind" }).click();
    await page.getByText("You're not a member of that org any more.").waitFor();
    await expect.poll(() => get().backend.calls.find((c) => c.command === "switch_org")?.args).toEqual({ org: "o-south" });
  });

  it("reloads every failed load from one row's Try again", async () => {
    working();
    get().backend.on("status", refuse("The status could not be read.")).on("sessions", refuse("The devices could not be read."));
    const page = await openPage(get(), { "remembered:screen": "\"settings\"" });
    await page.getByText("Could not load your devices.").waitFor();
    const b = get().backend;
    const before = { status: b.count("status"), sessions: b.count("sessions") };
    get().backend.on("status", sampleStatus()).on("sessions", []);
    await page.getByRole("button", { name: "Try again" }).click();
    await expect.poll(() => b.count("sessions")).toBe(before.sessions + 1);
    await expect.poll(() => b.count("status")).toBe(before.status + 1);
    await expect.poll(() => page.getByText("Could not load your devices.").count()).toBe(0);
  });
});
