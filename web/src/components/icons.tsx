import type { ReactElement } from "react";
import { bitmapOf, onScale, svgAddress } from "../lib/bitmaps";

// A small own icon set: strokes on a 16-unit grid, drawn in the current text colour.
const PATHS = {
  agent: "M3 4h10v7H7l-3 3v-3H3z",
  leads: "M6 7a2.5 2.5 0 1 0 0-5 2.5 2.5 0 0 0 0 5zM1.5 14c0-2.5 2-4.5 4.5-4.5s4.5 2 4.5 4.5M11 3a2 2 0 0 1 0 4M12.5 9.5c1.3.6 2 2 2 3.5",
  content: "M3 2h7l3 3v9H3zM10 2v3h3M5.5 8h5M5.5 11h5",
  work: "M2 5h12v8H2zM6 5V3h4v2",
  settings: "M8 5.5a2.5 2.5 0 1 0 0 5 2.5 2.5 0 0 0 0-5zM8 1v2M8 13v2M1 8h2M13 8h2M3 3l1.5 1.5M11.5 11.5L13 13M3 13l1.5-1.5M11.5 4.5L13 3",
  page: "M5 8h6",
  arrowUp: "M8 13V3M4 7l4-4 4 4",
  arrowDown: "M8 3v10M4 9l4 4 4-4",
  chevronRight: "M6 3l5 5-5 5",
  chevronDown: "M3 6l5 5 5-5",
  chevronLeft: "M10 3L5 8l5 5",
  sidebar: "M2 3h12v10H2zM6 3v10",
  check: "M3 8.5l3 3 7-7",
  close: "M4 4l8 8M12 4l-8 8",
  alert: "M8 2l6.5 11h-13zM8 6.5v3M8 11.5v.5",
  info: "M8 1.5a6.5 6.5 0 1 0 0 13 6.5 6.5 0 0 0 0-13zM8 7v4.5M8 4.5v.5",
  download: "M8 2v8M4.5 6.5L8 10l3.5-3.5M2.5 13.5h11",
  more: "M3.5 8h.01M8 8h.01M12.5 8h.01",
  eye: "M1 8s2.5-5 7-5 7 5 7 5-2.5 5-7 5-7-5-7-5zM8 6a2 2 0 1 0 0 4 2 2 0 0 0 0-4z",
  eyeOff: "M2 2l12 12M6.5 3.2A7.4 7.4 0 0 1 8 3c4.5 0 7 5 7 5a12 12 0 0 1-1.8 2.4M4.2 4.6A12 12 0 0 0 1 8s2.5 5 7 5c1 0 2-.3 2.8-.7",
  edit: "M10.5 2.5l3 3L6 13H3v-3z",
  filter: "M2 3h12L9.5 8.5V13l-3-1.5v-3z",
  retry: "M13 8a5 5 0 1 1-1.5-3.5M13 2v3h-3",
  calendar: "M2.5 3.5h11v10h-11zM2.5 6.5h11M5.5 2v3M10.5 2v3",
  clock: "M8 1.5a6.5 6.5 0 1 0 0 13 6.5 6.5 0 0 0 0-13zM8 4.5V8l2.5 1.5",
  plus: "M8 3v10M3 8h10",
  copy: "M5 5h8v8H5zM3 11V3h8",
  image: "M2 3h12v10H2zM2 11l3.5-3.5 3 3 2-2L14 12M10.5 6h.01",
  video: "M1.5 4h9v8h-9zM10.5 7l4-2.5v7l-4-2.5",
  play: "M5.5 3.5l7 4.5-7 4.5z",
  note: "M3 2h10v8l-4 4H3zM9 14v-4h4",
  search: "M7 2.5a4.5 4.5 0 1 0 0 9 4.5 4.5 0 0 0 0-9zM10.5 10.5L14 14",
  quote: "M3 9h3v4H3zM3 9c0-3 1-5 3-6M10 9h3v4h-3zM10 9c0-3 1-5 3-6",
  upload: "M8 11V3M4.5 6.5L8 3l3.5 3.5M2.5 13.5h11",
  archive: "M2 3h12v3H2zM3 6v7h10V6M6.5 9h3",
  unarchive: "M2 3h12v3H2zM3 6v7h10V6M8 12V8M6.5 9.5L8 8l1.5 1.5",
  trash: "M2.5 4h11M6 4V2.5h4V4M4 4l.7 9.5h6.6L12 4",
  snooze: "M8 2.5a5.5 5.5 0 1 0 0 11 5.5 5.5 0 0 0 0-11zM6.5 6h3l-3 4h3",
  folder: "M1.5 3.5h4.5l1.5 1.5h7v8.5h-13z",
  file: "M4 1.5h5.5l3 3v10H4zM9.5 1.5v3h3",
  link: "M7 9a3 3 0 0 0 4.2.3l2-2a3 3 0 0 0-4.2-4.2l-1 1M9 7a3 3 0 0 0-4.2-.3l-2 2a3 3 0 0 0 4.2 4.2l1-1",
  grip: "M6 3.5h.01M10 3.5h.01M6 8h.01M10 8h.01M6 12.5h.01M10 12.5h.01",
  tag: "M2 2.5h5.5l6.5 6.5-5 5-6.5-6.5zM5 5.5h.01",
  building: "M3 14V2.5h7V14M10 6.5h3V14M1.5 14h13M5.5 5h2M5.5 8h2M5.5 11h2",
  sparkle: "M8 1.5l1.4 4.1 4.1 1.4-4.1 1.4L8 12.5 6.6 8.4 2.5 7l4.1-1.4zM13 11.5l.6 1.4 1.4.6-1.4.6-.6 1.4-.6-1.4-1.4-.6 1.4-.6z",
  // The reactions, drawn as strokes so that no emoji font is needed.
  like: "M5 7v7H2.5V7zM5 7l3-5.5c1.2 0 2 .8 2 2V6h3.2a1.3 1.3 0 0 1 1.3 1.5l-1 5.3a1.5 1.5 0 0 1-1.5 1.2H5",
  celebrate: "M4.5 9.5L2 14l4.5-2.5M4.5 9.5l2 2M4.5 9.5L7 7l2 2-2.5 2.5M9 2.5v1.5M12.5 3.5l-1 1M13.5 7H12M10.5 6l1.5-1.5",
  support: "M1.5 10.5l3.5 3h5l4-3.5c.6-.6-.2-1.6-1-1.2L10 10.5H7M1.5 10.5l2.5-2h3.5c.8 0 1.3.8 1 1.5M8 7.5S5 5.7 5 3.8a1.5 1.5 0 0 1 3-.3 1.5 1.5 0 0 1 3 .3C11 5.7 8 7.5 8 7.5z",
  love: "M8 13.5S1.5 9.8 1.5 5.5a3.2 3.2 0 0 1 6.5-1 3.2 3.2 0 0 1 6.5 1c0 4.3-6.5 8-6.5 8z",
  insightful: "M6 12h4M6.5 14h3M8 1.5a4.5 4.5 0 0 0-2.5 8.2V12h5V9.7A4.5 4.5 0 0 0 8 1.5z",
  funny: "M8 1.5a6.5 6.5 0 1 0 0 13 6.5 6.5 0 0 0 0-13zM5 9.5c.7 1.3 1.8 2 3 2s2.3-.7 3-2zM6 6h.01M10 6h.01",
  comment: "M2 3h12v8H8l-3 3v-3H2z",
  repost: "M2.5 7V5.5a2 2 0 0 1 2-2H12M10 1.5l2 2-2 2M13.5 9v1.5a2 2 0 0 1-2 2H4M6 14.5l-2-2 2-2",
  reply: "M6 3.5L2 7.5l4 4M2 7.5h7a5 5 0 0 1 5 5",
  globe: "M8 1.5a6.5 6.5 0 1 0 0 13 6.5 6.5 0 0 0 0-13zM1.5 8h13M8 1.5c-2.2 2.3-2.2 10.7 0 13M8 1.5c2.2 2.3 2.2 10.7 0 13",
  article: "M2 3h9v10H3.5A1.5 1.5 0 0 1 2 11.5zM11 6h3v5.5a1.5 1.5 0 0 1-3 0M4.5 5.5h4M4.5 8h4M4.5 10.5h2.5",
} as const;

export type IconName = keyof typeof PATHS;

export function Icon({ name, size = 16, className }: { name: IconName; size?: number; className?: string }): ReactElement {
  return (
    <svg
      aria-hidden="true"
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.5}
      strokeLinecap="round"
      strokeLinejoin="round"
      className={className}
    >
      <path d={PATHS[name]} />
    </svg>
  );
}

// The drawings made classes, each a rule added once, the first time an element asks for it.
const drawnByStyle = new Set<string>();

/**
 * A class that gives its element `--drawing`, the svg as a data address (then the bitmap drawn from
 * it), which the style sheet draws as a mask in the text colour (`.drawing`): one box where an svg
 * would be three or four. The svg is written only the first time the class is asked for.
 */
export function drawingClass(name: string, svg: () => string): string {
  const named = `drawing-${name}`;
  if (!drawnByStyle.has(named)) {
    drawnByStyle.add(named);
    const rule = document.createElement("style");
    rule.dataset.drawing = name;
    const text = svg();
    const drawWith = (address: string) => (rule.textContent = `.${named} { --drawing: url("${address}"); }`);
    drawWith(svgAddress(text));
    document.head.append(rule);
    // Then the bitmap drawn from it: the drawings are shown 14 pixels wide.
    onScale(() => void bitmapOf(text, 14).then(drawWith));
  }
  return named;
}

/**
 * The classes of a row action's icon, drawn by the style sheet (styles.css, `.row-icon`) only while
 * its row is hovered or holds the focus: the rows of a long list are drawn by the hundred as it
 * scrolls, and an svg of their hidden actions in each would be drawn with them for nothing.
 */
export function rowIcon(name: IconName): string {
  const svg = () =>
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16" fill="none" stroke="black" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"><path d="${PATHS[name]}"/></svg>`;
  return `row-icon ${drawingClass(`icon-${name}`, svg)}`;
}
