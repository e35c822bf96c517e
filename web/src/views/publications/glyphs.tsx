// The few marks the publication lists need beyond the shared icon set, drawn the same way.
const PATHS = {
  idea: "M6 12.5h4M6.5 14.5h3M8 1.5a4.5 4.5 0 0 0-2.5 8.2V11h5V9.7A4.5 4.5 0 0 0 8 1.5z",
  clip: "M13 7.5l-5.3 5.3a3 3 0 0 1-4.2-4.2l5.6-5.6a2 2 0 0 1 2.8 2.8L6.3 11.4a1 1 0 0 1-1.4-1.4l5-5",
  eye: "M1.5 8s2.4-4.5 6.5-4.5S14.5 8 14.5 8 12.1 12.5 8 12.5 1.5 8 1.5 8zM8 10a2 2 0 1 0 0-4 2 2 0 0 0 0 4z",
  heart: "M8 13.5S2 10 2 6a3 3 0 0 1 6-1 3 3 0 0 1 6 1c0 4-6 7.5-6 7.5z",
  comment: "M2.5 3h11v7.5H7l-3 2.5v-2.5H2.5z",
  linkedin: "M2.5 2.5h11v11h-11zM5 7v4M5 5v.01M7.5 11V7M7.5 8.5a1.5 1.5 0 0 1 3 0V11",
} as const;

export function Glyph({ name, size = 14 }: { name: keyof typeof PATHS; size?: number }) {
  return (
    <svg aria-hidden="true" width={size} height={size} viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth={1.5} strokeLinecap="round" strokeLinejoin="round">
      <path d={PATHS[name]} />
    </svg>
  );
}
