// Counts the thin functions below the tools, as the layers' figures name them: the services' functions
// (desktop/state) that call the server and are pass-throughs, at most 6 lines with one `remote::` call,
// and the API calls (desktop/remote) written as functions of at most 4 lines. Only functions outside an
// unnamed namespace count; a line counts from the first of the signature to the closing brace.
// Fails when a figure is above its ceiling, so that a thin function that could be a row stays one.
// Usage: node tests/scripts/pass_throughs.mjs [source root] [--list]
import { readFileSync, readdirSync } from "node:fs";
import { join, dirname, resolve } from "node:path";

const root = resolve(process.argv[2] && !process.argv[2].startsWith("--") ? process.argv[2]
                                                                          : join(dirname(new URL(import.meta.url).pathname), "../.."));
const listing = process.argv.includes("--list");
const ceilings = { state: 40, remote: 80 };

// The text with comments, literals and preprocessor lines blanked, its lines kept.
function blanked(src) {
  let out = "";
  for (let i = 0; i < src.length; ) {
    const c = src[i], n = src[i + 1];
    if (c === "/" && n === "/") { while (i < src.length && src[i] !== "\n") i++; continue; }
    if (c === "/" && n === "*") {
      i += 2;
      while (i < src.length && !(src[i] === "*" && src[i + 1] === "/")) { if (src[i] === "\n") out += "\n"; i++; }
      i += 2;
      continue;
    }
    const raw = c === "R" && n === '"' ? src.slice(i).match(/^R"([^(]*)\(/) : null;
    if (raw) {
      const end = src.indexOf(")" + raw[1] + '"', i) + raw[1].length + 2;
      out += '""' + "\n".repeat((src.slice(i, end).match(/\n/g) || []).length);
      i = end;
      continue;
    }
    if (c === '"' || (c === "'" && !/[0-9a-fA-F]/.test(src[i - 1] ?? ""))) {
      i++;
      while (i < src.length && src[i] !== c) { if (src[i] === "\\") i++; i++; }
      i++;
      out += c + c;
      continue;
    }
    if (c === "#" && (i === 0 || src[i - 1] === "\n")) {
      while (i < src.length && src[i] !== "\n") { if (src[i] === "\\" && src[i + 1] === "\n") { out += "\n"; i++; } i++; }
      continue;
    }
    out += c;
    i++;
  }
  return out;
}

// The functions defined at namespace scope: where each starts and ends, its head and its body.
function functions(src) {
  const text = blanked(src);
  const lineAt = [];
  for (let i = 0, l = 1; i < text.length; i++) { lineAt[i] = l; if (text[i] === "\n") l++; }
  const found = [], open = [];
  const atNamespace = () => open.every((k) => k === "ns" || k === "unnamed");
  let headFrom = 0, current = null;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === "{") {
      if (!atNamespace()) { open.push("inner"); continue; }
      const head = text.slice(headFrom, i);
      let kind = "other";
      if (/\bnamespace\s*$/.test(head)) kind = "unnamed";
      else if (/\bnamespace\b/.test(head) || /extern\s*""/.test(head)) kind = "ns";
      else if (/^\s*(template\s*<[^]*>\s*)?(struct|class|enum|union)\b/.test(head) && !/\)\s*$/.test(head.trim())) kind = "class";
      else if (/\)\s*(const|noexcept|override|final|mutable|\s)*(->[^{]*)?$/.test(head) || /\)\s*:\s*[\s\S]*\)\s*$/.test(head)) kind = "fn";
      if (kind === "fn") current = { unnamed: open.includes("unnamed"), start: lineAt[headFrom + head.search(/\S/)], head: head.trim(), from: i };
      open.push(kind);
    } else if (c === "}") {
      const kind = open.pop();
      if (kind === "fn" && atNamespace()) found.push({ ...current, lines: lineAt[i] - current.start + 1, body: text.slice(current.from, i + 1) });
      if (atNamespace()) headFrom = i + 1;
    } else if (c === ";" && atNamespace()) headFrom = i + 1;
  }
  return found.filter((f) => !f.unnamed);
}

function defined(dir) {
  return readdirSync(join(root, dir))
    .filter((name) => name.endsWith(".cpp") && !name.includes(".test."))
    .sort()
    .flatMap((name) => functions(readFileSync(join(root, dir, name), "utf8")).map((f) => ({ ...f, path: `${dir}/${name}` })));
}

const remoteCalls = (f) => (f.body.match(/\bremote::[\w:]+\s*(<[^;]*?>)?\s*\(/g) || []).length;
const serving = defined("desktop/state").filter((f) => remoteCalls(f) >= 1);
const passing = serving.filter((f) => f.lines <= 6 && remoteCalls(f) === 1);
const calls = defined("desktop/remote");
const thin = calls.filter((f) => f.lines <= 4);

const name = (f) => `${f.path}:${f.start} ${f.head.replace(/\s+/g, " ").replace(/\(.*/, "").split(" ").pop()}`;
if (listing) for (const f of [...passing, ...thin]) console.log(name(f));
console.log(`state: ${passing.length} of ${serving.length} functions that call the server are pass-throughs (at most ${ceilings.state})`);
console.log(`remote: ${thin.length} of ${calls.length} functions are at most 4 lines (at most ${ceilings.remote})`);
if (passing.length > ceilings.state || thin.length > ceilings.remote) process.exit(1);
