// Builds the editors' page into a folder of its own, for the scripted back end to serve.
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";

const ROOT = dirname(fileURLToPath(import.meta.url));

/** Builds the page of a folder holding an index.html (the editors' own by default). */
export async function buildLab(root = ROOT): Promise<{ dist: string; remove: () => Promise<void> }> {
  const dist = await mkdtemp(join(tmpdir(), "quorvel-editor-lab-"));
  // Built as the page is shipped, whatever the test runner's own NODE_ENV says.
  const runner = process.env.NODE_ENV;
  process.env.NODE_ENV = "production";
  try {
    await buildOnce(root, dist);
  } finally {
    process.env.NODE_ENV = runner;
  }
  return { dist, remove: () => rm(dist, { recursive: true, force: true }) };
}

async function buildOnce(root: string, dist: string): Promise<void> {
  await build({
    configFile: false,
    root,
    base: "./",
    logLevel: "error",
    mode: "production",
    plugins: [react(), tailwindcss()],
    build: { outDir: dist, emptyOutDir: true, target: "es2022", assetsInlineLimit: 0 },
  });
}
