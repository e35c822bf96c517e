// Prints the size of the built page's first screen: its script and style sheet, as built and
// compressed the way the application carries them (Brotli) and, for comparison, gzip.
import { readdirSync, readFileSync } from "node:fs";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const dist = join(dirname(fileURLToPath(import.meta.url)), "..", "dist");
const assets = join(dist, "assets");
const rows = [];
for (const name of readdirSync(assets).filter((n) => n.endsWith(".js") || n.endsWith(".css")).sort()) {
  const bytes = readFileSync(join(assets, name));
  const brotli = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  rows.push({ name, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length, brotli });
}
for (const r of rows) console.log(`${r.name}\t${r.raw} bytes\tgzip ${r.gzip}\tbrotli ${r.brotli}`);
