// The members' page built and opened in the browser, for the tests and the long run that drive it.
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
import { harness, UNTIMED } from "../browser";
import { buildLab } from "../editor-lab/build";

export async function openSharedLab(): Promise<{ page: Page; close: () => Promise<void> }> {
  const lab = await buildLab(dirname(fileURLToPath(import.meta.url)));
  const h = await harness(lab.dist);
  const page = await (await h.browser.newContext()).newPage();
  page.setDefaultTimeout(UNTIMED);
  page.on("pageerror", (error) => console.error("page error:", error.message));
  await page.goto(h.origin);
  await page.waitForFunction(() => window.sharedLab !== undefined);
  return {
    page,
    close: async () => {
      await h.browser.close();
      await h.backend.stop();
      await lab.remove();
    },
  };
}
