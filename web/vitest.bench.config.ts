import { defineConfig } from "vitest/config";

// The page's measurements in Debian's Chromium: never part of the ordinary tests.
export default defineConfig({
  test: {
    include: ["tests/**/*.bench.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
