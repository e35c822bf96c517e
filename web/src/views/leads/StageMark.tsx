import type { Stage } from "../../ipc/generated";
import { Tooltip } from "../../components/basics";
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

function Drawing({ stage }: { stage: Stage }) {
  const eighths = FILLED[stage];
  if (stage === "new") return <circle cx="7" cy="7" r="6" fill="none" stroke="currentColor" strokeWidth="1.5" strokeDasharray="1.5 2" />;
  if (eighths !== undefined) {
    return (
      <>
        <circle cx="7" cy="7" r="6" fill="none" stroke="currentColor" strokeWidth="1.5" />
        <path d={slice(eighths)} fill="currentColor" />
      </>
    );
  }
  if (stage === "abandoned") {
    return (
      <>
        <circle cx="7" cy="7" r="6" fill="none" stroke="currentColor" strokeWidth="1.5" />
        <path d="M2.8 11.2L11.2 2.8" stroke="currentColor" strokeWidth="1.5" />
      </>
    );
  }
  return (
    <>
      <circle cx="7" cy="7" r="6.5" fill="currentColor" />
      <path
        d={stage === "converted" ? "M4 7.2l2 2 4-4.4" : "M4.7 4.7l4.6 4.6M9.3 4.7l-4.6 4.6"}
        fill="none"
        stroke="var(--c-canvas, white)"
        strokeWidth="1.6"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </>
  );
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

/** A lead's stage as a 14 px circle that fills on the way to a customer; in a long list, under `ListTips`. */
export function StageMark({ stage, inList = false }: { stage: Stage; inList?: boolean }) {
  const label = `Stage: ${STAGE_WORDS[stage].label}`;
  const mark = (
    <svg role="img" aria-label={label} data-stage={stage} data-tip={inList ? label : undefined} width="14" height="14" viewBox="0 0 14 14" className={`shrink-0 ${TONE[stage]}`}>
      <Drawing stage={stage} />
    </svg>
  );
  return inList ? mark : <Tooltip label={label}>{mark}</Tooltip>;
}
