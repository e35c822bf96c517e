// Builds the editors' page into a folder of its own, for the scripted back end to serve.
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

const ROOT = dirname(fileURLToPath(import.meta.url));

export async function buildLab(): Promise<{ dist: string; remove: () => Promise<void> }> {
  const dist = await mkdtemp(join(tmpdir(), "quorvel-editor-lab-"));
  await build({
    configFile: false,
    root: ROOT,
    base: "./",
    logLevel: "error",
    plugins: [react(), tailwindcss()],
    build: { outDir: dist, emptyOutDir: true, target: "es2022", assetsInlineLimit: 0 },
  });
  return { dist, remove: () => rm(dist, { recursive: true, force: true }) };
}
