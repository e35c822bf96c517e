import { useState } from "react";
import { cx } from "./cx";
import { initials, tintIndex } from "../lib/people";

// A class rather than a style of its own: faces of one tint then share their computed style, which
// keeps a long list's new rows cheap to style.
const TINTED = ["bg-tint-0", "bg-tint-1", "bg-tint-2", "bg-tint-3", "bg-tint-4", "bg-tint-5", "bg-tint-6", "bg-tint-7"] as const;

const SIZES = { lg: "size-12 text-body-lg", md: "size-9 text-ui", sm: "size-6 text-body-sm", xs: "size-4 text-[9px]" } as const;

export function Avatar({ name, picture, tintKey, size = "md", square = false, label }: { name: string; picture?: string | null; tintKey?: string; size?: keyof typeof SIZES; square?: boolean; label?: string }) {
  const [broken, setBroken] = useState<string | null>(null);
  const shape = square ? "rounded-md" : "rounded-full";
  if (picture && broken !== picture) {
    return <img src={picture} alt={label ?? name} referrerPolicy="no-referrer" onError={() => setBroken(picture)} className={cx(SIZES[size], shape, "shrink-0 object-cover")} />;
  }
  const tint = tintIndex(tintKey ?? label ?? name);
  return (
    // The face is named by the whole name; its letters are drawn, not text, so that a button holding
    // the face is named by what it stands for rather than by two letters.
    <span
      role="img"
      aria-label={label ?? name}
      data-initials={initials(name, size === "xs")}
      className={cx(SIZES[size], shape, TINTED[tint], "inline-flex shrink-0 items-center justify-center font-medium text-white before:content-[attr(data-initials)]")}
    />
  );
}

export function NameChips({ names }: { names: string[] }) {
  if (names.length === 0) return null;
  const shown = names.slice(0, 2);
  const others = names.length - shown.length;
  return (
    <span className="inline-flex items-center gap-1">
      {shown.map((name) => (
        <span key={name} className="inline-flex items-center gap-1 rounded-full bg-hairline-soft px-2 text-body-sm text-body">
          <span className="size-1.5 rounded-full bg-accent" />
          <bdi>{name}</bdi>
        </span>
      ))}
      {others > 0 && <span className="text-body-sm text-mute">+{others}</span>}
    </span>
  );
}
