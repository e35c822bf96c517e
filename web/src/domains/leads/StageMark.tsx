import type { Stage } from "../../ipc/generated";
import { Tooltip } from "../../components/tooltips";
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

/**
 * A stage's drawing on a 14-unit grid, as an svg for a mask: a ring, dashed for a new lead, with its
 * slice or stroke, or a disc with its mark cut out.
 */
function svgText(stage: Stage): string {
  const eighths = FILLED[stage];
  const open = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 14 14">`;
  if (stage === "converted" || stage === "cold") {
    const mark = stage === "converted" ? "M4 7.2l2 2 4-4.4" : "M4.7 4.7l4.6 4.6M9.3 4.7l-4.6 4.6";
    return `${open}<mask id="m"><circle cx="7" cy="7" r="6.5" fill="white"/><path d="${mark}" fill="none" stroke="black" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"/></mask><rect width="14" height="14" mask="url(#m)"/></svg>`;
  }
  const ring = `<circle cx="7" cy="7" r="6" fill="none" stroke="black" stroke-width="1.5"${stage === "new" ? ` stroke-dasharray="1.5 2"` : ""}/>`;
  const inner = eighths !== undefined ? `<path d="${slice(eighths)}"/>` : stage === "abandoned" ? `<path d="M2.8 11.2L11.2 2.8" stroke="black" stroke-width="1.5"/>` : "";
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
 * A lead's stage as a 14 px circle that fills on the way to a customer, one box drawn by the style
 * sheet. In a long list (under `ListTips`) it is named in the list's one tooltip.
 */
export function StageMark({ stage, inList = false }: { stage: Stage; inList?: boolean }) {
  const label = `Stage: ${STAGE_WORDS[stage].label}`;
  const mark = (
    <span role="img" aria-label={label} data-stage={stage} data-tip={inList ? label : undefined} className={`drawing ${drawingClass(`stage-${stage}`, () => svgText(stage))} inline-block size-3.5 shrink-0 ${TONE[stage]}`} />
  );
  return inList ? mark : <Tooltip label={label}>{mark}</Tooltip>;
}
