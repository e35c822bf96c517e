// A pull request linked to issue #7, its built order and the issue page it opens from, as the back
// end answers them, for the review's browser tests and its benchmark.
import type { Diff, Issue, Linked } from "../src/ipc/generated";
import type { FakeBackend } from "./fake-backend";
import { issue, NOW } from "./issues.fixtures";

export const HEAD = "h2h2h2h2";
export const BASE = "b1b1b1b1";

export function linkedPull(title: string, counts: { additions: number; deletions: number; changedFiles: number }): Linked {
  return {
    repositoryId: "r-site",
    owner: "northwind",
    name: "site",
    number: 118,
    linkedBy: "u-ada",
    linkedAt: NOW,
    pull: {
      repositoryId: "r-site", owner: "northwind", name: "site", number: 118, title, state: "open", url: "https://github.com/northwind/site/pull/118",
      author: { login: "grace", avatarUrl: "" }, headRef: "footer", baseRef: "main", headSha: HEAD, ...counts, createdAt: NOW, updatedAt: NOW,
    },
  };
}

/** A diff of northwind/site#118 built at HEAD over BASE; the rest is the test's. */
export function builtDiff(part: Pick<Diff, "layers" | "groups" | "files"> & Partial<Diff>): Diff {
  return {
    id: "d1",
    repositoryId: "r-site",
    number: 118,
    headSha: HEAD,
    baseSha: BASE,
    status: "built",
    startedBy: "u-ann",
    leasedOn: null,
    heardAt: null,
    leaseUntil: null,
    attempts: 1,
    truncated: false,
    error: null,
    supersededBy: null,
    createdAt: NOW - 3_600_000,
    updatedAt: NOW - 3_600_000,
    ...part,
  };
}

/** Issue #7's page with the one linked pull request; the review's own commands are the caller's. */
export function serveIssueWithPull(backend: FakeBackend, linked: Linked): Issue {
  const shown = issue(7, "Ship the footer");
  backend
    .on("issue_labels", [])
    .on("projects", { projects: [], next: null })
    .on("issues", { issues: [shown], next: null })
    .on("issue", shown)
    .on("presences", [])
    .on("issue_comments", { comments: [], next: null })
    .on("ideas", { ideas: [], next: null })
    .on("issue_pulls", { pulls: [linked], problem: null });
  return shown;
}
