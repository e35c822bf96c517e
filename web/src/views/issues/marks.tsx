import type { Priority, ProjectStatus } from "../../ipc/generated";
import { bitmapOf, onScale, svgAddress } from "../../lib/bitmaps";
import { pieLook, PRIORITIES, PRIORITY_WORDS, STATUS_WORDS, STATUSES, type IssueStatus } from "../../domains/issues/rules";

// Each mark is one element with a background drawn from a small SVG: a long list draws several in
// every row, and a background image costs the page far less to create, lay out and paint than the same
// shapes as SVG elements (or as a mask, which the browser paints as an effect of its own). An image
// cannot take the text colour, so each colour is drawn in, once for each theme. Once the page has
// drawn each SVG into a bitmap (lib/bitmaps.ts), the marks show the bitmaps.

/** The theme colours the marks are drawn in: the style sheet's tokens of the same names. */
export const MARK_COLOURS = {
  light: { body: "#2b2f36", mute: "#575e68", faint: "#666c75", accent: "#2563eb", link: "#1d4ed8", warning: "#b54708", danger: "#c0262d" },
  dark: { body: "#d9dce1", mute: "#a0a6b0", faint: "#8f959f", accent: "#5b8cff", link: "#7ea3ff", warning: "#f7a94b", danger: "#ff5c63" },
} as const;
type Tone = keyof (typeof MARK_COLOURS)["light"];

const ring = (dashed: boolean) => `<circle cx='8' cy='8' r='6.5' fill='none' stroke='currentColor' stroke-width='1.5'${dashed ? " stroke-dasharray='2 2'" : ""}/>`;
// A share of the ring's inside, drawn as a thick arc from the top, clockwise.
const filled = (share: number) => `<circle cx='8' cy='8' r='2.75' fill='none' stroke='currentColor' stroke-width='5.5' stroke-dasharray='${(share * 2 * Math.PI * 2.75).toFixed(2)} 100' transform='rotate(-90 8 8)'/>`;
// A shape with a line cut out of it, so that the row's own background shows through.
const cut = (line: string, width: number, shape: string) =>
  `<mask id='m'><rect width='16' height='16' fill='white'/><path d='${line}' fill='none' stroke='black' stroke-width='${width}' stroke-linecap='round' stroke-linejoin='round'/></mask>${shape.replace("/>", " mask='url(#m)'/>")}`;
const bars = (lit: number) => [0, 1, 2].map((bar) => `<rect x='${2 + bar * 4.5}' y='${10 - bar * 3}' width='3' height='${4 + bar * 3}' rx='.75' fill='currentColor'${bar < lit ? "" : " opacity='.3'"}/>`).join("");

// A ring dashed for the backlog, filled by a quarter or three while under way, a disc with a tick or a cross when closed.
const STATUS_LOOK: Record<IssueStatus, [Tone, string]> = {
  backlog: ["faint", ring(true)],
  todo: ["mute", ring(false)],
  "in-progress": ["warning", ring(false) + filled(0.25)],
  "in-review": ["link", ring(false) + filled(0.75)],
  done: ["accent", cut("M5 8.2l2 2 4-4.2", 1.6, "<circle cx='8' cy='8' r='7' fill='currentColor'/>")],
  canceled: ["mute", cut("M5.5 5.5l5 5M10.5 5.5l-5 5", 1.6, "<circle cx='8' cy='8' r='7' fill='currentColor'/>")],
};

// Three flat dashes for none, a square with "!" for urgent, else three bars with 3, 2 or 1 lit.
const PRIORITY_LOOK: Record<Priority, [Tone, string]> = {
  none: ["mute", "<path d='M2.5 8h2.5M6.75 8h2.5M11 8h2.5' stroke='currentColor' stroke-width='1.5' stroke-linecap='round'/>"],
  urgent: ["warning", cut("M8 4.5v4.5M8 11.5v.2", 1.8, "<rect x='1.5' y='1.5' width='13' height='13' rx='3' fill='currentColor'/>")],
  high: ["mute", bars(3)],
  medium: ["mute", bars(2)],
  low: ["mute", bars(1)],
};

const CALENDAR = "<path d='M2.5 3.5h11v10h-11zM2.5 6.5h11M5.5 2v3M10.5 2v3' fill='none' stroke='currentColor' stroke-width='1.5' stroke-linecap='round' stroke-linejoin='round'/>";

// Each mark's class, its colour and its drawing, drawn in currentColor.
const DRAWINGS: [string, Tone, string][] = [
  ...STATUSES.map((status): [string, Tone, string] => [`status-${status}`, ...STATUS_LOOK[status]]),
  ...PRIORITIES.map((priority): [string, Tone, string] => [`priority-${priority}`, ...PRIORITY_LOOK[priority]]),
  ["calendar", "body", CALENDAR],
  ["calendar-late", "danger", CALENDAR],
];

const THEMES = [
  [":root", MARK_COLOURS.light],
  [':root[data-theme="dark"]', MARK_COLOURS.dark],
] as const;

const svgOf = (drawing: string, colour: string) => `<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'>${drawing.replaceAll("currentColor", colour)}</svg>`;

// The box each mark is shown in, in CSS pixels: the due day's drawing sits in a smaller one.
const shownAt = (name: string) => (name.startsWith("calendar") ? 12 : 14);

/**
 * The style sheet of the marks: their box, and each one's drawing in each theme's colours, as its SVG
 * or, where `bitmaps` has it (by the rule's selector), as the bitmap drawn from that SVG.
 */
export function markRules(bitmaps: ReadonlyMap<string, string> = new Map()): string {
  const image = (selector: string, drawing: string, colour: string) => `url("${bitmaps.get(selector) ?? svgAddress(svgOf(drawing, colour))}")`;
  return [
    // Laid out as an SVG icon is: a block, in the middle of a line beside text.
    ".mark, .mark-before::before { display: block; vertical-align: middle; flex-shrink: 0; width: 14px; height: 14px; background: var(--mark) center / contain no-repeat; }",
    '.mark-before::before { content: ""; width: 12px; height: 12px; }',
    // A label's dot, drawn ahead of its name.
    '.mark-dot::before { content: ""; width: 0.375rem; height: 0.375rem; border-radius: 9999px; background: var(--c-accent); }',
    ...THEMES.flatMap(([root, colours]) => DRAWINGS.map(([name, tone, drawing]) => `${root} .mark-${name} { --mark: ${image(`${root} .mark-${name}`, drawing, colours[tone])}; }`)),
  ].join("\n");
}

/** Each mark's bitmap, by its rule's selector, drawn for the screen's scale now. */
async function markBitmaps(): Promise<Map<string, string>> {
  const drawn = THEMES.flatMap(([root, colours]) =>
    DRAWINGS.map(async ([name, tone, drawing]) => [`${root} .mark-${name}`, await bitmapOf(svgOf(drawing, colours[tone]), shownAt(name))] as const),
  );
  return new Map(await Promise.all(drawn));
}

// The page takes the marks' rules once, with the first list that draws them: the SVGs at once, then
// the bitmaps drawn from them, again for each new screen scale.
if (typeof document !== "undefined") {
  const sheet = Object.assign(document.createElement("style"), { textContent: markRules() });
  document.head.append(sheet);
  onScale(() => void markBitmaps().then((bitmaps) => (sheet.textContent = markRules(bitmaps))));
}

function sized(size: number) {
  return size === 14 ? undefined : { width: size, height: size };
}

/**
 * The status's ring: dashed for the backlog, filled by a quarter or three while under way, a disc when
 * closed. `statusMark` makes it by a call, with no component of its own, for a long list's rows.
 */
export function StatusIcon({ status, size = 14 }: { status: IssueStatus; size?: number }) {
  return statusMark(status, size);
}

export function statusMark(status: IssueStatus, size = 14) {
  return <span role="img" aria-label={STATUS_WORDS[status]} data-status={status} style={sized(size)} className={`mark mark-status-${status}`} />;
}

// A project's statuses borrow the issue marks of the same standing.
const PROJECT_AS_ISSUE: Record<ProjectStatus, IssueStatus> = {
  backlog: "backlog",
  planned: "todo",
  "in-progress": "in-progress",
  completed: "done",
  canceled: "canceled",
};

export const PROJECT_STATUS_WORDS: Record<ProjectStatus, string> = {
  backlog: "Backlog",
  planned: "Planned",
  "in-progress": "In Progress",
  completed: "Completed",
  canceled: "Canceled",
};

export function ProjectStatusIcon({ status, size = 14 }: { status: ProjectStatus; size?: number }) {
  return (
    <span role="img" aria-label={PROJECT_STATUS_WORDS[status]} data-project-status={status} className="inline-flex">
      <span aria-hidden="true" className="inline-flex">
        <StatusIcon status={PROJECT_AS_ISSUE[status]} size={size} />
      </span>
    </span>
  );
}

/** Three flat dashes for none, a square with "!" for urgent, else three bars with 3, 2 or 1 lit. */
export function PriorityIcon({ priority, size = 14 }: { priority: Priority; size?: number }) {
  return priorityMark(priority, size);
}

export function priorityMark(priority: Priority, size = 14) {
  return <span role="img" aria-label={PRIORITY_WORDS[priority]} data-priority={priority} style={sized(size)} className={`mark mark-priority-${priority}`} />;
}

// A pie's share in 48ths, finer than its 12 pixels show.
const PIE_STEPS = 48;

/** The pie drawn over `steps` 48ths of its disc: a ring, and inside it a share of a disc from the top, clockwise. */
const pieDrawing = (steps: number) =>
  ring(false) +
  (steps <= 0
    ? ""
    : `<circle cx='8' cy='8' r='2.25' fill='none' stroke='currentColor' stroke-width='4.5' stroke-dasharray='${((steps / PIE_STEPS) * 2 * Math.PI * 2.25 + (steps >= PIE_STEPS ? 1 : 0)).toFixed(2)} 100' transform='rotate(-90 8 8)'/>`);

// The pies' rules, each made the first time a pie of that share is drawn.
const pieRules = new Map<string, HTMLStyleElement>();

/** The class of a pie over `steps` 48ths, in the accent colour once full and muted before. */
function pieClass(steps: number): string {
  const name = `mark-pie-${steps}`;
  if (typeof document === "undefined" || pieRules.has(name)) return name;
  const tone: Tone = steps >= PIE_STEPS ? "accent" : "mute";
  const sheet = document.createElement("style");
  pieRules.set(name, sheet);
  const rules = (bitmaps: ReadonlyMap<string, string>) =>
    THEMES.map(([root, colours]) => `${root} .${name} { --mark: url("${bitmaps.get(root) ?? svgAddress(svgOf(pieDrawing(steps), colours[tone]))}"); }`).join("\n");
  sheet.textContent = rules(new Map());
  document.head.append(sheet);
  onScale(() => void Promise.all(THEMES.map(async ([root, colours]) => [root, await bitmapOf(svgOf(pieDrawing(steps), colours[tone]), 14)] as const)).then((drawn) => (sheet.textContent = rules(new Map(drawn)))));
  return name;
}

/** A small pie of done over total: a bare ring with none done, coloured once all are. */
export function ProgressPie({ done, total, label }: { done: number; total: number; label?: string }) {
  const look = pieLook({ done, total });
  const share = total > 0 ? Math.min(1, done / total) : 0;
  // Some done shows a slice, and not all done leaves a gap, however small the share.
  const steps = look === "full" ? PIE_STEPS : look === "partial" ? Math.min(PIE_STEPS - 1, Math.max(1, Math.round(share * PIE_STEPS))) : 0;
  return <span role="img" aria-label={label ?? `${done} of ${total} done`} data-pie={look === "none" ? "empty" : look} className={`mark ${pieClass(steps)}`} />;
}
