import type { Stage } from "../../ipc/generated";
import { Tooltip } from "../../components/basics";
import { drawingClass } from "../../components/icons";
import { STAGE_WORDS } from "./words";

// How much of the circle each stage on the way to a customer fills, in eighths.
const FILLED: Partial<Record<Stage, number>> = { warming: 2, warm: 4, invited: 5, connected: 6, messaged: 7 };

/** The slice of a 7-radius circle centred at 7,7 from the top, clockwise, over the given eighths. */
function slice(eighths: number): string {
  const angle = (eighths / 8) * 2 * Math.PI;
  const x = 7 + 6 * Math.sin(angle);
  const y = 7 - 6 * Math.cos(angle);
  return `M7 7V1A6 6 0 ${eighths > 4 ? 1 : 0} 1 ${x.toFixed(3)} ${y.toFixed(3)}Z`;
}

// A stage's drawing on a 14-unit grid: a ring, dashed for a new lead, with its slice or stroke, or a
// disc with a mark cut out of it.
type Drawing = { ring: "solid" | "dashed" } & ({ slice?: string; stroke?: string } | { disc: string });

function drawing(stage: Stage): Drawing {
  const eighths = FILLED[stage];
  if (stage === "new") return { ring: "dashed" };
  if (eighths !== undefined) return { ring: "solid", slice: slice(eighths) };
  if (stage === "abandoned") return { ring: "solid", stroke: "M2.8 11.2L11.2 2.8" };
  return { ring: "solid", disc: stage === "converted" ? "M4 7.2l2 2 4-4.4" : "M4.7 4.7l4.6 4.6M9.3 4.7l-4.6 4.6" };
}

const RING = { cx: 7, cy: 7, r: 6, fill: "none", strokeWidth: 1.5 } as const;
const MARK = { fill: "none", strokeWidth: 1.6, strokeLinecap: "round", strokeLinejoin: "round" } as const;

function Drawn({ stage }: { stage: Stage }) {
  const d = drawing(stage);
  if ("disc" in d) {
    return (
      <>
        <circle cx="7" cy="7" r="6.5" fill="currentColor" />
        <path d={d.disc} stroke="var(--c-canvas, white)" {...MARK} />
      </>
    );
  }
  return (
    <>
      <circle {...RING} stroke="currentColor" strokeDasharray={d.ring === "dashed" ? "1.5 2" : undefined} />
      {d.slice && <path d={d.slice} fill="currentColor" />}
      {d.stroke && <path d={d.stroke} stroke="currentColor" strokeWidth="1.5" />}
    </>
  );
}

/** The same drawing as an svg image for a mask: the disc's mark is cut out rather than painted over. */
function svgText(stage: Stage): string {
  const d = drawing(stage);
  const open = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 14 14">`;
  if ("disc" in d) {
    return `${open}<mask id="m"><circle cx="7" cy="7" r="6.5" fill="white"/><path d="${d.disc}" fill="none" stroke="black" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/></mask><rect width="14" height="14" mask="url(#m)"/></svg>`;
  }
  const ring = `<circle cx="7" cy="7" r="6" fill="none" stroke="black" stroke-width="1.5"${d.ring === "dashed" ? ` stroke-dasharray="1.5 2"` : ""}/>`;
  const inner = d.slice ? `<path d="${d.slice}"/>` : d.stroke ? `<path d="${d.stroke}" stroke="black" stroke-width="1.5"/>` : "";
  return `${open}${ring}${inner}</svg>`;
}

const TONE: Record<Stage, string> = {
  new: "text-mute",
  warming: "text-accent",
  warm: "text-accent",
  invited: "text-accent",
  connected: "text-accent",
  messaged: "text-accent",
  converted: "text-success",
  cold: "text-mute",
  abandoned: "text-faint",
};

/**
 * A lead's stage as a 14 px circle that fills on the way to a customer. In a long list (under
 * `ListTips`) it is one box drawn by the style sheet, named in the list's one tooltip.
 */
export function StageMark({ stage, inList = false }: { stage: Stage; inList?: boolean }) {
  const label = `Stage: ${STAGE_WORDS[stage].label}`;
  if (inList) {
    return <span role="img" aria-label={label} data-stage={stage} data-tip={label} className={`drawing ${drawingClass(`stage-${stage}`, svgText(stage))} size-3.5 shrink-0 ${TONE[stage]}`} />;
  }
  return (
    <Tooltip label={label}>
      <svg role="img" aria-label={label} data-stage={stage} width="14" height="14" viewBox="0 0 14 14" className={`shrink-0 ${TONE[stage]}`}>
        <Drawn stage={stage} />
      </svg>
    </Tooltip>
  );
}
