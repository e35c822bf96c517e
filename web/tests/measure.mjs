// Prints the size of the built page's first screen: its script and style sheet, as built and
// compressed the way the application carries them (Brotli) and, for comparison, gzip; the agent's
// chunk, loaded on its first use, is counted apart from the first screen.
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
const agent = rows.filter((r) => r.name.startsWith("AgentPanel-"));
const first = rows.filter((r) => !agent.includes(r));
const sum = (list, key) => list.reduce((n, r) => n + r[key], 0);
console.log(`first screen\t${sum(first, "raw")} bytes\tgzip ${sum(first, "gzip")}\tbrotli ${sum(first, "brotli")}`);
console.log(`agent chunk\t${sum(agent, "raw")} bytes\tgzip ${sum(agent, "gzip")}\tbrotli ${sum(agent, "brotli")}`);
