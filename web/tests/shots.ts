// Screenshots of the page as Chromium draws it, left beside the window tests' in build/dev/screenshots.
import { mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";

export const SHOTS = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "build", "dev", "screenshots");

/**
 * Writes what the page shows as SHOTS/<name>.png and answers why it is blank, or null when it is
 * drawn: text on a screen gives hundreds of colours, a page that painted nothing one or a few flat ones.
 */
export async function screenshot(page: Page, name: string): Promise<string | null> {
  mkdirSync(SHOTS, { recursive: true });
  const png = await page.screenshot({ path: join(SHOTS, `${name}.png`) });
  const { colours, commonest } = await shades(page, png);
  return colours < 16 || commonest > 0.999 ? `${name}.png is blank: ${colours} colours, the commonest on ${(commonest * 100).toFixed(1)}%` : null;
}

/**
 * How many colours a PNG holds, the share of its pixels in the commonest one and, given a colour
 * `#rrggbb`, the share within a few shades of it.
 */
export async function shades(page: Page, png: Buffer, near?: string): Promise<{ colours: number; commonest: number; near: number }> {
  return page.evaluate(
    async ({ data, near }) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = Object.assign(document.createElement("canvas"), { width: image.width, height: image.height });
      const pen = canvas.getContext("2d")!;
      pen.drawImage(image, 0, 0);
      const pixels = pen.getImageData(0, 0, image.width, image.height).data;
      const want = near ? [1, 3, 5].map((at) => parseInt(near.slice(at, at + 2), 16)) : null;
      const counts = new Map<number, number>();
      let close = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        const colour = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
        counts.set(colour, (counts.get(colour) ?? 0) + 1);
        if (want?.every((c, k) => Math.abs(pixels[i + k] - c) < 12)) close++;
      }
      const all = pixels.length / 4;
      return { colours: counts.size, commonest: Math.max(...counts.values()) / all, near: close / all };
    },
    { data: png.toString("base64"), near },
  );
}
