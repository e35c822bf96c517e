// The draft editor in Chromium, opened from Content › Drafts: the save rules, the uploads and the
// previews, against the scripted back end with the commands' arguments asserted.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { notify, openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { FakeRelay, joinRelay, pageHeader, relayThrough } from "./fake-relay";
import { signedIn } from "./fixtures";
import { deferred, type Deferred } from "../src/lib/testing";
import { PART_BYTES } from "../src/ipc/bridge";
import { draft, fits, libraryFile, northwind, northwindSky, northwindX } from "./drafts.fixtures";
import type { Channel, Checked, Member, Publication, UploadFailure, UploadOutcome } from "../src/ipc/generated";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const argsOf = (command: string) => get().backend.calls.filter((c) => c.command === command).map((c) => c.args);
const uploadsSent = () => get().backend.calls.filter((c) => c.command === "upload_asset_bytes");

const AT_DRAFTS = {
  "remembered:screen": JSON.stringify("content"),
  "remembered:pages": JSON.stringify({ leads: "leads", content: "drafts", work: "mine", settings: "account" }),
};

function serve(channels: Channel[] = [northwind, northwindX]) {
  serveWorking(get().backend);
  get()
    .backend.on("channels", channels)
    .on("content_tags", [])
    .on("publications", { publications: [], next: null })
    .on("check_publication", fits);
}

async function newDraft(channels?: Channel[]): Promise<Page> {
  serve(channels);
  const page = await openPage(get(), AT_DRAFTS);
  await page.locator("header", { has: page.getByRole("navigation", { name: "Where you are" }) }).getByRole("button", { name: "New draft" }).click();
  await page.getByRole("textbox", { name: "The post" }).waitFor();
  return page;
}

async function savedDraft(record: Publication, channels?: Channel[], checked: Checked = fits): Promise<Page> {
  serve(channels);
  get().backend.on("check_publication", checked);
  get().backend.on("publication", record);
  const page = await openPage(get(), AT_DRAFTS);
  await page.locator("header", { has: page.getByRole("navigation", { name: "Where you are" }) }).getByRole("button", { name: "New draft" }).waitFor();
  await page.evaluate((id) => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "publication", id, page: "drafts" } })), record.id);
  await page.getByRole("textbox", { name: "The post" }).waitFor();
  return page;
}

/** Types into an editor once it holds the focus: keys sent before Tiptap's focus are dropped. */
async function typeInto(page: Page, label: string, text: string) {
  const box = page.getByRole("textbox", { name: label });
  await box.click();
  await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute("aria-label"))).toBe(label);
  await page.keyboard.type(text);
}

type Dropped = { name: string; type: string; size?: number };

/** Drops files on the draft as the system would; a size may be claimed without holding the bytes. */
async function drop(page: Page, files: Dropped[]) {
  await page.evaluate((list) => {
    const made = list.map(({ name, type, size }) => {
      const file = new File([new Uint8Array(16)], name, { type });
      if (size !== undefined) Object.defineProperty(file, "size", { value: size });
      return file;
    });
    const target = document.querySelector("[data-view=draft]")!;
    for (const type of ["dragenter", "dragover", "drop"]) {
      const event = new Event(type, { bubbles: true, cancelable: true });
      Object.defineProperty(event, "dataTransfer", { value: { types: ["Files"], files: made, dropEffect: "none" } });
      target.dispatchEvent(event);
    }
  }, files);
}

const progress = (page: Page, upload: string, sent: number, total: number) =>
  page.evaluate((payload) => window.__quorvel_event?.("upload-progress", payload), { upload, sent, total });

/** Upload answers held until the test settles them, by file name. */
function holdUploads(): Map<string, Deferred<UploadOutcome>> {
  const held = new Map<string, Deferred<UploadOutcome>>();
  get().backend.on("upload_asset_bytes", (_args, headers) => {
    const answer = deferred<UploadOutcome>();
    held.set(decodeURIComponent(String(headers["x-name"])), answer);
    return answer.promise;
  });
  return held;
}

const uploadIdOf = (name: string) => String(uploadsSent().find((c) => decodeURIComponent(String(c.headers?.["x-name"])) === name)?.headers?.["x-upload"]);

describe("saving", () => {
  it("sends nothing for text without a channel, then makes the draft with the files dropped on it", async () => {
    const page = await newDraft();
    get()
      .backend.on("upload_asset_bytes", { outcome: "added", asset: libraryFile("a-photo", "photo.png") })
      .on("asset", libraryFile("a-photo", "photo.png"))
      .on("draft_publication", (args) => draft("p-new", { content: args.draft.content, channels: args.draft.channels, media: [] }));
    await typeInto(page, "The post", "Hello world");
    await page.getByRole("status", { name: "Pick a channel to save it" }).waitFor();

    await drop(page, [{ name: "photo.png", type: "image/png" }]);
    await page.getByText("Goes in once the draft is saved").waitFor();
    await expect.poll(() => uploadsSent().length).toBe(1);
    const [sent] = uploadsSent();
    expect(sent.headers?.["x-purpose"]).toBe("content");
    expect(sent.headers?.["x-mime"]).toBe("image/png");
    expect(sent.bytes).toBe(16);
    await expect.poll(() => get().backend.count("draft_publication")).toBe(0);

    await page.getByRole("button", { name: "Northwind on LinkedIn" }).click();
    await page.getByRole("status", { name: "Saved", exact: true }).waitFor();
    await expect.poll(() => argsOf("draft_publication")).toEqual([
      {
        draft: { content: "Hello world", channels: ["linkedin-north"], firstComment: null, ideaId: null, refIds: [], tagIds: [], assetIds: ["a-photo"] },
      },
    ]);
  });

  it("sends no content change for a cleared text, only what else changed", async () => {
    const page = await savedDraft(draft("p1"));
    get().backend.on("update_publication", (args) => draft("p1", { firstComment: args.change.firstComment }));
    await page.getByRole("textbox", { name: "The post" }).click();
    await page.keyboard.press("ControlOrMeta+a");
    await page.keyboard.press("Backspace");
    await typeInto(page, "First comment", "Link below ");
    // Typing slowed by a loaded machine may be saved in more than one pause: each save leaves the
    // cleared text alone, and the last holds the whole comment.
    const saved = () => argsOf("update_publication") as { id: string; change: Record<string, unknown> }[];
    await expect.poll(() => saved().at(-1)).toEqual({ id: "p1", change: { content: null, channels: null, firstComment: "Link below", refIds: null, tagIds: null } });
    for (const one of saved()) expect({ ...one.change, firstComment: undefined }).toEqual({ content: null, channels: null, firstComment: undefined, refIds: null, tagIds: null });
  });

  it("saves what is pending before it schedules", async () => {
    const page = await savedDraft(draft("p1"));
    get()
      .backend.on("update_publication", (args) => draft("p1", { content: args.change.content ?? "" }))
      .on("schedule_publication", (args) => draft("p1", { status: "scheduled", scheduledAt: args.at }));
    await typeInto(page, "The post", " Join us.");
    await page.getByRole("button", { name: "Schedule", exact: true }).click();
    await page.getByRole("dialog", { name: "Schedule" }).getByRole("button", { name: /^Tomorrow morning/ }).click();
    await page.getByRole("button", { name: "Back to draft" }).waitFor();
    const sent = get().backend.calls.filter((c) => c.command === "update_publication" || c.command === "schedule_publication");
    expect(sent.map((c) => c.command)).toEqual(["update_publication", "schedule_publication"]);
    expect((sent[0].args.change as { content: string }).content).toBe("Hiring is a team sport. Join us.");
    const at = new Date(sent[1].args.at as number);
    expect([at.getHours(), at.getMinutes()]).toEqual([9, 0]);
  });
});

describe("tags", () => {
  const tags = [
    { id: "t-hiring", name: "Hiring", createdAt: 1 },
    { id: "t-culture", name: "Culture", createdAt: 2 },
  ];
  const pick = async (page: Page, name: string) => {
    await page.getByRole("complementary", { name: "Its properties" }).getByRole("button", { name: "Tags" }).click();
    await page.getByRole("dialog", { name: "Tags" }).getByRole("button", { name, exact: true }).click();
  };

  it("names the Tags property's button in words with its icon, as Add files is, and keeps it named once tags are chosen", async () => {
    const page = await newDraft();
    get().backend.on("content_tags", tags).on("draft_publication", draft("p-new"));
    const properties = page.getByRole("complementary", { name: "Its properties" });
    const add = properties.getByRole("button", { name: "Add tags", exact: true });
    await add.waitFor();
    expect(await add.innerText()).toBe("Add tags");
    expect(await add.locator("svg").count()).toBe(1);
    const files = properties.getByRole("button", { name: "Add files", exact: true });
    const look = (el: Element) => [getComputedStyle(el).height, getComputedStyle(el).fontSize, getComputedStyle(el).borderTopWidth];
    expect(await add.evaluate(look)).toEqual(await files.evaluate(look));
    await pick(page, "Culture");
    await properties.getByRole("button", { name: "Change tags", exact: true }).waitFor();
    await expect.poll(() => properties.getByText("Culture", { exact: true }).count()).toBe(1);
  });

  it("keeps the tags of an unsaved draft for its first save", async () => {
    const page = await newDraft();
    get().backend.on("content_tags", tags).on("draft_publication", draft("p-new"));
    await pick(page, "Culture");
    await expect.poll(() => page.getByRole("dialog", { name: "Tags" }).getByRole("button", { name: "Culture", exact: true }).getAttribute("aria-pressed")).toBe("true");
    await expect.poll(() => get().backend.count("update_publication")).toBe(0);
    await typeInto(page, "The post", "Hello");
    await page.getByRole("button", { name: "Northwind on LinkedIn" }).click();
    await expect.poll(() => argsOf("draft_publication").map((a) => (a.draft as { tagIds: string[] }).tagIds)).toEqual([["t-culture"]]);
  });

  it("saves each choice of a saved draft on its own", async () => {
    const page = await savedDraft(draft("p1", { tags: [tags[0]] }));
    get().backend.on("content_tags", tags).on("update_publication", (args) => draft("p1", { tags: tags.filter((t) => args.change.tagIds?.includes(t.id)) }));
    await pick(page, "Culture");
    await expect.poll(() => argsOf("update_publication")).toEqual([
      { id: "p1", change: { content: null, channels: null, firstComment: null, refIds: null, tagIds: ["t-hiring", "t-culture"] } },
    ]);
  });
});

describe("uploads", () => {
  it("refuses a 2 GB video at once and never sends it", async () => {
    const page = await savedDraft(draft("p1"));
    holdUploads();
    await drop(page, [
      { name: "keynote.mov", type: "video/quicktime", size: 2 * 1024 ** 3 },
      { name: "photo.png", type: "image/png" },
    ]);
    const row = page.locator('[data-upload="keynote.mov"]');
    await row.getByText("Too large").waitFor();
    await row.getByText("It's 2048 MB; the limit is 1 GB. Trim or compress it, then add it again.").waitFor();
    expect(await row.getByRole("button", { name: "Retry" }).count()).toBe(0);
    await expect.poll(() => uploadsSent().length).toBe(1);
    await expect.poll(() => decodeURIComponent(String(uploadsSent()[0].headers?.["x-name"]))).toBe("photo.png");
  });

  it("hands a dropped file over in parts read one at a time, and uploads it as they arrive", async () => {
    const page = await savedDraft(draft("p1"));
    const held = holdUploads();
    await page.evaluate(() => {
      const file = new File([new Uint8Array(9 * 1024 * 1024 + 5).fill(7)], "film.mp4", { type: "video/mp4" });
      const target = document.querySelector("[data-view=draft]")!;
      for (const type of ["dragenter", "dragover", "drop"]) {
        const event = new Event(type, { bubbles: true, cancelable: true });
        Object.defineProperty(event, "dataTransfer", { value: { types: ["Files"], files: [file], dropEffect: "none" } });
        target.dispatchEvent(event);
      }
    });
    await expect.poll(() => uploadsSent().length).toBe(1);
    const [sent] = uploadsSent();
    expect([sent.bytes, sent.parts, sent.headers?.["x-mime"], sent.headers?.["x-purpose"]]).toEqual([9 * 1024 * 1024 + 5, Math.ceil((9 * 1024 * 1024 + 5) / PART_BYTES), "video/mp4", "content"]);
    expect(get().backend.uploads.size).toBe(0);
    // Handed over whole, yet the bar is the server's, which has had nothing yet.
    const bar = page.getByRole("progressbar", { name: "Uploading film.mp4" });
    expect(await bar.getAttribute("value")).toBe("0");
    await progress(page, uploadIdOf("film.mp4"), 4 * 1024 * 1024, 9 * 1024 * 1024 + 5);
    await expect.poll(() => bar.getAttribute("value")).toBe(String(4 * 1024 * 1024));
    held.get("film.mp4")!.resolve({ outcome: "added", asset: libraryFile("a-film", "film.mp4") });
  });

  it("uploads three files two at a time, shows progress, and keeps Schedule off until they are in", async () => {
    const page = await savedDraft(draft("p1"));
    const held = holdUploads();
    get().backend.on("add_publication_medium", (args) => draft("p1", { media: [{ id: `m-${args.assetId}`, assetId: args.assetId, name: args.assetId, kind: "image", mime: "image/png", ready: true }] }));
    await drop(page, ["a.png", "b.png", "c.png"].map((name) => ({ name, type: "image/png" })));
    await expect.poll(() => uploadsSent().length).toBe(2);
    await page.locator('[data-upload="c.png"]').getByText("Waiting to upload").waitFor();
    const schedule = page.getByRole("button", { name: "Schedule", exact: true });
    expect(await schedule.isDisabled()).toBe(true);
    expect(await schedule.getAttribute("title")).toBe("Wait for the files to finish uploading.");

    // One bar: the server's, which the file's handing over leads.
    await progress(page, uploadIdOf("a.png"), 8, 16);
    await expect.poll(() => page.getByRole("progressbar", { name: "Uploading a.png" }).getAttribute("value")).toBe("8");
    await progress(page, uploadIdOf("a.png"), 16, 16);
    await page.locator('[data-upload="a.png"]').getByText("Saving to your library").waitFor();
    held.get("a.png")!.resolve({ outcome: "added", asset: libraryFile("a-a", "a.png") });
    await expect.poll(() => uploadsSent().length).toBe(3);
    await expect.poll(() => argsOf("add_publication_medium")).toEqual([{ id: "p1", assetId: "a-a" }]);

    held.get("b.png")!.resolve({ outcome: "added", asset: libraryFile("a-b", "b.png") });
    held.get("c.png")!.resolve({ outcome: "added", asset: libraryFile("a-c", "c.png") });
    await expect.poll(() => schedule.isDisabled()).toBe(false);
    expect(await schedule.getAttribute("title")).toBe("Pick a moment to send it at, or publish it now.");
  });

  it.each<[string, UploadOutcome | "refusal", string, string, boolean]>([
    ["unreadable", { outcome: "failed", failure: { reason: "unreadable" } }, "Can't be read", "Quorvel can't open it: it may have been moved or deleted. Add it again from where it is now.", false],
    ["unreachable", { outcome: "failed", failure: { reason: "unreachable" } }, "Upload stopped", "Quorvel couldn't reach its server. Check your connection, then retry.", true],
    ["server-failed", { outcome: "failed", failure: { reason: "server-failed" } }, "Didn't upload", "Quorvel's server had a problem storing it. Retry in a minute.", true],
    ["refused", { outcome: "failed", failure: { reason: "refused", message: "Zezarir takes no files of this kind." } as UploadFailure }, "Not added", "Zezarir takes no files of this kind.", false],
    ["refused command", "refusal", "Not added", "The library is full.", false],
    ["signed-out", { outcome: "failed", failure: { reason: "signed-out" } }, "Not added", "You're signed out. Sign in again, then add it.", false],
  ])("shows %s with its texts, and retries only where it can help", async (_, answer, short, long, retries) => {
    const page = await savedDraft(draft("p1"));
    let tries = 0;
    get().backend.on("upload_asset_bytes", () => {
      tries += 1;
      return answer === "refusal" ? refuse("The library is full.") : answer;
    });
    await drop(page, [{ name: "photo.png", type: "image/png" }]);
    const row = page.locator('[data-upload="photo.png"]');
    await row.getByText(short, { exact: true }).waitFor();
    await row.getByText(long).waitFor();
    expect(await row.getByRole("button", { name: "Retry" }).count()).toBe(retries ? 1 : 0);
    if (retries) {
      get().backend.on("upload_asset_bytes", { outcome: "added", asset: libraryFile("a-photo", "photo.png") }).on("add_publication_medium", draft("p1"));
      await row.getByRole("button", { name: "Retry" }).click();
      await expect.poll(() => argsOf("add_publication_medium")).toEqual([{ id: "p1", assetId: "a-photo" }]);
      expect(tries).toBe(1);
      await expect.poll(() => row.count()).toBe(0);
    }
  });

  it("retries a file the draft refused without sending it again", async () => {
    const page = await savedDraft(draft("p1"));
    get().backend.on("upload_asset_bytes", { outcome: "added", asset: libraryFile("a-photo", "photo.png") }).on("add_publication_medium", refuse("Zezarir is down."));
    await drop(page, [{ name: "photo.png", type: "image/png" }]);
    const row = page.locator('[data-upload="photo.png"]');
    await row.getByText("Not in the post yet").waitFor();
    await row.getByText("Zezarir is down.").waitFor();
    get().backend.on("add_publication_medium", draft("p1"));
    await row.getByRole("button", { name: "Retry" }).click();
    await expect.poll(() => row.count()).toBe(0);
    await expect.poll(() => [uploadsSent().length, get().backend.count("add_publication_medium")]).toEqual([1, 2]);
  });
});

describe("previews", () => {
  it("marks what X does not keep, counting an emoji as one", async () => {
    const page = await savedDraft(draft("p1", { content: "ab😀cd", channels: [northwindX.platformId] }), [northwind, northwindX, northwindSky], {
      problems: [{ platform: "twitter", says: "X keeps 3 characters; this is 5." }],
      room: [{ platform: "twitter", takes: 3, left: -2 }],
    });
    await page.getByText("X keeps 3 characters; this is 5.").waitFor();
    await expect.poll(() => argsOf("check_publication").at(-1)).toEqual({ asked: { publicationId: "p1", content: "ab😀cd", channels: ["twitter-north"], assetIds: null } });
    await page.getByRole("button", { name: "Preview" }).click();
    const preview = page.getByRole("region", { name: "X preview" });
    await expect.poll(() => preview.locator("mark[data-excess]").innerText()).toBe("cd");
    await preview.getByText("@northwind · now").waitFor();
    expect(await page.getByRole("region", { name: "LinkedIn preview" }).count()).toBe(0);
  });

  it("shows every channel, one look per platform, when none is chosen", async () => {
    const page = await newDraft([northwind, northwindX, channel2()]);
    await page.getByRole("button", { name: "Preview" }).click();
    const names = await page.locator("section[data-look] h3").allInnerTexts();
    expect(names).toEqual(["LinkedIn Northwind, Northwind Labs", "X Northwind on X"]);
    await page.getByRole("region", { name: "LinkedIn preview" }).getByText("Nothing written yet").waitFor();
  });
});

function channel2(): Channel {
  return { ...northwind, platformId: "linkedin-labs", displayName: "Northwind Labs" };
}

describe("a draft open on two pages", () => {
  const members: Member[] = [
    { userId: "u-ada", email: "ada@example.com", name: "Ada Lovelace", pictureAt: null, role: "admin", createdAt: 1 },
    { userId: "u-ben", email: "ben@example.com", name: "Ben Ames", pictureAt: null, role: "member", createdAt: 2 },
  ];

  async function openAs(relay: FakeRelay, name: "ada" | "ben"): Promise<Page> {
    const page = await openPage(get(), AT_DRAFTS, undefined, pageHeader(name));
    joinRelay(relay, name, page);
    await page.locator("header", { has: page.getByRole("navigation", { name: "Where you are" }) }).getByRole("button", { name: "New draft" }).waitFor();
    await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "publication", id: "p1", page: "drafts" } })));
    await expect.poll(() => page.getByRole("textbox", { name: "The post" }).getAttribute("contenteditable")).toBe("true");
    return page;
  }

  it("fills the room once and carries the text and the chosen channels across", async () => {
    serve();
    const relay = new FakeRelay();
    relayThrough(get().backend, relay);
    get()
      .backend.on("org_members", members)
      .on("account", (_args, headers) => (headers["x-page"] === "ben" ? { ...signedIn(), user: { id: "u-ben", email: "ben@example.com", name: "Ben Ames", pictureAt: null } } : signedIn()))
      .on("publication", draft("p1"))
      .on("update_publication", (args) => draft("p1", { content: args.change.content ?? "Hiring is a team sport.", channels: args.change.channels ?? [northwind.platformId] }));
    const ada = await openAs(relay, "ada");
    const ben = await openAs(relay, "ben");
    const post = (page: Page) => page.getByRole("textbox", { name: "The post" });
    // The text without the other member's caret and its name.
    const text = (page: Page) =>
      post(page).evaluate((el) => {
        const copy = el.cloneNode(true) as HTMLElement;
        copy.querySelectorAll(".shared-caret").forEach((c) => c.remove());
        return copy.textContent;
      });
    await expect.poll(() => text(ben)).toBe("Hiring is a team sport.");

    await post(ben).click();
    await ben.keyboard.press("Control+End");
    await ben.keyboard.type(" Truly.");
    await expect.poll(() => text(ada)).toBe("Hiring is a team sport. Truly.");
    await ben.getByRole("button", { name: "Northwind on X on X" }).click();
    await expect.poll(() => ada.getByRole("button", { name: "Northwind on X on X" }).getAttribute("aria-pressed")).toBe("true");
    // Both pages save what they hold; each recorded its texts as a save of the room first.
    await expect.poll(() => argsOf("update_publication").some((a) => (a.change as { channels: string[] | null }).channels?.includes("twitter-north"))).toBe(true);
    expect(relay.openers({ kind: "publication", id: "p1" }).sort()).toEqual(["ada", "ben"]);
  });
});

describe("leaving the draft", () => {
  it.each<[string, string, string]>([
    ["deletes it once the save on its way is done", "Delete this draft", "delete_publication"],
    ["publishes it once the save on its way is done", "Publish now", "publish_now"],
  ])("%s, then goes back to the list", async (_, button, command) => {
    const page = await savedDraft(draft("p1"));
    const save = deferred<Publication>();
    get()
      .backend.on("update_publication", () => save.promise)
      .on("delete_publication", true)
      .on("publish_now", draft("p1", { status: "pending" }));
    await typeInto(page, "The post", " Join us.");
    await expect.poll(() => get().backend.count("update_publication")).toBe(1);
    if (button === "Publish now") await page.getByRole("button", { name: "Schedule", exact: true }).click();
    await page.getByRole("button", { name: button }).click();
    await expect.poll(() => get().backend.count(command)).toBe(0);
    save.resolve(draft("p1", { content: "Hiring is a team sport. Join us." }));
    await page.locator("header", { has: page.getByRole("navigation", { name: "Where you are" }) }).getByRole("button", { name: "New draft" }).waitFor();
    await expect.poll(() => argsOf(command)).toEqual([{ id: "p1" }]);
    expect(await page.getByRole("textbox", { name: "The post" }).count()).toBe(0);
  });
});

describe("a publication that went out", () => {
  it("opens read-only with its results, or why there are none", async () => {
    serve([northwind, northwindX, northwindSky]);
    get()
      .backend.on("publication", draft("p9", { status: "partially-published", scheduledAt: Date.now() - 3_600_000, firstComment: "Link below", channels: ["linkedin-north", "twitter-north", "bluesky-north"] }))
      .on("publication_metrics", {
        id: "p9",
        posts: [
          { channel: "linkedin-north", platform: "linkedin", link: "https://linkedin.example/p9", metrics: { impressions: 1234, reach: null, reactions: 1, comments: 2, reposts: null, quotes: null, saves: 0 }, unmeasured: null },
          { channel: "twitter-north", platform: "twitter", link: null, metrics: null, unmeasured: "unreported" },
          { channel: "bluesky-north", platform: "bluesky", link: null, metrics: null, unmeasured: "not-out" },
        ],
      });
    const page = await openPage(get(), AT_DRAFTS);
    await page.locator("header", { has: page.getByRole("navigation", { name: "Where you are" }) }).getByRole("button", { name: "New draft" }).waitFor();
    await page.evaluate(() => window.dispatchEvent(new CustomEvent("quorvel-show", { detail: { kind: "publication", id: "p9", page: "drafts" } })));
    const properties = page.getByRole("complementary", { name: "Its properties" });
    await properties.getByText("1,234 impressions · 1 reaction · 2 comments · 0 saves").waitFor();
    await properties.getByText("Zezarir reports no figures for X").waitFor();
    await properties.getByText("Not out yet").waitFor();
    await properties.getByText("Partly published").waitFor();
    await properties.getByText("Link below").waitFor();
    expect(await properties.getByRole("button", { name: /^Open on / }).allInnerTexts()).toEqual(["Open on LinkedIn"]);
    expect(await page.getByRole("textbox", { name: "The post" }).count()).toBe(0);
    expect(await page.getByRole("button", { name: "Schedule", exact: true }).count()).toBe(0);
  });
});

describe("a newer record of the draft", () => {
  it.each<[string, boolean, string]>([
    ["replaces what is shown while nothing waits to be saved", false, "Rewritten by the agent."],
    ["leaves the member's unsaved text alone", true, "Hiring is a team sport. Mine"],
  ])("%s", async (_, typing, shown) => {
    const page = await savedDraft(draft("p1"));
    const save = deferred<Publication>();
    get().backend.on("update_publication", () => save.promise);
    if (typing) {
      await typeInto(page, "The post", " Mine");
      await expect.poll(() => get().backend.count("update_publication")).toBe(1);
    }
    get().backend.on("publication", draft("p1", { content: "Rewritten by the agent." }));
    await notify(page, ["publications"]);
    await expect.poll(() => get().backend.count("publication")).toBeGreaterThan(1);
    await expect.poll(() => page.getByRole("textbox", { name: "The post" }).textContent()).toBe(shown);
  });
});
