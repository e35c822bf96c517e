import { defineConfig } from "vitest/config";

// Drives the built page in Debian's Chromium against a scripted back end.
export default defineConfig({
  test: {
    include: ["tests/**/*.page.test.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // The machine may be loaded; a poll waits for the page rather than a fixed moment.
    expect: { poll: { timeout: 10_000, interval: 50 } },
  },
});
