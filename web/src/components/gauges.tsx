import { visitShares } from "../lib/moments";
import type { VisitsLevel as Level } from "../ipc/generated";

const LEVEL_COLOUR: Record<Level, string> = { calm: "var(--c-accent)", near: "var(--c-modified)", over: "var(--c-danger)" };
const RADIUS = 6;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

/** A 14 px ring: the application's views, then a lighter arc for the member's own. */
export function VisitsRing({ app, own, limit, level }: { app: number; own: number; limit: number | null; level: Level }) {
  const shares = visitShares(app, own, limit);
  const arc = (share: number, from: number, opacity: number) =>
    share > 0 ? (
      <circle
        cx="7"
        cy="7"
        r={RADIUS}
        fill="none"
        stroke={LEVEL_COLOUR[level]}
        strokeOpacity={opacity}
        strokeWidth="2"
        strokeDasharray={`${(share / 100) * CIRCUMFERENCE} ${CIRCUMFERENCE}`}
        strokeDashoffset={-(from / 100) * CIRCUMFERENCE}
        transform="rotate(-90 7 7)"
        data-share={share}
      />
    ) : null;
  return (
    <svg width="14" height="14" viewBox="0 0 14 14" aria-hidden="true">
      <circle cx="7" cy="7" r={RADIUS} fill="none" stroke="var(--c-hairline)" strokeWidth="2" />
      {arc(shares.app, 0, 1)}
      {arc(shares.own, shares.app, 0.45)}
    </svg>
  );
}
