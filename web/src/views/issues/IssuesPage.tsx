import { lazy, Suspense, useCallback, useEffect, useState } from "react";
import { Button } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import type { AnyPage } from "../../lib/navigation";
import { HeaderEnd } from "../../components/frame";
import { useWindow } from "../../components/window";
import { inTextEntry } from "../../lib/choice";
import { IssueList } from "./IssueList";
import { blankDraft, useNewIssue } from "./NewIssueDialog";
import { defaultStatus, EMPTY, pageFilter, type IssueStatus, type ListPage } from "../../domains/issues/rules";
import { IssueSectionFrame, useIssueSection } from "./section";

const IssuePage = lazy(() => import("./IssuePage"));

/** My issues, Active, Backlog and All issues: one view told which page it is. */
export default function IssuesPage({ page }: { page: AnyPage }) {
  return (
    <IssueSectionFrame>
      <IssuesView page={page as ListPage} />
    </IssueSectionFrame>
  );
}

/** "c" alone, outside a text entry, asks for a new issue. */
export function useNewIssueKey(open: () => void, enabled = true): void {
  useEffect(() => {
    if (!enabled) return;
    const key = (event: KeyboardEvent) => {
      if (event.key !== "c" || event.metaKey || event.ctrlKey || event.altKey || event.shiftKey) return;
      if (inTextEntry(event.target) || document.querySelector('[role="dialog"]')) return;
      event.preventDefault();
      open();
    };
    document.addEventListener("keydown", key);
    return () => document.removeEventListener("keydown", key);
  }, [open, enabled]);
}

function IssuesView({ page }: { page: ListPage }) {
  const { shown, takeShown } = useWindow();
  const { self } = useIssueSection();
  const [openId, setOpenId] = useState<string | null>(null);
  const { open, dialog } = useNewIssue();

  useEffect(() => {
    if (shown?.kind === "issue") setOpenId(takeShown()?.id ?? null);
  }, [shown, takeShown]);

  const newIssue = useCallback(
    (asked: IssueStatus | null = null) => open(blankDraft({ status: defaultStatus({ asked, page }), assigneeId: page === "mine" ? self : null })),
    [open, page, self],
  );
  const newFromKey = useCallback(() => newIssue(null), [newIssue]);
  useNewIssueKey(newFromKey, openId === null);

  return (
    <>
      {openId === null ? (
        <>
          <HeaderEnd>
            <Button variant="primary" icon="plus" onClick={() => newIssue(null)}>
              New issue
            </Button>
          </HeaderEnd>
          <IssueList filter={pageFilter(page)} listKey={page} empty={EMPTY[page]} onOpen={(issue) => setOpenId(issue.id)} onNew={newIssue} />
        </>
      ) : (
        <Suspense fallback={<Skeleton label="Loading the issue" className="m-3 h-40" />}>
          <IssuePage id={openId} onBack={() => setOpenId(null)} onOpen={setOpenId} />
        </Suspense>
      )}
      {dialog}
    </>
  );
}
