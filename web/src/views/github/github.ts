import type { NewLayer } from "../../ipc/generated";

// The GitHub page's rules without a screen.

export const MAX_LAYERS = 12;
export const LAYER_DESCRIPTION_MAX = 300;
export const DESCRIPTION_MAX = 300;
export const CONTEXT_MAX = 4000;
export const CODE_SIZES = Array.from({ length: 15 }, (_, i) => 10 + i);

/** Owner and name read from what was typed: owner/name or the repository's web address. */
export function repositoryOf(typed: string): { owner: string; name: string } {
  const parts = typed.trim().split("/").filter((part) => part.length > 0);
  return { owner: parts[parts.length - 2] ?? "", name: parts[parts.length - 1] ?? "" };
}

export const fullName = (r: { owner: string; name: string }) => `${r.owner}/${r.name}`;

/** Why a new layer cannot be added yet, in the page's words, or null when nothing stands in the way. */
export function layerLimit(count: number, description: string): string | null {
  if (count >= MAX_LAYERS) return `A repository has at most ${MAX_LAYERS} layers.`;
  if (description.trim().length > LAYER_DESCRIPTION_MAX) return `A description is at most ${LAYER_DESCRIPTION_MAX} characters.`;
  return null;
}

/** The list moved as a drag or a key press asks: the layer at `from` put at `to`. */
export function moved<T>(list: readonly T[], from: number, to: number): T[] {
  const next = [...list];
  const [item] = next.splice(from, 1);
  if (item !== undefined) next.splice(to, 0, item);
  return next;
}

/** The whole list as it is sent: each layer with its id, a new one with none. */
export function sentLayers(layers: readonly NewLayer[]): NewLayer[] {
  return layers.map(({ id, name, description }) => ({ id, name, description }));
}
