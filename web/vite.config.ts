import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

/**
 * A chunk's file name: a view's chunk keeps its module's name; a chunk shared by several is named
 * after the package most of its modules come from, or after its first module's folder and file, so
 * that a size report says what each one is.
 */
function chunkLabel(chunk: { name: string; isDynamicEntry: boolean; moduleIds: readonly string[] }): string {
  if (chunk.isDynamicEntry) return chunk.name;
  const packages = new Map<string, number>();
  for (const id of chunk.moduleIds) {
    const found = /node_modules[\\/]((?:@[^\\/]+[\\/])?[^\\/]+)/.exec(id)?.[1];
    if (found) packages.set(found, (packages.get(found) ?? 0) + 1);
  }
  const [top] = [...packages.entries()].sort((a, b) => b[1] - a[1]);
  if (top) return top[0].replace(/^@/, "").replace(/[\\/]/g, "-");
  const own = chunk.moduleIds.map((id) => /[\\/]src[\\/](.+)\.[jt]sx?$/.exec(id)?.[1]).find((p) => p !== undefined);
  return own ? own.replace(/[\\/]/g, "-") : chunk.name;
}

// The page is served from the application's own scheme, so every address stays relative. It is
// carried as one style sheet and the first screen's script, which index.html loads; every view
// reached through a dynamic import (the agent, the settings pages, and the views after them) is a
// chunk of its own, loaded on its first use. The one group below keeps the entry and everything it
// imports statically in the first screen's script, so that no shared chunk is preloaded beside it.
export default defineConfig({
  base: "./",
  plugins: [react(), tailwindcss()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    // The web view knows modulepreload; without it a chunk would only load at its import, never fail.
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: {
        chunkFileNames: (chunk) => `assets/${chunkLabel(chunk)}-[hash].js`,
        codeSplitting: {
          groups: [
            { name: (id, ctx) => (ctx.getModuleInfo(id)?.isEntry ? "index" : null), includeDependenciesRecursively: true },
            // The long lists' rows and the package that places them go together: one chunk, not two.
            { name: "near-rows", test: /[\\/]components[\\/]NearRows\.tsx$|[\\/]node_modules[\\/]@tanstack[\\/]/ },
          ],
        },
      },
    },
  },
});
