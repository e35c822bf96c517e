import { defineConfig } from "vitest/config";

// Drives the built page in Debian's Chromium against a scripted back end.
export default defineConfig({
  test: {
    include: ["tests/**/*.page.test.ts"],
    environment: "node",
    // Sized for a machine with every core busy: a test's steps wait for the page (their actions
    // without a limit of their own), and a poll gives up only well after a loaded page gets there,
    // still inside the test's limit so that its difference is shown.
    testTimeout: 240_000,
    hookTimeout: 240_000,
    fileParallelism: false,
    expect: { poll: { timeout: 200_000, interval: 50 } },
  },
});
