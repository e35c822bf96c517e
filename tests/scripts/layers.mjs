// The layer order of docs/architecture.md, held: a file may include (C++) or import (the page) only from
// its own folder and the folders listed below it. Prints every include that runs upwards and every
// circle of imports among the page's files, and each view domain that imports another's (views/<a>/ from
// views/<b>/: the views are one floor, and what two domains share belongs lower), and fails when they
// are not exactly the known ones of tests/scripts/layers.known (which may only shrink: a mended one must
// leave that list too).
// Usage: node tests/scripts/layers.mjs [source root]
import { readFileSync, readdirSync, statSync, existsSync } from "node:fs";
import { join, dirname, relative, resolve, extname } from "node:path";

const root = resolve(process.argv[2] ?? join(dirname(new URL(import.meta.url).pathname), "../.."));
const doc = readFileSync(join(root, "docs/architecture.md"), "utf8");
const block = doc.match(/```layers\n([\s\S]*?)```/);
if (!block) throw new Error("docs/architecture.md has no ```layers block");
const order = block[1].split("\n").map((l) => l.replace(/#.*/, "").trim()).filter(Boolean);
const rank = new Map(order.map((folder, i) => [folder, i]));

// The folder of the order that holds a file: the longest listed folder that is a prefix of its path.
function folderOf(path) {
  let best = null;
  for (const folder of order) {
    // A root (desktop, web/src) holds only the files directly in it; its folders are listed apart.
    const inside = folder === "desktop" || folder === "web/src" ? dirname(path) === folder : path.startsWith(folder + "/");
    if (inside && (best === null || folder.length > best.length)) best = folder;
  }
  return best;
}

function walk(dir, out = []) {
  for (const name of readdirSync(join(root, dir))) {
    const path = join(dir, name);
    if (name === "node_modules" || name === "golden") continue;
    if (statSync(join(root, path)).isDirectory()) walk(path, out);
    else out.push(path);
  }
  return out;
}

const isTest = (p) => /\.(test|bench|dom\.test)\.[a-z]+$/.test(p) || /\.test\.hpp$/.test(p);
const upward = [];
const across = new Set();
const viewDomain = (p) => p.match(/^web\/src\/views\/([^/]+)\//)?.[1];

// C++: quoted includes are written from desktop/ or packages/.
for (const path of [...walk("desktop"), ...walk("packages")]) {
  if (![".cpp", ".hpp"].includes(extname(path)) || isTest(path)) continue;
  const from = folderOf(path);
  if (from === null) throw new Error(`${path} is in no folder of the layer order`);
  for (const m of readFileSync(join(root, path), "utf8").matchAll(/^#include "([^"]+)"/gm)) {
    const target = ["desktop/" + m[1], "packages/" + m[1]].find((p) => existsSync(join(root, p)));
    if (!target) continue;
    const to = folderOf(target);
    if (to !== null && rank.get(to) < rank.get(from)) upward.push(`${path} includes ${m[1]}`);
  }
}

// The page: relative imports between the files of web/src.
const pageFiles = walk("web/src").filter((p) => /\.(ts|tsx)$/.test(p) && !p.endsWith(".d.ts"));
const imports = new Map();
for (const path of pageFiles) {
  const targets = [];
  const text = readFileSync(join(root, path), "utf8");
  for (const m of text.matchAll(/(?:import|export)\s[^"';]*?from\s+["'](\.[^"']+)["']|import\(\s*["'](\.[^"']+)["']\s*\)/g)) {
    const specifier = m[1] ?? m[2];
    const base = join(dirname(path), specifier);
    const target = [base, base + ".ts", base + ".tsx", join(base, "index.ts"), join(base, "index.tsx")]
      .find((p) => existsSync(join(root, p)) && statSync(join(root, p)).isFile());
    if (target) targets.push(target);
  }
  imports.set(path, targets);
  if (isTest(path)) continue;
  const from = folderOf(path);
  if (from === null) throw new Error(`${path} is in no folder of the layer order`);
  for (const target of targets) {
    if (isTest(target)) continue;
    const to = folderOf(target);
    if (to !== null && rank.get(to) < rank.get(from)) upward.push(`${path} imports ${relative(dirname(path), target)}`);
    const [a, b] = [viewDomain(path), viewDomain(target)];
    if (a && b && a !== b) across.add(`views/${a} imports views/${b}`);
  }
}

// Circles: the strongly connected components of more than one file (Tarjan), tests left out.
const circles = [];
{
  let index = 0;
  const stack = [], on = new Set(), idx = new Map(), low = new Map();
  const visit = (v) => {
    idx.set(v, index); low.set(v, index); index++; stack.push(v); on.add(v);
    for (const w of imports.get(v) ?? []) {
      if (isTest(w) || !imports.has(w)) continue;
      if (!idx.has(w)) { visit(w); low.set(v, Math.min(low.get(v), low.get(w))); }
      else if (on.has(w)) low.set(v, Math.min(low.get(v), idx.get(w)));
    }
    if (low.get(v) === idx.get(v)) {
      const part = [];
      let w;
      do { w = stack.pop(); on.delete(w); part.push(w); } while (w !== v);
      if (part.length > 1) circles.push(`circle: ${part.sort().join(" ↔ ")}`);
    }
  };
  for (const v of pageFiles) if (!isTest(v) && !idx.has(v)) visit(v);
}

const found = [...upward, ...circles, ...across].sort();
const knownPath = join(root, "tests/scripts/layers.known");
const known = existsSync(knownPath)
  ? readFileSync(knownPath, "utf8").split("\n").filter((l) => l && !l.startsWith("#")).sort()
  : [];
const added = found.filter((l) => !known.includes(l));
const mended = known.filter((l) => !found.includes(l));
console.log(`${upward.length} upward includes, ${circles.length} circles, ${across.size} views importing another domain's (${known.length} known)`);
for (const l of added) console.log(`new: ${l}`);
for (const l of mended) console.log(`mended, remove it from tests/scripts/layers.known: ${l}`);
process.exit(added.length || mended.length ? 1 : 0);
