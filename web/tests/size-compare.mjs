// The page's sizes before and after a change: builds the page of a git revision (default: the
// merge base with main) in a scratch folder beside this checkout's packages, then prints the first
// screen of both and each chunk of this build, marking the chunks the revision did not have.
// Build this checkout first (npx vite build). Usage: node tests/size-compare.mjs [revision]
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, symlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chunkName, line, measure, sum } from "./measure.mjs";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const git = (...args) => execFileSync("git", args, { cwd: web, encoding: "utf8" }).trim();
const revision = process.argv[2] ?? git("merge-base", "HEAD", "main");
const scratch = mkdtempSync(join(tmpdir(), "quorvel-size-"));
try {
  const archive = execFileSync("git", ["archive", revision, "web"], { cwd: git("rev-parse", "--show-toplevel"), maxBuffer: 1 << 30 });
  execFileSync("tar", ["-x", "-C", scratch], { input: archive });
  symlinkSync(join(web, "node_modules"), join(scratch, "web", "node_modules"), "dir");
  execFileSync(join(web, "node_modules", ".bin", "vite"), ["build", "--logLevel", "error"], { cwd: join(scratch, "web"), stdio: "inherit" });
  const before = measure(join(scratch, "web", "dist"));
  const after = measure(join(web, "dist"));
  console.log(`before (${revision.slice(0, 12)})`);
  for (const f of before.first) console.log(line(`  ${f.name}`, f));
  console.log(line("  first screen", sum(before.first)));
  console.log("after (this build)");
  for (const f of after.first) console.log(line(`  ${f.name}`, f));
  console.log(line("  first screen", sum(after.first)));
  const old = new Set(before.chunks.map((c) => chunkName(c.name)));
  for (const c of after.chunks) console.log(line(`  chunk ${chunkName(c.name)}${old.has(chunkName(c.name)) ? "" : " (new)"}`, c));
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
