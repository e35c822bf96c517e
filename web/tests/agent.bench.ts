// Measures the agent's panel on a long chat: 2,000 messages, a third of them tool calls with 20 KB
// outputs. Prints the first render (from the click that opens the chat to its last message drawn, timed
// in the page, beside when its answer arrived, and as the driver sees it) and one merge
// of a `chat_changes` answer (from the notice to the new message drawn), in milliseconds, the median
// of a few rounds. Run with `npm run bench`; the ordinary tests do not run it.
import { afterAll, beforeAll, it } from "vitest";
import { arrived, harness, notify, openPage, serveWorking, type Harness } from "./browser";
import type { ChatView, Message } from "../src/ipc/generated";

const ROUNDS = 5;
const OUTPUT = JSON.stringify({ rows: Array.from({ length: 200 }, (_, i) => ({ id: `row-${i}`, text: "x".repeat(70) })) }).slice(0, 20_000);

function message(i: number): Message {
  const tool = i % 3 === 2;
  return {
    id: `m${i}`,
    chatId: "c1",
    role: tool ? "tool" : i % 3 === 0 ? "user" : "claude",
    text: tool ? "list_leads" : `Message ${i}: **some** words, a [link](https://example.com/${i}) and a list\n\n- one\n- two`,
    toolInput: tool ? { query: { search: "ada" } } : null,
    toolStatus: tool ? "done" : null,
    toolOutput: tool ? OUTPUT : null,
    proposalId: null,
    images: [],
    files: [],
    page: null,
    attachments: [],
    compacted: null,
    createdAt: i,
  };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

let h: Harness;
beforeAll(async () => {
  h = await harness();
});
afterAll(async () => {
  await h.browser.close();
  await h.backend.stop();
});

it("renders and merges a chat of 2,000 messages", async () => {
  const messages = Array.from({ length: 2000 }, (_, i) => message(i));
  const chat = { id: "c1", title: "Long", createdAt: 1, updatedAt: Date.now() };
  const first: ChatView = { chat, messages, answering: false };
  const renders: number[] = [];
  const driven: number[] = [];
  const answered: number[] = [];
  const merges: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    h.backend.reset();
    serveWorking(h.backend);
    h.backend.on("chats", [chat]).on("chat", first);
    const page = await openPage(h, { "remembered:agent-open": "true" });
    const panel = page.getByRole("complementary", { name: "Agent" });
    await panel.getByRole("button", { name: "Earlier chats" }).click();
    // The floor: when the chat's answer has arrived whole, from the same click, before anything of it is read or drawn.
    // The page notes the click and the drawing of the last message itself, without the driver's round trips.
    await page.evaluate(() => {
      const noted = window as { clickedAt?: number; drawnAt?: number };
      document.addEventListener("click", () => (noted.clickedAt = performance.now()), { capture: true, once: true });
      const seen = new MutationObserver(() => {
        if (!document.querySelector("[data-id=m1999]")) return;
        noted.drawnAt = performance.now();
        seen.disconnect();
      });
      seen.observe(document.body, { childList: true, subtree: true });
    });
    const started = Date.now();
    await panel.getByRole("button", { name: "Long" }).click();
    await page.locator("[data-id=m1999]").waitFor();
    driven.push(Date.now() - started);
    renders.push(await page.evaluate(() => (window as { drawnAt?: number }).drawnAt! - (window as { clickedAt?: number }).clickedAt!));
    answered.push(await arrived(page, "/ipc/chat"));

    h.backend.on("chat_changes", { chat, messages: [message(2000)], answering: false });
    const merged = await page.evaluate(async () => {
      const start = performance.now();
      const drawn = new Promise<void>((done) => {
        const seen = new MutationObserver(() => {
          if (document.querySelector("[data-id=m2000]")) {
            seen.disconnect();
            done();
          }
        });
        seen.observe(document.body, { childList: true, subtree: true });
      });
      window.__quorvel_event?.("monitor-changed", ["chats"]);
      await drawn;
      return performance.now() - start;
    });
    merges.push(merged);
    await notify(page, []);
    await page.context().close();
  }
  console.log(
    `first render of 2,000 messages, timed in the page: median ${median(renders).toFixed(0)} ms (${renders.map((r) => r.toFixed(0)).join(", ")}); ` +
      `the answer (${(JSON.stringify(first).length / 1e6).toFixed(1)} MB) arrived after ${median(answered).toFixed(0)} ms (${answered.map((a) => a.toFixed(0)).join(", ")}); ` +
      `timed by the driver, from its click to its seeing the message: median ${median(driven)} ms (${driven.join(", ")})`,
  );
  console.log(`one chat_changes merge: median ${median(merges).toFixed(1)} ms (${merges.map((m) => m.toFixed(1)).join(", ")})`);
});
