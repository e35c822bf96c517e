import type { AnyPage } from "../../shell/navigation";

/** My issues, Active, Backlog and All issues: one view told which page it is. */
export default function IssuesPage({ page }: { page: AnyPage }) {
  return <div data-view={page} />;
}
