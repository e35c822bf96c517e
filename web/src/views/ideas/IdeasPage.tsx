import { lazy, Suspense, useCallback, useEffect, useState } from "react";
import { Skeleton } from "../../components/status";
import { useWindow } from "../../components/window";
import { newOpening, type DraftOpening, type DraftSeed } from "../../domains/publications/seed";
import { Board, type BoardFilter } from "./Board";
import { IdeaPage } from "./IdeaPage";

const DraftEditor = lazy(() => import("../publications/editor/DraftEditor"));

/** Content › Ideas: the board, one idea's page, or the draft made from it. */
export default function IdeasPage() {
  const { shown, takeShown } = useWindow();
  const [filter, setFilter] = useState<BoardFilter>({ search: "", tag: null });
  const [open, setOpen] = useState<string | null>(null);
  const [draft, setDraft] = useState<DraftOpening | null>(null);
  useEffect(() => {
    if (shown?.kind !== "idea") return;
    const item = takeShown();
    if (!item) return;
    setDraft(null);
    setOpen(item.id);
  }, [shown, takeShown]);

  const back = useCallback(() => setOpen(null), []);
  const toDraft = useCallback((seed: DraftSeed) => setDraft(newOpening({ seed })), []);
  if (draft) {
    return (
      <Suspense fallback={<Skeleton label="Loading the draft" className="m-3 h-40" />}>
        <DraftEditor opening={draft} onBack={() => setDraft(null)} />
      </Suspense>
    );
  }
  if (open) return <IdeaPage id={open} back={back} draft={toDraft} />;
  return <Board filter={filter} setFilter={setFilter} onOpen={setOpen} />;
}
