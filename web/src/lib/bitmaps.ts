// The window's engine draws an SVG image anew each time it paints it, and a long list paints its marks
// and drawings in every row on every scrolled frame, a large share of the frame's work. The
// same SVG drawn once into a bitmap of the size it is shown at paints as a copy.

/** `svg` (the drawing's text) as a data address, as a style sheet's `url()` takes it. */
export const svgAddress = (svg: string) => "data:image/svg+xml," + encodeURIComponent(svg);

/** The screen's pixels to a CSS pixel, whole: the bitmaps are drawn at that many pixels a unit. */
const scale = () => Math.max(1, Math.ceil(typeof window === "undefined" ? 1 : window.devicePixelRatio || 1));

const drawn = new Map<string, Promise<string>>();

/**
 * `svg` (the drawing's text) as a PNG address, drawn for a box of `size` CSS pixels at the screen's
 * scale; the SVG's own address where the page cannot draw it (no canvas, or a drawing that fails).
 */
export function bitmapOf(svg: string, size: number): Promise<string> {
  const address = svgAddress(svg);
  const pixels = size * scale();
  const key = `${pixels} ${address}`;
  let made = drawn.get(key);
  if (!made) {
    made = draw(address, pixels).catch(() => address);
    drawn.set(key, made);
  }
  return made;
}

async function draw(address: string, pixels: number): Promise<string> {
  const image = new Image(pixels, pixels);
  image.src = address;
  await image.decode();
  const canvas = document.createElement("canvas");
  canvas.width = pixels;
  canvas.height = pixels;
  const context = canvas.getContext("2d");
  if (!context) return address;
  context.drawImage(image, 0, 0, pixels, pixels);
  return canvas.toDataURL("image/png");
}

const redraws = new Set<() => void>();
let watching: MediaQueryList | null = null;

/**
 * Runs `redraw` now and again whenever the screen's scale changes (a window moved to another screen,
 * or zoomed), so that its bitmaps are drawn again for the new scale.
 */
export function onScale(redraw: () => void): void {
  redraws.add(redraw);
  redraw();
  if (typeof window === "undefined" || typeof window.matchMedia !== "function") return;
  const watch = () => {
    watching?.removeEventListener("change", changed);
    watching = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    watching.addEventListener("change", changed);
  };
  const changed = () => {
    watch();
    for (const again of redraws) again();
  };
  if (!watching) watch();
}
