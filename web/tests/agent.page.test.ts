import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { notify, openPage, serveWorking, sharedHarness } from "./browser";
import { refuse } from "./fake-backend";
import { sampleStatus } from "./fixtures";
import type { Chat, ChatView, Message } from "../src/ipc/generated";

const get = sharedHarness({ beforeAll, afterAll, beforeEach, afterEach });
const OPEN = { "remembered:agent-open": "true" };

function chat(id: string, extra: Partial<Chat> = {}): Chat {
  return { id, title: `Chat ${id}`, createdAt: 1, updatedAt: Date.now(), ...extra };
}

function message(id: string, extra: Partial<Message> = {}): Message {
  return {
    id,
    chatId: "c1",
    role: "user",
    text: id,
    toolInput: null,
    toolStatus: null,
    toolOutput: null,
    proposalId: null,
    images: [],
    files: [],
    page: null,
    attachments: [],
    compacted: null,
    createdAt: 1,
    ...extra,
  };
}

const tool = (id: string, name: string, status: Message["toolStatus"], output: string | null = null) =>
  message(id, { role: "tool", text: name, toolStatus: status, toolInput: { q: 1 }, toolOutput: output });

function view(messages: Message[], extra: Partial<ChatView> = {}): ChatView {
  return { chat: chat("c1"), messages, answering: false, ...extra };
}

/** The panel open on a chat the list offers, its first read answered with `first`. */
async function openChat(first: ChatView | null, advanced = false): Promise<Page> {
  serveWorking(get().backend, { ...sampleStatus(), advanced });
  get().backend.on("chats", [chat("c1")]).on("chat", first);
  const page = await openPage(get(), OPEN);
  const panel = page.getByRole("complementary", { name: "Agent" });
  await panel.getByRole("button", { name: "Earlier chats" }).click();
  await panel.getByRole("button", { name: "Chat c1" }).click();
  return page;
}

const box = (page: Page) => page.getByRole("textbox", { name: "Message the Quorvel agent" });
const panelOf = (page: Page) => page.getByRole("complementary", { name: "Agent" });

describe("the docked panel", () => {
  it.each([
    { stored: "1000", window: 1200, width: 720 },
    // Narrower than the window's smallest width, the agent is over the window, 8 px in from its edges.
    { stored: "1000", window: 500, width: 484 },
    { stored: null, window: 1280, width: 416 },
    { stored: "0", window: 1280, width: 416 },
    { stored: "abc", window: 1280, width: 416 },
  ])("shows a stored width of $stored on a $window px window as $width px", async ({ stored, window, width }) => {
    serveWorking(get().backend);
    get().backend.on("chats", []);
    const page = await openPage(get(), stored === null ? OPEN : { ...OPEN, "agent-width": stored }, { width: window, height: 700 });
    const panel = panelOf(page);
    await expect.poll(async () => (await panel.boundingBox())?.width).toBe(width);
  });

  it("clamps again on resize and widens and narrows by 16 px from its separator, storing the width", async () => {
    serveWorking(get().backend);
    get().backend.on("chats", []);
    const page = await openPage(get(), { ...OPEN, "agent-width": "700" }, { width: 1280, height: 700 });
    const panel = panelOf(page);
    await expect.poll(async () => (await panel.boundingBox())?.width).toBe(700);
    await page.setViewportSize({ width: 1000, height: 700 });
    await expect.poll(async () => (await panel.boundingBox())?.width).toBe(600);
    const separator = page.getByRole("separator", { name: "Resize the agent" });
    await separator.focus();
    await page.keyboard.press("ArrowRight");
    await expect.poll(async () => (await panel.boundingBox())?.width).toBe(584);
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    await expect.poll(() => separator.getAttribute("aria-valuenow")).toBe("600");
    expect(await page.evaluate(() => localStorage.getItem("agent-width"))).toBe("600");
  });

  it("toggles with Ctrl-J, keeps the choice, and is inert while it closes", async () => {
    serveWorking(get().backend);
    get().backend.on("chats", []);
    const page = await openPage(get());
    await page.getByRole("navigation", { name: "Screens" }).waitFor();
    expect(await panelOf(page).count()).toBe(0);
    await page.keyboard.press("Control+j");
    await panelOf(page).waitFor();
    expect(await page.evaluate(() => localStorage.getItem("remembered:agent-open"))).toBe("true");
    // The closing lasts a moment only, which a loaded machine may let pass before a query reaches
    // the page: the page itself notes whether the closing dock is inert as it begins.
    await page.evaluate(() => {
      const seen = window as unknown as { closingInert?: boolean };
      new MutationObserver(() => {
        const closing = document.querySelector("[data-agent-dock=closing]");
        if (closing && seen.closingInert === undefined) seen.closingInert = closing.hasAttribute("inert");
      }).observe(document.body, { subtree: true, childList: true, attributes: true });
    });
    await page.keyboard.press("Control+j");
    await expect.poll(() => page.evaluate(() => (window as unknown as { closingInert?: boolean }).closingInert)).toBe(true);
    await expect.poll(() => panelOf(page).count()).toBe(0);
    await page.reload();
    await page.getByRole("navigation", { name: "Screens" }).waitFor();
    expect(await panelOf(page).count()).toBe(0);
  });
});

describe("the chat list", () => {
  it("groups chats under their local day's heading", async () => {
    serveWorking(get().backend);
    const day = 86_400_000;
    const now = Date.now();
    get().backend.on("chats", [chat("a", { updatedAt: now }), chat("b", { updatedAt: now - day }), chat("c", { updatedAt: now - 9 * day, title: null })]);
    const page = await openPage(get(), OPEN);
    await panelOf(page).getByRole("button", { name: "Earlier chats" }).click();
    const list = page.locator("[data-chat-list]");
    const older = await page.evaluate((at) => new Intl.DateTimeFormat(undefined, { weekday: "short", month: "short", day: "numeric" }).format(new Date(at)), now - 9 * day);
    await expect.poll(() => list.locator("h3").allTextContents()).toEqual(["Today", "Yesterday", older]);
    expect(await list.locator("[data-chat=c]").textContent()).toContain("New chat");
  });

  it("turns to a new chat when the open one is deleted, and brings a row back whose deletion failed", async () => {
    const page = await openChat(view([message("u1", { text: "hello" })]));
    const panel = panelOf(page);
    await panel.getByText("hello").waitFor();
    get().backend.on("chats", [chat("c1"), chat("c2")]);
    get().backend.on("delete_chat", (args) => (args.id === "c2" ? refuse("Could not delete the chat: the server is busy.") : true));
    await notify(page, ["chats"]);
    get().backend.on("chat_changes", view([]));
    await panel.getByRole("button", { name: "Earlier chats" }).click();
    const rows = page.locator("[data-chat-list] [data-chat]");
    await expect.poll(() => rows.count()).toBe(2);
    await rows.nth(0).hover();
    get().backend.on("chats", [chat("c2")]);
    await rows.nth(0).getByRole("button", { name: "Delete this chat" }).click();
    await panel.getByText("Ask anything about your leads", { exact: false }).waitFor();
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "delete_chat").map((c) => c.args)).toEqual([{ id: "c1" }]);

    await panel.getByRole("button", { name: "Earlier chats" }).click();
    await expect.poll(() => rows.count()).toBe(1);
    await rows.nth(0).hover();
    await rows.nth(0).getByRole("button", { name: "Delete this chat" }).click();
    await page.getByText("Could not delete the chat").waitFor();
    await expect.poll(() => rows.count()).toBe(1);
  });
});

describe("reading a chat", () => {
  it("asks for the messages after the last one and the tools still running on each notice", async () => {
    const page = await openChat(view([message("u1"), tool("t1", "list_leads", "running")], { answering: true }));
    const panel = panelOf(page);
    await panel.getByText("Read your leads").waitFor();
    await panel.getByRole("status", { name: "Quorvel is answering" }).waitFor();
    const answers = [
      view([tool("t1", "list_leads", "running"), message("c2", { role: "claude", text: "Working on it" })], { answering: true }),
      view([tool("t1", "list_leads", "done", "[]")], { answering: false }),
      view([], { answering: false }),
    ];
    get().backend.on("chat_changes", () => answers.shift() ?? view([]));
    for (const expected of [1, 2, 3]) {
      await notify(page, ["chats"]);
      await expect.poll(() => get().backend.count("chat_changes")).toBe(expected);
    }
    await expect.poll(() => get().backend.calls.filter((c) => c.command === "chat_changes").map((c) => c.args)).toEqual([
      { id: "c1", since: { after: "t1", refresh: ["t1"] } },
      { id: "c1", since: { after: "c2", refresh: ["t1"] } },
      { id: "c1", since: { after: "c2", refresh: [] } },
    ]);
    expect(await page.locator("[data-message]").evaluateAll((els) => els.map((e) => e.getAttribute("data-id")))).toEqual(["u1", "t1", "c2"]);
    expect(await page.locator("[data-tool]").getAttribute("data-status")).toBe("done");
    expect(await panel.getByRole("status", { name: "Quorvel is answering" }).count()).toBe(0);
    await notify(page, ["leads"]);
    await expect.poll(() => get().backend.count("chat_changes")).toBe(3);
  });

  it("says so when the chat was deleted elsewhere", async () => {
    const page = await openChat(view([message("u1")]));
    await page.locator("[data-message=user]").waitFor();
    get().backend.on("chat_changes", null);
    await notify(page, ["chats"]);
    await panelOf(page).getByText("This chat was deleted.").waitFor();
  });

  it.each([
    { case: "an image tag", text: "Here: <img src=x onerror=\"window.hit=1\"> done", shown: '<img src=x onerror="window.hit=1">' },
    { case: "a script", text: "<script>window.hit=1</script>", shown: "<script>window.hit=1</script>" },
  ])("shows $case in an answer as text", async ({ text, shown }) => {
    const page = await openChat(view([message("a1", { role: "claude", text })]));
    const answer = page.locator("[data-message=claude]");
    await expect.poll(() => answer.textContent()).toContain(shown);
    expect(await answer.locator("img, script").count()).toBe(0);
    expect(await page.evaluate(() => (window as { hit?: number }).hit)).toBeUndefined();
  });

  it("lays out Arabic and English paragraphs in their own directions and opens links through the back end", async () => {
    const page = await openChat(view([message("a1", { role: "claude", text: "مرحبا بكم في الفريق\n\nWelcome to [the team](https://example.com/team)" })]));
    get().backend.on("open_link", null);
    const paragraphs = page.locator("[data-message=claude] p");
    await expect.poll(() => paragraphs.evaluateAll((ps) => ps.map((p) => p.getAttribute("dir")))).toEqual(["rtl", "ltr"]);
    await page.getByRole("button", { name: "the team" }).click();
    await expect.poll(() => get().backend.calls.find((c) => c.command === "open_link")?.args).toEqual({ url: "https://example.com/team" });
  });

  it("shows each tool's sentence, a name outside the table as it is, an edit's hunks and a compaction's counts", async () => {
    const hunks = JSON.stringify({ hunks: [{ line: 3, lines: [{ kind: "same", text: "keep" }, { kind: "removed", text: "old words" }, { kind: "added", text: "new words" }] }] });
    const page = await openChat(
      view([
        tool("t1", "list_leads", "done", "[]"),
        tool("t2", "mcp__elsewhere__lookup", "failed", "no such thing"),
        tool("t3", "edit_idea", "done", hunks),
        message("k1", { role: "compaction", text: "**Summary** of the chat", compacted: { before: 12_345, after: 4_000 } }),
        message("e1", { role: "error", text: "Claude stopped: it ended without a result" }),
      ]),
    );
    const sentences = page.locator("[data-tool-sentence]");
    await expect.poll(() => sentences.allTextContents()).toEqual(["Read your leads", "mcp__elsewhere__lookup", "Edited an idea"]);
    const lines = page.locator("[data-hunks] > div > div");
    expect(await lines.allTextContents()).toEqual(["  keep", "Removed: − old words", "Added: + new words"]);
    // Only screen readers hear the words; the eye sees the marks.
    expect(await page.locator("[data-hunks] .sr-only").allTextContents()).toEqual(["Removed: ", "Added: "]);
    await page.getByRole("button", { name: /Chat compacted/ }).waitFor();
    expect(await page.getByRole("button", { name: /Chat compacted/ }).textContent()).toContain("· 12.3k → 4k tokens");
    await page.locator("[data-tool=mcp__elsewhere__lookup] button").first().click();
    await expect.poll(() => page.locator("[data-json-tree]").textContent()).toContain("error");
    expect(await page.locator("[data-message=error]").textContent()).toBe("Claude stopped: it ended without a result");
  });

  it.each([
    { advanced: false, offered: 0 },
    { advanced: true, offered: 1 },
  ])("offers raw messages only with the advanced flag ($advanced)", async ({ advanced, offered }) => {
    const page = await openChat(view([message("u1", { text: "hello" })]), advanced);
    await panelOf(page).getByText("hello").waitFor();
    const raw = panelOf(page).getByRole("button", { name: "Raw messages" });
    expect(await raw.count()).toBe(offered);
    if (offered === 0) return;
    await raw.click();
    const dialog = page.getByRole("dialog", { name: "Raw messages" });
    await dialog.getByText("User", { exact: true }).waitFor();
  });
});

describe("sending", () => {
  it("deletes a new chat whose first message failed and puts the words back", async () => {
    serveWorking(get().backend);
    get().backend
      .on("chats", [])
      .on("start_chat", chat("new-1", { title: null }))
      .on("send_message", refuse("Claude Code is not signed in."))
      .on("delete_chat", true);
    const page = await openPage(get(), OPEN);
    await box(page).click();
    await page.keyboard.type("Find my warmest leads");
    await page.keyboard.press("Enter");
    await page.getByText("Claude Code is not signed in.").waitFor();
    await expect.poll(() => box(page).textContent()).toBe("Find my warmest leads");
    await expect.poll(() => get().backend.calls.filter((c) => ["start_chat", "send_message", "delete_chat"].includes(c.command)).map((c) => c.command)).toEqual(["start_chat", "send_message", "delete_chat"]);
    await expect.poll(() => get().backend.calls.find((c) => c.command === "delete_chat")?.args).toEqual({ id: "new-1" });
  });

  it("sends in a saved chat with the references as attachments and shows the pending bubble until the chat holds more", async () => {
    const page = await openChat(view([message("u1", { text: "hello" })]));
    await panelOf(page).getByText("hello").waitFor();
    let release: () => void = () => {};
    const held = new Promise<void>((done) => (release = done));
    get().backend.on("send_message", async (args) => {
      await held;
      return message("u2", { text: args.text });
    });
    get().backend.on("chat_changes", view([message("u2", { text: "again" })]));
    await box(page).click();
    await page.keyboard.type("again");
    await page.keyboard.press("Enter");
    await page.locator("[data-pending]").getByText("Sending…").waitFor();
    expect(await box(page).textContent()).toBe("");
    release();
    await expect.poll(() => page.locator("[data-pending]").count()).toBe(0);
    await expect.poll(() => get().backend.calls.find((c) => c.command === "send_message")?.args).toEqual({ chatId: "c1", text: "again", proposalId: null, attachments: [], images: [], files: [] });
  });
});

describe("the composer", () => {
  async function composer(): Promise<Page> {
    serveWorking(get().backend);
    get().backend.on("chats", []).on("start_chat", chat("n1")).on("send_message", (args) => message("m1", { text: args.text }));
    const page = await openPage(get(), OPEN);
    await box(page).waitFor();
    return page;
  }

  const files = (n: number, size = 4, from = 0) =>
    Array.from({ length: n }, (_, i) => ({ name: `f${from + i}.txt`, mimeType: "text/plain", buffer: Buffer.alloc(size, 97 + ((from + i) % 26)) }));
  const chips = (page: Page) => page.locator(".message-box [data-reference-chip=file]");

  it.each([
    { case: "12 at once", batches: [12], chips: 10, sentence: true },
    { case: "4, then 6", batches: [4, 6], chips: 10, sentence: false },
    { case: "4, then 7", batches: [4, 7], chips: 10, sentence: true },
  ])("takes files chosen $case", async ({ batches, chips: count, sentence }) => {
    const page = await composer();
    let from = 0;
    for (const n of batches) {
      await page.locator("input[data-file-chooser]").setInputFiles(files(n, 4, from));
      from += n;
      await expect.poll(() => chips(page).count()).toBe(Math.min(from, 10));
    }
    expect(await chips(page).count()).toBe(count);
    expect(await page.getByText("A message carries at most 10 files; the rest were left out.").count()).toBe(sentence ? 1 : 0);
  });

  it("refuses a file one byte over 10 MB", async () => {
    const page = await composer();
    await page.locator("input[data-file-chooser]").setInputFiles([{ name: "huge.bin", mimeType: "application/octet-stream", buffer: Buffer.alloc(10_485_761) }]);
    // The toast shows the sentence split at its colon.
    const toast = page.locator("[data-toast=error]");
    await expect.poll(() => toast.textContent()).toBe("Huge.bin is over 10 MBonly smaller files go with a message.");
    expect(await chips(page).count()).toBe(0);
  });

  it("sends no file whose chip was deleted, and numbers the others from 0", async () => {
    const page = await composer();
    await page.locator("input[data-file-chooser]").setInputFiles(files(3));
    await expect.poll(() => chips(page).count()).toBe(3);
    // The box takes the focus on the next frame after the chips go in; keys typed before it are lost.
    await expect.poll(() => box(page).evaluate((el) => el.contains(document.activeElement))).toBe(true);
    await page.keyboard.type("look");
    // The editor reads typed text from the page a moment later, and a key pressed before that
    // is undone by it: each step waits for the editor's own state.
    type Held = { editor: { state: { doc: { textContent: string }; selection: { from: number } } } };
    const state = () => box(page).evaluate((el) => ({ text: (el as unknown as Held).editor.state.doc.textContent, from: (el as unknown as Held).editor.state.selection.from }));
    await expect.poll(async () => (await state()).text.endsWith("look")).toBe(true);
    // Deleting the first chip: the caret goes to the box's start, then one character forward.
    // Home is the browser's own move, which a busy page sometimes drops; pressed again it stays put.
    await expect
      .poll(async () => {
        await page.keyboard.press("Home");
        return (await state()).from;
      })
      .toBe(1);
    await page.keyboard.press("Delete");
    await expect.poll(() => chips(page).count()).toBe(2);
    await page.keyboard.press("End");
    await page.keyboard.press("Enter");
    await expect.poll(() => get().backend.count("send_message")).toBe(1);
    const sent = get().backend.calls.find((c) => c.command === "send_message")?.args as { text: string; files: { name: string; data: string }[] };
    expect(sent.text).toBe(" @[f1.txt](file:0) @[f2.txt](file:1) look");
    expect(sent.files.map((f) => [f.name, f.data])).toEqual([
      ["f1.txt", Buffer.alloc(4, 98).toString("base64")],
      ["f2.txt", Buffer.alloc(4, 99).toString("base64")],
    ]);
  });

  it("takes the scope word away on Backspace after a bare scope, leaving the unscoped menu", async () => {
    const page = await composer();
    get().backend.on("search_references", { found: [], next: null });
    await box(page).click();
    await page.keyboard.type("@leads ");
    const menu = page.getByRole("listbox", { name: "Reference" });
    await menu.getByText("Leads", { exact: true }).waitFor();
    expect(await menu.getByRole("group", { name: "Search in" }).count()).toBe(0);
    await page.keyboard.press("Backspace");
    await expect.poll(() => box(page).textContent()).toBe("@");
    await menu.getByRole("group", { name: "Search in" }).waitFor();
    expect(await menu.getByRole("option").count()).toBe(8);
  });

  it("picks a candidate with Enter and sends nothing, then sends its reference", async () => {
    const page = await composer();
    get().backend.on("search_references", (args) =>
      args.kind === "lead" ? { found: [{ kind: "lead" as const, id: "l-7", title: "Ada [CEO]", detail: "Northwind" }], next: null } : { found: [], next: null },
    );
    await box(page).click();
    await page.keyboard.type("@lead ad");
    const option = page.getByRole("option", { name: /Ada \[CEO\]/ });
    await option.waitFor();
    await page.keyboard.press("Enter");
    await expect.poll(() => page.locator(".message-box [data-reference-chip=lead]").count()).toBe(1);
    await expect.poll(() => get().backend.count("start_chat")).toBe(0);
    await page.keyboard.type("hi");
    await page.keyboard.press("Enter");
    await expect.poll(() => get().backend.count("send_message")).toBe(1);
    const sent = get().backend.calls.find((c) => c.command === "send_message")?.args;
    expect(sent).toMatchObject({ text: "@[Ada [CEO\\]](lead:l-7) hi", attachments: [{ kind: "lead", id: "l-7" }] });
    await expect.poll(() => get().backend.calls.find((c) => c.command === "search_references")?.args).toEqual({ query: "ad", kind: "lead", from: null });
  });

  it.each([
    { typed: "/", offered: true },
    { typed: "/c", offered: true },
    { typed: "/comp", offered: true },
    { typed: "/compact", offered: false },
    { typed: "x /", offered: false },
  ])("offers the compact command after $typed: $offered", async ({ typed, offered }) => {
    const page = await composer();
    await box(page).click();
    await page.keyboard.type(typed);
    await expect.poll(() => box(page).textContent()).toBe(typed);
    const command = page.getByRole("option", { name: /Compact the chat/ });
    if (offered) await command.waitFor();
    else {
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      expect(await command.count()).toBe(0);
    }
  });

  it("inserts a quote handed over while the panel was closed once the composer mounts", async () => {
    serveWorking(get().backend);
    get().backend.on("chats", []).on("sessions", []);
    const page = await openPage(get(), { "remembered:screen": "\"settings\"" });
    await page.getByRole("heading", { name: "Account" }).waitFor();
    expect(await panelOf(page).count()).toBe(0);
    const help = page.getByText("Your Quorvel account, which your org knows you by.");
    await help.selectText();
    await page.keyboard.press("Control+l");
    const quote = page.locator(".message-box [data-quote-chip]");
    await quote.waitFor();
    expect(await quote.textContent()).toContain("Your Quorvel account, which your org knows you by.");
  });
});
