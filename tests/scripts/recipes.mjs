// Checks that each recipe's run line (`scripts/test -R '…'` in docs/recipes/*.md) selects exactly the
// tests it means, as CTest reads it in this build: the line is `^(A|B|…)([.]|$)` (or one suite,
// `^A[.]`), each name a gtest suite or a test of CTest's own; every name selects something, nothing else is selected, and every
// `Suite.test` the recipe's text names is among what it selects.
// Usage: node tests/scripts/recipes.mjs <source root> <build dir> <ctest>
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { execFileSync } from "node:child_process";

const [root, build, ctest] = process.argv.slice(2);
if (!root || !build || !ctest) {
  console.error("usage: node tests/scripts/recipes.mjs <source root> <build dir> <ctest>");
  process.exit(2);
}

function listed(regex) {
  const args = ["-N", ...(regex === undefined ? [] : ["-R", regex])];
  const out = execFileSync(ctest, args, { cwd: build, encoding: "utf8", maxBuffer: 64 << 20 });
  return [...out.matchAll(/^\s*Test\s+#\d+: (\S+)/gm)].map((m) => m[1]);
}

// The names a group of literals and `[.]` spells, each alternative in full: `a[.](b|c)` is a.b and a.c.
function spelled(text) {
  const alternatives = [[""]];
  for (let i = 0; i < text.length; ) {
    if (text.startsWith("[.]", i)) {
      alternatives[alternatives.length - 1] = alternatives.at(-1).map((s) => s + ".");
      i += 3;
    } else if (text[i] === "|") {
      alternatives.push([""]);
      i += 1;
    } else if (text[i] === "(") {
      let depth = 0, j = i;
      for (; j < text.length; j++) {
        if (text[j] === "(") depth++;
        if (text[j] === ")" && --depth === 0) break;
      }
      const inner = spelled(text.slice(i + 1, j));
      alternatives[alternatives.length - 1] = alternatives.at(-1).flatMap((s) => inner.map((t) => s + t));
      i = j + 1;
    } else if (/[\w/-]/.test(text[i])) {
      alternatives[alternatives.length - 1] = alternatives.at(-1).map((s) => s + text[i]);
      i += 1;
    } else {
      throw new Error(`'${text[i]}' is not one of the run line's forms`);
    }
  }
  return alternatives.flat();
}

const every = new Set(listed());
const suites = new Set([...every].map((name) => name.split(".")[0]));
const within = (name, named) => name === named || name.startsWith(named + ".");
let faults = 0;
const fault = (recipe, what) => {
  console.error(`${recipe}: ${what}`);
  faults++;
};

const folder = join(root, "docs", "recipes");
for (const file of readdirSync(folder).filter((f) => f.endsWith(".md")).sort()) {
  const text = readFileSync(join(folder, file), "utf8");
  const lines = [...text.matchAll(/scripts\/test -R '([^']+)'/g)].map((m) => m[1]);
  if (lines.length === 0) fault(file, "has no run line");
  const selected = new Set();
  for (const regex of lines) {
    // A step's line may name one suite alone: ^Suite[.]
    const form = regex.match(/^\^\((.*)\)\(\[\.\]\|\$\)$/) ?? regex.match(/^\^([\w/]+)\[\.\]$/);
    if (!form) {
      fault(file, `its run line ${regex} is neither ^(…)([.]|$) nor ^Suite[.]`);
      continue;
    }
    let names;
    try {
      names = spelled(form[1]);
    } catch (error) {
      fault(file, `its run line ${regex}: ${error.message}`);
      continue;
    }
    const chosen = listed(regex);
    for (const name of chosen) selected.add(name);
    for (const named of names)
      if (!chosen.some((name) => within(name, named))) fault(file, `${named} selects no test`);
    for (const name of chosen)
      if (!names.some((named) => within(name, named))) fault(file, `its run line also selects ${name}`);
  }
  for (const [, suite, test] of text.matchAll(/`([A-Z]\w*)\.(\w+)`/g)) {
    if (!suites.has(suite)) continue;  // a record's or a type's member, not a test
    if (!every.has(`${suite}.${test}`)) fault(file, `names ${suite}.${test}, which no binary holds`);
    else if (!selected.has(`${suite}.${test}`)) fault(file, `names ${suite}.${test} but its run line leaves it out`);
  }
  console.log(`${file}: ${lines.length} run line(s), ${selected.size} tests`);
}
process.exit(faults ? 1 : 0);
