import { call } from "../ipc/call";
import {
  AddIssueAnswer,
  AddIssueLabelAnswer,
  CommentOnIssueAnswer,
  EditIssueCommentAnswer,
  IssueAnswer,
  type IssueChange,
  IssueCommentsAnswer,
  type IssueFilter,
  IssueLabelsAnswer,
  IssuesAnswer,
  type NewIssue,
  RemoveIssueAnswer,
  RemoveIssueCommentAnswer,
  RemoveIssueLabelAnswer,
  RenameIssueLabelAnswer,
  UpdateIssueAnswer,
} from "../ipc/generated";

/** The parts of an issue one change names. */
export type IssueEdit = Partial<IssueChange> & { description?: string | null };

// The org's issues 50 a page, one issue by its key (its id, or its number in decimal), its threads of
// comments 50 a page, and the org's issue labels. Writes to issues announce `issues` and `ideas`,
// comments `issues`, labels `issue-labels` (a removed label `issues` too); a removal answers false
// when the server had nothing to remove.
export const issuesApi = {
  issues: (filter: IssueFilter, from: string | null = null) => call(IssuesAnswer, "issues", { filter, from }),
  issue: (key: string) => call(IssueAnswer, "issue", { key }),
  addIssue: (issue: NewIssue) => call(AddIssueAnswer, "add_issue", { issue }),
  // Only the changed keys travel: a key left out stays as it is, a null clears it. The back end also
  // takes `description`, which the generated change leaves out.
  updateIssue: (key: string, change: IssueEdit) => call(UpdateIssueAnswer, "update_issue", { key, change: change as IssueChange }),
  removeIssue: (key: string) => call(RemoveIssueAnswer, "remove_issue", { key }),
  issueComments: (key: string, from: string | null = null) =>
    call(IssueCommentsAnswer, "issue_comments", { key, from }),
  commentOnIssue: (key: string, body: string, replyTo: string | null = null) =>
    call(CommentOnIssueAnswer, "comment_on_issue", { key, body, replyTo }),
  editIssueComment: (id: string, body: string) => call(EditIssueCommentAnswer, "edit_issue_comment", { id, body }),
  removeIssueComment: (id: string) => call(RemoveIssueCommentAnswer, "remove_issue_comment", { id }),
  issueLabels: () => call(IssueLabelsAnswer, "issue_labels"),
  addIssueLabel: (name: string) => call(AddIssueLabelAnswer, "add_issue_label", { name }),
  renameIssueLabel: (id: string, name: string) => call(RenameIssueLabelAnswer, "rename_issue_label", { id, name }),
  removeIssueLabel: (id: string) => call(RemoveIssueLabelAnswer, "remove_issue_label", { id }),
};
