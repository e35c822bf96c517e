import type { DraftOpening } from "./seed";

/** The draft editor; `onBack` returns to wherever it was opened from. */
export default function DraftEditor({ opening }: { opening: DraftOpening; onBack: () => void }) {
  return <div data-view="draft" data-opening={opening.key} />;
}
