// The shared-editing page built and served by a scripted back end, with a browser to open it in.
import { dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { harness, type Harness } from "../browser";
import { buildLab } from "../editor-lab/build";

export type Lab = Harness & { stop: () => Promise<void> };

export async function startLab(): Promise<Lab> {
  const lab = await buildLab(dirname(fileURLToPath(import.meta.url)));
  const h = await harness(lab.dist);
  return {
    ...h,
    stop: async () => {
      await h.browser.close();
      await h.backend.stop();
      await lab.remove();
    },
  };
}
