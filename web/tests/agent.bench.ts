// Measures the agent's panel on long chats: 200, 2,000 and 10,000 messages (`MESSAGES=2000` for one),
// a third of them tool calls with 20 KB outputs. Prints the first render (from the click that opens
// the chat to its last message drawn, timed in the page, beside when the whole chat's answer arrived,
// and as the driver sees it), when the whole chat was held (the earlier messages read after the
// newest), and one merge of a `chat_changes` answer (from the notice to the new message drawn), in
// milliseconds, the median of a few rounds. Run with `npm run bench`; the ordinary tests do not run it.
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

const SIZES = process.env.MESSAGES ? [Number(process.env.MESSAGES)] : [200, 2000, 10_000];

it.each(SIZES)("renders and merges a chat of %i messages", async (size) => {
  const messages = Array.from({ length: size }, (_, i) => message(i));
  const last = `m${size - 1}`;
  const chat = { id: "c1", title: "Long", createdAt: 1, updatedAt: Date.now() };
  const first: ChatView = { chat, messages, answering: false };
  const renders: number[] = [];
  const wholes: number[] = [];
  const driven: number[] = [];
  const answered: number[] = [];
  const firstAnswered: number[] = [];
  const merges: number[] = [];
  for (let round = 0; round < ROUNDS; round++) {
    h.backend.reset();
    serveWorking(h.backend);
    h.backend
      .on("chats", [chat])
      .on("chat", (args) => (args.last === undefined || args.last === null ? first : { ...first, messages: messages.slice(Math.max(0, size - args.last)) }));
    const page = await openPage(h, { "remembered:agent-open": "true" });
    const panel = page.getByRole("complementary", { name: "Agent" });
    await panel.getByRole("button", { name: "Earlier chats" }).click();
    // The floor: when the chat's answer has arrived whole, from the same click, before anything of it is read or drawn.
    // The page notes the click and the drawing of the last message itself, without the driver's round trips.
    // The whole chat is held once the note of the earlier messages still to come is gone.
    const earlier = '[role=status][aria-label="Loading the earlier messages"]';
    await page.evaluate(
      ({ last, earlier }) => {
        const noted = window as { clickedAt?: number; drawnAt?: number; wholeAt?: number };
        document.addEventListener("click", () => (noted.clickedAt = performance.now()), { capture: true, once: true });
        const seen = new MutationObserver(() => {
          if (!document.querySelector(`[data-id=${last}]`)) return;
          noted.drawnAt ??= performance.now();
          if (document.querySelector(earlier)) return;
          noted.wholeAt = performance.now();
          seen.disconnect();
        });
        seen.observe(document.body, { childList: true, subtree: true });
      },
      { last, earlier },
    );
    const started = Date.now();
    await panel.getByRole("button", { name: "Long" }).click();
    await page.locator(`[data-id=${last}]`).waitFor();
    driven.push(Date.now() - started);
    await page.waitForFunction(() => (window as { wholeAt?: number }).wholeAt !== undefined);
    const noted = await page.evaluate(() => {
      const { clickedAt, drawnAt, wholeAt } = window as unknown as { clickedAt: number; drawnAt: number; wholeAt: number };
      return { clickedAt, drawnAt, wholeAt };
    });
    renders.push(noted.drawnAt - noted.clickedAt);
    wholes.push(noted.wholeAt - noted.clickedAt);
    answered.push(await arrived(page, "/ipc/chat"));
    // The first render's floor: its first answer (the newest messages) arrived whole.
    firstAnswered.push(
      await page.evaluate(() => {
        const [first] = performance.getEntriesByType("resource").filter((entry) => new URL(entry.name).pathname === "/ipc/chat") as PerformanceResourceTiming[];
        return first.responseEnd - (window as { clickedAt?: number }).clickedAt!;
      }),
    );

    h.backend.on("chat_changes", { chat, messages: [message(size)], answering: false });
    const merged = await page.evaluate(async (added) => {
      const start = performance.now();
      const drawn = new Promise<void>((done) => {
        const seen = new MutationObserver(() => {
          if (document.querySelector(`[data-id=${added}]`)) {
            seen.disconnect();
            done();
          }
        });
        seen.observe(document.body, { childList: true, subtree: true });
      });
      window.__quorvel_event?.("monitor-changed", ["chats"]);
      await drawn;
      return performance.now() - start;
    }, `m${size}`);
    merges.push(merged);
    await notify(page, []);
    await page.context().close();
  }
  const all = (values: number[]) => values.map((v) => v.toFixed(0)).join(", ");
  const count = size.toLocaleString("en");
  console.log(
    `first render of ${count} messages, timed in the page: median ${median(renders).toFixed(0)} ms (${all(renders)}), its first answer arrived after ${median(firstAnswered).toFixed(0)} ms (${all(firstAnswered)}); ` +
      `the whole chat held after ${median(wholes).toFixed(0)} ms (${all(wholes)}); ` +
      `the whole chat's answer (${(JSON.stringify(first).length / 1e6).toFixed(1)} MB) arrived after ${median(answered).toFixed(0)} ms (${all(answered)}); ` +
      `timed by the driver, from its click to its seeing the message: median ${median(driven)} ms (${driven.join(", ")})`,
  );
  console.log(`one chat_changes merge: median ${median(merges).toFixed(1)} ms (${merges.map((m) => m.toFixed(1)).join(", ")})`);
});
