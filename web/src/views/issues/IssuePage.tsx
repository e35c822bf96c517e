import { useCallback, useEffect } from "react";
import { Skeleton } from "../../components/basics";
import { LoadFailure } from "../../components/feedback";
import { useLoad } from "../../ipc/hooks";
import { useTrail } from "../../shell/frame";
import { issuesApi } from "./api";
import { issueName } from "./rules";

/** One issue on its own page; Escape goes back to the list. */
export default function IssuePage({ id, onBack }: { id: string; onBack: () => void; onOpen: (id: string) => void }) {
  const [loaded] = useLoad(() => issuesApi.issue(id), ["issue", id], { topics: ["issues", "issue-labels", "projects"] });
  const back = useCallback(() => onBack(), [onBack]);
  useTrail(loaded.state === "ready" ? issueName(loaded.data) : undefined, back);
  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !document.querySelector('[role="dialog"], [role="menu"]')) back();
    };
    document.addEventListener("keydown", key);
    return () => document.removeEventListener("keydown", key);
  }, [back]);
  if (loaded.state === "loading") return <Skeleton label="Loading the issue" className="m-3 h-40" />;
  if (loaded.state === "failed") return <LoadFailure what="this issue" />;
  return <article data-quote-title={`#${loaded.data.number} ${loaded.data.title}`} />;
}
