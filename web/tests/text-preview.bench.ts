// A 100 MB text file in the library's preview, in Debian's Chromium: the time from the click to the
// first text shown and the renderer's peak memory meanwhile, for the preview as built (the answer read as a
// stream, the first 200,000 characters kept and the rest counted) against reading the answer whole
// and cutting it, with the same answer read and dropped as the floor any streamed read pays (its
// chunks wait for the collector). The file comes from a loopback server in 64 KiB writes.
// Run with `npx vitest run --config vitest.bench.config.ts tests/text-preview.bench.ts`; the tests
// never run it.
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { readdirSync, readFileSync } from "node:fs";
import { afterAll, beforeAll, it } from "vitest";
import type { Page } from "playwright-core";
import { harness, serveWorking, type Harness } from "./browser";
import { asset, atContent } from "./assets.fixtures";

const BYTES = 100 * 1024 * 1024;
const ROUNDS = 5;
const LINE = "2026-03-18T14:30:00Z info request served in 12 ms from the cache of the edge\n";

let h: Harness;
let files: Server;
let filesOrigin: string;
beforeAll(async () => {
  h = await harness();
  const chunk = Buffer.from(LINE.repeat(Math.ceil(65_536 / LINE.length)).slice(0, 65_536));
  files = createServer((_request, response) => {
    response.writeHead(200, { "content-type": "text/plain", "content-length": BYTES, "access-control-allow-origin": "*" });
    let sent = 0;
    const more = () => {
      while (sent < BYTES) {
        const piece = sent + chunk.length <= BYTES ? chunk : chunk.subarray(0, BYTES - sent);
        sent += piece.length;
        if (!response.write(piece)) return void response.once("drain", more);
      }
      response.end();
    };
    more();
  });
  await new Promise<void>((resolve) => files.listen(0, "127.0.0.1", resolve));
  filesOrigin = `http://127.0.0.1:${(files.address() as AddressInfo).port}`;
});
afterAll(async () => {
  await h.browser.close();
  await h.backend.stop();
  await new Promise((resolve) => files.close(resolve));
});

// The big string a whole read makes lives outside V8's heap, so the measure is the renderer
// process's memory: its resident size before the click against its high-water mark after.
function descendants(root: number): Set<number> {
  const parents = new Map<number, number>();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = new Set<number>();
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, parent] of parents)
      if ((parent === root || found.has(parent)) && !found.has(pid)) found.add(pid), (grew = true);
  }
  return found;
}

function renderers(): Set<number> {
  const found = new Set<number>();
  for (const pid of descendants(process.pid)) {
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer")) found.add(pid);
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

function memory(pid: number, field: "VmRSS" | "VmHWM"): number {
  const line = readFileSync(`/proc/${pid}/status`, "utf8").split("\n").find((l) => l.startsWith(`${field}:`))!;
  return Number(line.split(/\s+/)[1]) * 1024;
}

async function openLibrary(): Promise<{ page: Page; renderer: number }> {
  serveWorking(h.backend);
  h.backend.on("assets", { assets: [asset("a-big", "big.log", "text/plain", { bytes: BYTES })], next: null }).on("content_tags", []);
  const context = await h.browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.addInitScript(
    ({ storage, origin }) => {
      for (const [k, v] of Object.entries(storage)) localStorage.setItem(k, v);
      const original = window.fetch.bind(window);
      window.fetch = (input, init) => {
        const address = typeof input === "string" ? input : input instanceof URL ? input.href : input.url;
        return original(address.startsWith("quorvel://localhost/") ? `${origin}/${address.slice("quorvel://localhost/".length)}` : input, init);
      };
    },
    { storage: atContent("assets"), origin: filesOrigin },
  );
  const before = renderers();
  const page = await context.newPage();
  page.setDefaultTimeout(120_000);
  await page.goto(h.origin);
  await page.locator("li[data-asset]").waitFor();
  const fresh = [...renderers()].filter((pid) => !before.has(pid));
  // A spare renderer may start beside the page's; the page's is the one holding the application.
  const renderer = fresh.sort((a, b) => memory(b, "VmRSS") - memory(a, "VmRSS"))[0];
  if (renderer === undefined) throw new Error("no renderer for the page");
  return { page, renderer };
}

/** The preview as built: from the click on the row to its text in the page. */
async function streamed(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const started = performance.now();
        const seen = new MutationObserver(() => {
          if (!document.querySelector("[data-text-preview]")) return;
          seen.disconnect();
          resolve(performance.now() - started);
        });
        seen.observe(document.body, { childList: true, subtree: true });
        (document.querySelector("li[data-asset]") as HTMLElement).click();
      }),
  );
}

/** The answer read whole and cut to the same length, then shown. */
async function whole(page: Page): Promise<number> {
  return page.evaluate(async () => {
    const started = performance.now();
    const text = await (await fetch("quorvel://localhost/a-big")).text();
    const shown = document.createElement("pre");
    shown.textContent = `${text.slice(0, 200_000)}\n\n… (${(text.length - 200_000).toLocaleString("en-US")} more characters: download it to read it all)`;
    document.body.append(shown);
    await new Promise(requestAnimationFrame);
    return performance.now() - started;
  });
}

/** The same answer read and dropped unread: what any streamed read costs at least. */
async function bytesOnly(page: Page): Promise<number> {
  return page.evaluate(async () => {
    const started = performance.now();
    const reader = (await fetch("quorvel://localhost/a-big")).body!.getReader();
    let bytes = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      bytes += value.length;
    }
    return bytes > 0 ? performance.now() - started : NaN;
  });
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mb = (bytes: number) => (bytes / 1024 / 1024).toFixed(1);

it("previews a 100 MB text file streamed and whole", async () => {
  const results: Record<string, { times: number[]; heaps: number[] }> = { streamed: { times: [], heaps: [] }, whole: { times: [], heaps: [] }, "read and dropped": { times: [], heaps: [] } };
  for (let round = 0; round < ROUNDS; round++) {
    for (const [name, read] of [["streamed", streamed], ["whole", whole], ["read and dropped", bytesOnly]] as const) {
      const { page, renderer } = await openLibrary();
      const base = memory(renderer, "VmRSS");
      const time = await read(page);
      results[name].times.push(time);
      results[name].heaps.push(memory(renderer, "VmHWM") - base);
      await page.context().close();
    }
  }
  for (const [name, { times, heaps }] of Object.entries(results)) {
    console.log(
      `${name}: first text ${median(times).toFixed(0)} ms median (${times.map((t) => t.toFixed(0)).join(", ")}), ` +
        `renderer's peak memory above its start ${mb(median(heaps))} MB median (max ${mb(Math.max(...heaps))} MB)`,
    );
  }
});
