// The video player's rules: the time format, the speed, volume and seek steps, and the key table.

export const SPEEDS = [0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2] as const;
export const SEEK_STEP = 5;
export const VOLUME_STEP = 0.1;

/** Whole minutes, a colon and the seconds, each at least two digits: an hour and five seconds is "60:05". */
export function playTime(seconds: number): string {
  const whole = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(Math.floor(whole / 60))}:${two(whole % 60)}`;
}

export function speedLabel(speed: number): string {
  return `${speed}×`;
}

/** The next slower or faster speed; the ends stay where they are. */
export function stepSpeed(speed: number, direction: -1 | 1): number {
  const at = SPEEDS.findIndex((s) => s === speed);
  if (at < 0) {
    // A speed off the list (set elsewhere) steps to the nearest listed one in that direction.
    const next = direction > 0 ? SPEEDS.find((s) => s > speed) : [...SPEEDS].reverse().find((s) => s < speed);
    return next ?? speed;
  }
  return SPEEDS[Math.min(SPEEDS.length - 1, Math.max(0, at + direction))];
}

/** The volume a tenth up or down, rounded to tenths and held within 0 and 1. */
export function stepVolume(volume: number, direction: -1 | 1): number {
  const next = Math.round((volume + direction * VOLUME_STEP) * 10) / 10;
  return Math.min(1, Math.max(0, next));
}

/** Five seconds back or on, stopping at 0 and at the length. */
export function stepSeek(time: number, length: number, direction: -1 | 1): number {
  const end = Number.isFinite(length) && length > 0 ? length : 0;
  return Math.min(end, Math.max(0, time + direction * SEEK_STEP));
}

type Ranges = { length: number; start(index: number): number; end(index: number): number };

/** The end of the buffered range that holds the current time, or the current time when none does. */
export function bufferedEnd(ranges: Ranges, time: number): number {
  for (let i = 0; i < ranges.length; i += 1) {
    if (ranges.start(i) <= time && time <= ranges.end(i)) return ranges.end(i);
  }
  return time;
}

export type PlayerAction = "toggle" | "mute" | "back" | "forward" | "slower" | "faster" | "louder" | "quieter" | "picture" | "full";

type KeyLike = { key: string; metaKey: boolean; ctrlKey: boolean; altKey: boolean };

/**
 * What a key pressed in the player does, or null when the player leaves it alone: keys with Command,
 * Control or Alt, keys inside the speed choice, and Space or Enter on a focused button (which press it).
 */
export function playerAction(event: KeyLike, place: { onButton: boolean; inSpeedChoice: boolean }): PlayerAction | null {
  if (event.metaKey || event.ctrlKey || event.altKey || place.inSpeedChoice) return null;
  if (place.onButton && (event.key === " " || event.key === "Enter")) return null;
  switch (event.key) {
    case " ":
    case "k":
    case "K":
      return "toggle";
    case "m":
    case "M":
      return "mute";
    case "ArrowLeft":
      return "back";
    case "ArrowRight":
      return "forward";
    case "ArrowUp":
      return "louder";
    case "ArrowDown":
      return "quieter";
    case "<":
      return "slower";
    case ">":
      return "faster";
    case "p":
    case "P":
      return "picture";
    case "f":
    case "F":
      return "full";
    default:
      return null;
  }
}
