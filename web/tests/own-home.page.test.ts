// The browser the page's tests start keeps its files in a HOME of its own, not in the one the tests run in.
import { afterEach, beforeEach, expect, it } from "vitest";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch } from "./browser";

let home: string;
const saved: Record<string, string | undefined> = {};
const moved = ["HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"];

beforeEach(() => {
  home = mkdtempSync(join(tmpdir(), "quorvel-tests-home-"));
  for (const name of moved) saved[name] = process.env[name];
  process.env.HOME = home;
  process.env.XDG_CONFIG_HOME = join(home, ".config");
  process.env.XDG_CACHE_HOME = join(home, ".cache");
});

afterEach(() => {
  for (const name of moved) {
    if (saved[name] === undefined) delete process.env[name];
    else process.env[name] = saved[name];
  }
  rmSync(home, { recursive: true, force: true });
});

it("writes nothing into the tests' HOME while it shows a page, nor once it is closed", async () => {
  const browser = await launch();
  const page = await browser.newPage();
  await page.setContent("<main><h1>A page</h1></main>");
  await expect.poll(() => page.getByRole("heading", { name: "A page" }).count()).toBe(1);
  expect(readdirSync(home)).toEqual([]);
  await browser.close();
  expect(readdirSync(home)).toEqual([]);
});
