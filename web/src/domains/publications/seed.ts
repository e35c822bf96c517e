// What a new draft starts from: an idea's or a ref's "Draft a post", or the drafts list's "New draft".
export type DraftSeed = {
  content: string;
  ideaId: string | null;
  refIds: string[];
  tagIds: string[];
  /** Library files attached at the first save. */
  assetIds: string[];
};

export const EMPTY_SEED: DraftSeed = { content: "", ideaId: null, refIds: [], tagIds: [], assetIds: [] };

/** A draft opened by id, or a new one from a seed; each opening has its own key so that it starts fresh. */
export type DraftOpening = { key: string; id: string } | { key: string; seed: DraftSeed };

let openings = 0;
export function newOpening(from: { id: string } | { seed: DraftSeed }): DraftOpening {
  openings += 1;
  return { key: `opening-${openings}`, ...from };
}
