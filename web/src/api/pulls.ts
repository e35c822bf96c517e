import { call } from "../ipc/call";
import {
  DiffAnswer,
  DiffFilesAnswer,
  DiffViewsAnswer,
  IssuePullsAnswer,
  LinkPullAnswer,
  MarkDiffViewsAnswer,
  PullDiffsAnswer,
  type PullFilter,
  PullFilesAnswer,
  type PullNamed,
  SearchPullsAnswer,
  StartDiffAnswer,
  UnlinkPullAnswer,
} from "../ipc/generated";

// The org's pull requests, 20 a page by GitHub's cursor, their links to issues (announcing
// `issues`), their diffs (starting one announces `diffs`), changed files and viewed marks.
export const pullsApi = {
  searchPulls: (filter: PullFilter, cursor: string | null = null) => call(SearchPullsAnswer, "search_pulls", { filter, cursor }),
  issuePulls: (key: string) => call(IssuePullsAnswer, "issue_pulls", { key }),
  linkPull: (key: string, pull: PullNamed) => call(LinkPullAnswer, "link_pull", { key, pull }),
  unlinkPull: (key: string, repositoryId: string, number: number) =>
    call(UnlinkPullAnswer, "unlink_pull", { key, repositoryId, number }),
  startDiff: (repositoryId: string, number: number) => call(StartDiffAnswer, "start_diff", { repositoryId, number }),
  pullDiffs: (repositoryId: string, number: number) => call(PullDiffsAnswer, "pull_diffs", { repositoryId, number }),
  diff: (id: string) => call(DiffAnswer, "diff", { id }),
  diffFiles: (id: string) => call(DiffFilesAnswer, "diff_files", { id }),
  pullFiles: (repositoryId: string, number: number) => call(PullFilesAnswer, "pull_files", { repositoryId, number }),
  diffViews: (id: string) => call(DiffViewsAnswer, "diff_views", { id }),
  markDiffViews: (id: string, paths: string[], viewed: boolean) =>
    call(MarkDiffViewsAnswer, "mark_diff_views", { id, paths, viewed }),
};
