import { useCallback, useRef, useState } from "react";
import { Skeleton } from "../../../components/status";
import { LoadFailure } from "../../../components/feedback";
import type { Publication } from "../../../ipc/generated";
import { useLoad } from "../../../ipc/hooks";
import type { Topic } from "../../../ipc/topics";
import { useTrail } from "../../../components/frame";
import { publicationsApi } from "../../../api/publications";
import { Editor } from "./Editor";
import { ReadOnly } from "./ReadOnly";
import { editable } from "./rules";
import { EMPTY_SEED, type DraftOpening } from "../../../domains/publications/seed";

export const DRAFT_TOPICS: readonly Topic[] = ["publications", "content-tags", "ideas", "refs", "channels", "settings", "assets"];

/** The draft editor; `onBack` returns to wherever it was opened from. */
export default function DraftEditor({ opening, onBack }: { opening: DraftOpening; onBack: () => void }) {
  // Each opening starts fresh: a new key is a new editor.
  return <Opened key={opening.key} opening={opening} onBack={onBack} />;
}

function Opened({ opening, onBack }: { opening: DraftOpening; onBack: () => void }) {
  const [id, setId] = useState<string | null>("id" in opening ? opening.id : null);
  const [loaded] = useLoad<Publication | null>(() => (id ? publicationsApi.publication(id) : Promise.resolve(null)), id, { topics: DRAFT_TOPICS });
  // Whether it opens in the editor is decided once, by the record first read.
  const kind = useRef<"editor" | "read-only" | null>("seed" in opening ? "editor" : null);
  if (kind.current === null && loaded.state === "ready" && loaded.data) kind.current = editable(loaded.data.status) ? "editor" : "read-only";
  const saved = useCallback((record: Publication) => setId(record.id), []);

  if (kind.current === null) return <Opening failed={loaded.state === "failed"} onBack={onBack} />;
  const fetched = loaded.state === "ready" ? loaded.data : null;
  if (kind.current === "read-only" && fetched) return <ReadOnly publication={fetched} onBack={onBack} />;
  return (
    <Editor
      openingKey={opening.key}
      seed={"seed" in opening ? opening.seed : EMPTY_SEED}
      fetched={fetched}
      onSaved={saved}
      onBack={onBack}
    />
  );
}

function Opening({ failed, onBack }: { failed: boolean; onBack: () => void }) {
  useTrail("Draft", onBack);
  return failed ? <LoadFailure what="this draft" /> : <Skeleton label="Loading the draft" className="m-6 h-40" />;
}
