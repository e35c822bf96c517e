// How members are drawn when they have no picture.

export function initials(name: string, tiny = false): string {
  const words = name.split(/[\s-]+/).filter((w) => w.length > 0);
  if (words.length === 0) return "?";
  const first = [...words[0]][0].toUpperCase();
  if (tiny || words.length === 1) return first;
  return first + [...words[words.length - 1]][0].toUpperCase();
}

/** One of eight tints: each character's code times its position from 1, summed, modulo 8. */
export function tintIndex(key: string): number {
  let sum = 0;
  for (let i = 0; i < key.length; i++) sum += key.charCodeAt(i) * (i + 1);
  return sum % 8;
}

/** The eight tints in the order of `--c-tint-0…7`: a member's face and their caret share one. */
export const TINTS = ["#5e6ad2", "#26a69a", "#e07b39", "#d4508b", "#8e5bd8", "#3b8fd6", "#4c9f5a", "#d2584a"] as const;

/** The colour a member writes in: the tint their face shows when keyed by their user id. */
export function tintOf(userId: string): string {
  return TINTS[tintIndex(userId)];
}
