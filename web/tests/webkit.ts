// The page in WebKitGTK, the engine of the application's window, driven through WebKitWebDriver and the
// engine's own MiniBrowser: for the benchmarks that must be read in that engine rather than in Chromium.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync } from "node:fs";
import { createServer } from "node:net";

const DRIVER = "/usr/bin/WebKitWebDriver";
const BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

export const webkitAvailable = () => existsSync(DRIVER) && existsSync(BROWSER) && (process.env.DISPLAY !== undefined || existsSync("/usr/bin/Xvfb"));

export type WebKit = {
  /** Opens the page at `origin` with `storage` in its local storage, as the Chromium benchmarks do. */
  open: (origin: string, storage?: Record<string, string>) => Promise<void>;
  /**
   * Runs `body` in the page as the body of an async function of `arg`; what it returns comes back.
   * It is text, not a function, so that nothing of the test's own scope slips into it.
   */
  run: <T>(body: string, arg?: unknown) => Promise<T>;
  close: () => Promise<void>;
};

async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address() as { port: number };
  await new Promise<void>((resolve) => server.close(() => resolve()));
  return port;
}

/** A display of its own when there is none: Xvfb, which tells its number once it is ready. */
async function display(): Promise<{ name: string; process: ChildProcess | null }> {
  if (process.env.DISPLAY) return { name: process.env.DISPLAY, process: null };
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  const number = await new Promise<string>((resolve, reject) => {
    let told = "";
    xvfb.stdio[3]!.on("data", (chunk: Buffer) => {
      told += chunk.toString();
      if (told.includes("\n")) resolve(told.trim());
    });
    xvfb.on("exit", () => reject(new Error("Xvfb did not start")));
  });
  return { name: `:${number}`, process: xvfb };
}

/** Starts the driver and a MiniBrowser window of `width` by `height`; `env` is added to the browser's environment. */
export async function webkit({ width = 1280, height = 800, env = {} }: { width?: number; height?: number; env?: Record<string, string> } = {}): Promise<WebKit> {
  const screen = await display();
  const port = await freePort();
  const driver = spawn(DRIVER, [`--port=${port}`, "--host=127.0.0.1"], { env: { ...process.env, ...env, DISPLAY: screen.name }, stdio: "ignore" });
  const base = `http://127.0.0.1:${port}`;
  const send = async (method: string, path: string, body?: unknown) => {
    const answer = await fetch(`${base}${path}`, { method, headers: { "content-type": "application/json" }, body: body === undefined ? undefined : JSON.stringify(body) });
    const { value } = (await answer.json()) as { value: unknown };
    if (!answer.ok) throw new Error(`WebDriver ${path}: ${JSON.stringify(value)}`);
    return value;
  };
  // The driver listens once it has started: asked before, the connection is refused, so it is asked
  // again until it answers or ends.
  let session: string | null = null;
  while (session === null) {
    try {
      const made = (await send("POST", "/session", {
        capabilities: { alwaysMatch: { browserName: "MiniBrowser", "webkitgtk:browserOptions": { binary: BROWSER, args: ["--automation"] } } },
      })) as { sessionId: string };
      session = made.sessionId;
    } catch (failure) {
      if (driver.exitCode !== null) throw failure;
      await new Promise((done) => setTimeout(done, 50));
    }
  }
  const at = `/session/${session}`;
  await send("POST", `${at}/timeouts`, { script: 600_000, pageLoad: 120_000 });
  await send("POST", `${at}/window/rect`, { width, height });
  const run = async <T>(body: string, arg?: unknown): Promise<T> => {
    const script = `const done = arguments[arguments.length - 1]; (async (arg) => { ${body} })(arguments[0]).then(done, (e) => done({ failed: String(e) }));`;
    const value = (await send("POST", `${at}/execute/async`, { script, args: [arg ?? null] })) as T | { failed: string };
    if (value && typeof value === "object" && "failed" in value) throw new Error(`in the page: ${value.failed}`);
    return value as T;
  };
  return {
    open: async (origin, storage = {}) => {
      await send("POST", `${at}/url`, { url: origin });
      await run("localStorage.clear(); for (const [k, v] of Object.entries(arg)) localStorage.setItem(k, v);", storage);
      await send("POST", `${at}/url`, { url: origin });
    },
    run,
    close: async () => {
      await send("DELETE", at).catch(() => undefined);
      driver.kill();
      screen.process?.kill();
    },
  };
}
