import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";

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
    rolldownOptions: {
      output: {
        codeSplitting: {
          groups: [{ name: (id, ctx) => (ctx.getModuleInfo(id)?.isEntry ? "index" : null), includeDependenciesRecursively: true }],
        },
      },
    },
  },
});
