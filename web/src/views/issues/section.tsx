import { createContext, useContext, useMemo, type ReactNode } from "react";
import { LoadFailure } from "../../components/feedback";
import { Skeleton } from "../../components/status";
import type { IssueLabel, Member } from "../../ipc/generated";
import { useLoad } from "../../ipc/hooks";
import { useWindow } from "../../components/window";
import { membersApi } from "../../api/members";
import { issuesApi } from "../../api/issues";

/** What every issue view reads once for the section: who is in the org, the labels, and who is signed in. */
export type IssueSection = { members: Member[]; labels: IssueLabel[]; self: string | null; reloadLabels: () => Promise<void> };

const SectionContext = createContext<IssueSection | null>(null);

export function useIssueSection(): IssueSection {
  const values = useContext(SectionContext);
  if (!values) throw new Error("useIssueSection outside the Work section");
  return values;
}

export function memberName(members: readonly Member[], id: string | null): string | null {
  if (id === null) return null;
  return members.find((m) => m.userId === id)?.name ?? null;
}

/** Loads the members and labels, then shows the Work view with them. */
export function IssueSectionFrame({ children }: { children: ReactNode }) {
  const { account } = useWindow();
  const org = account.state === "signed-in" ? account.org : null;
  const self = account.state === "signed-in" ? account.user.id : null;
  const [loaded, reload] = useLoad(
    async () => {
      const [members, labels] = await Promise.all([org ? membersApi.orgMembers(org) : Promise.resolve([]), issuesApi.issueLabels()]);
      return { members, labels };
    },
    ["issue-section", org],
    { topics: ["members", "issue-labels"] },
  );
  const values = useMemo(() => (loaded.state === "ready" ? { ...loaded.data, self, reloadLabels: reload } : null), [loaded, self, reload]);
  if (loaded.state === "loading") return <Skeleton label="Loading the issues" className="m-3 h-40" />;
  if (loaded.state === "failed") return <LoadFailure what="the org's members and labels" />;
  return <SectionContext.Provider value={values}>{children}</SectionContext.Provider>;
}
