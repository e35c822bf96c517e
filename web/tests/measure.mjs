// Prints the size of the built page: the first screen (the script and the style sheet that
// index.html loads) apart from every chunk loaded on first use, each named, as built and compressed
// the way the application carries them (Brotli) and, for comparison, gzip.
// Usage: node tests/measure.mjs [dist folder]
import { readdirSync, readFileSync } from "node:fs";
import { join, dirname, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const sizes = (bytes) => ({
  raw: bytes.length,
  gzip: gzipSync(bytes, { level: 9 }).length,
  brotli: brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
});

/** The first screen's files and the chunks, each with its sizes. */
export function measure(dist) {
  const html = readFileSync(join(dist, "index.html"), "utf8");
  const loaded = new Set([...html.matchAll(/(?:src|href)="\.\/assets\/([^"]+\.(?:js|css))"/g)].map((m) => m[1]));
  const assets = join(dist, "assets");
  const files = readdirSync(assets)
    .filter((n) => n.endsWith(".js") || n.endsWith(".css"))
    .sort()
    .map((name) => ({ name, ...sizes(readFileSync(join(assets, name))) }));
  return { first: files.filter((f) => loaded.has(f.name)), chunks: files.filter((f) => !loaded.has(f.name)) };
}

/** A chunk's name without its content hash: "OrgPage-Bx12.js" is "OrgPage". */
export const chunkName = (file) => file.replace(/-[A-Za-z0-9_-]{8}\.(js|css)$/, "");

const total = (list, key) => list.reduce((n, r) => n + r[key], 0);
export const line = (label, r) => `${label}\t${r.raw} bytes\tgzip ${r.gzip}\tbrotli ${r.brotli}`;
export const sum = (list) => ({ raw: total(list, "raw"), gzip: total(list, "gzip"), brotli: total(list, "brotli") });

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const dist = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), "..", "dist"));
  const { first, chunks } = measure(dist);
  for (const f of first) console.log(line(`first screen: ${f.name}`, f));
  console.log(line("first screen", sum(first)));
  for (const c of chunks) console.log(line(`chunk ${chunkName(c.name)}`, c));
  console.log(line("every chunk", sum(chunks)));
}
