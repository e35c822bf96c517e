/*
 * Builds the table of pull-request tools the assistant can call, each entry tying a name and a
 * description to a handler. Most handlers are `call<...>` instances naming a method of
 * `state::Pulls` or `state::Diffs` and the argument fields to pass it, so the work happens in
 * those services. Three handlers are coroutines written out here, because they cut a list of paths
 * first or wrap a plain value in an object. The argument structs come from the header, and their
 * JSON definitions are placed here, ahead of the router that uses them.
 */
#include "mcp/pulls.hpp"

#include <algorithm>
#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "state/diffs.hpp"
#include "state/pulls.hpp"

namespace quorvel::mcp {

namespace pulls {
// Each struct marked `QV_JSON` in the header has its `QV_JSON_DEFINE` here, eleven on both sides.
// A new argument or answer type needs both lines, and a type removed from one list must leave the
// other.
QV_JSON_DEFINE(SearchArgs)
QV_JSON_DEFINE(IssueArgs)
QV_JSON_DEFINE(LinkArgs)
QV_JSON_DEFINE(UnlinkArgs)
QV_JSON_DEFINE(PullArgs)
QV_JSON_DEFINE(DiffArgs)
QV_JSON_DEFINE(MarkArgs)
QV_JSON_DEFINE(DiffFilesArgs)
QV_JSON_DEFINE(PullFilesArgs)
QV_JSON_DEFINE(FileArgs)
QV_JSON_DEFINE(Building)

}  // namespace pulls

namespace {

using namespace pulls;
namespace diffs = quorvel::core::diffs;
namespace records = quorvel::core::pulls;

// Tens of thousands of files: the patches not asked for are dropped as each file is read.
Task<diffs::Snapshot> read_diff_files(Server& server, DiffFilesArgs args) {
  // `resize` could also lengthen the list with empty strings; taking the smaller of the two sizes
  // means it can only shorten it. 25 paths become the first 20, 3 stay 3, and none stay none. The
  // surplus is dropped without an error, and repeats count toward the 20, so 19 copies of one path
  // leave room for a single other.
  args.paths.resize(std::min(args.paths.size(), max_patches));
  // `args` is the coroutine's own copy, so the strings live in its frame until the service is
  // called, whatever the caller does meanwhile. They are moved because nothing reads `args`
  // afterwards; the cut above has to come first for the same reason.
  co_return co_await server.state()->service<state::Diffs>().diff_files_patched(std::move(args.diff),
                                                                                std::move(args.paths));
}

// Takes no argument struct, unlike the two handlers around it, so whatever arguments the assistant
// sends are passed over and never refused: `{"diff": 5}` gets the same answer as `{}`.
Task<Building> read_diff_progress(Server& server) {
  // Wrapping the optional in `Building` keeps the answer an object when there is nothing to
  // report: `{"progress":null}` and not a bare `null`. The value is read without awaiting
  // anything, and it is still answered when nobody is signed in.
  co_return Building{server.state()->service<state::Diffs>().diff_progress()};
}

// The sibling of `read_diff_files` for a pull request that may have no diff yet: it is named by
// repository and number, and the answer carries the commits that were read along with the files.
Task<diffs::PullFiles> list_pull_request_files(Server& server, PullFilesArgs args) {
  // The same cut as for a diff's files, so both listings honour the same first 20 paths. Keep the
  // two in step: one description of `paths` serves both tools.
  args.paths.resize(std::min(args.paths.size(), max_patches));
  // The repository id and the paths are moved out and the number is copied; `args` must not be
  // read past this point.
  co_return co_await server.state()->service<state::Diffs>().pull_files_patched(std::move(args.repository_id),
                                                                                args.number, std::move(args.paths));
}

}  // namespace

// Makes a new router at each call, so a caller that wants one to last has to keep it. The names,
// descriptions and schemas are pinned by a golden listing: rewording a description here changes
// what that test expects.
Router pulls_tool_router() {
  // In a `call<...>` the fields after the method are its arguments in order, so they must follow
  // the method's parameters and not merely the struct. Unlinking passes two strings (issue,
  // repository) and reading a file passes three (repository, path, commit); since those share a
  // type, a swap could still compile and ask for the wrong thing. `or_else` puts `search_default`
  // in place of a limit that is absent or null. `as<Removed>` turns the outcome of unlinking into
  // `{"removed": true}` or `{"removed": false}`.
  return Router{
      tool("search_pull_requests",
           "A page of the pull requests of the org's GitHub repositories (those list_repositories gives), latest "
           "updated first, as GitHub has them now: each with its repository (`repositoryId`, `owner`, `name`), "
           "`number`, `title`, `state` (open, draft, merged, closed), `url`, `author`, its branches (`headRef` into "
           "`baseRef`), `headSha`, its size (`additions`, `deletions`, `changedFiles`), and when it was made and "
           "last updated. Keep to the PRs holding the words of `search` (GitHub's search), or to one repository "
           "(`repositoryId`), both inside `filter`. Page with `cursor` set to the previous page's `next` (null after "
           "the last page). Use it to find the PR to link to an issue.",
           call<&state::Pulls::search_pulls, &SearchArgs::filter, &SearchArgs::cursor,
                or_else<&SearchArgs::limit, search_default>>),
      tool("list_issue_pull_requests",
           "The pull requests carrying out an issue (by its id or its number: \"42\" for #42), in the order they "
           "were linked: each with its repository (`repositoryId`, `owner`, `name`), `number`, who linked it and "
           "when, and `pull`, the PR as GitHub has it now (as search_pull_requests gives it), or null when GitHub "
           "can't see it. When GitHub couldn't be asked at all (no token, a refusal), `problem` says why and every "
           "`pull` is null.",
           call<&state::Pulls::issue_pulls, &IssueArgs::issue>),
      tool("link_pull_request",
           "Links an issue (by its id or its number) to a pull request that carries it out, on one of the org's "
           "repositories: the PR by its `url` (\"veskand/quorvel#118\", or its page on GitHub) or by the "
           "`repositoryId` and `number` search_pull_requests gave it. GitHub must have the PR; an issue links to at "
           "most 20. Returns the link, with the PR.",
           call<&state::Pulls::link_pull, &LinkArgs::issue, &LinkArgs::pull>),
      tool("unlink_pull_request",
           "Unlinks a pull request from an issue (by its id or its number), named by its `repositoryId` and `number` "
           "as list_issue_pull_requests gives them; the PR itself is untouched on GitHub. Only when the user asks.",
           call<&state::Pulls::unlink_pull, &UnlinkArgs::issue, &UnlinkArgs::repository_id, &UnlinkArgs::number>,
           as<Removed>),
      tool("start_pull_request_diff",
           "Starts building a pull request's changed files in the order to read them (a diff), by its "
           "`repositoryId` and `number`: at its head commit now, its files placed in the repository's layers "
           "(list_repository_layers), one of the user's desktops then has Claude order them and say why each "
           "changed. A diff already under way on the PR is superseded, its build stopped: only when the user asks, "
           "and after they confirm starting over. Returns the diff, waiting.",
           call<&state::Diffs::start_diff, &PullArgs::repository_id, &PullArgs::number>),
      tool("list_pull_request_diffs",
           "A pull request's latest diffs (by its `repositoryId` and `number`), newest first: each its `id`, the "
           "commits it read (`headSha` into `baseSha`), its `status` (waiting, building, built, failed, superseded), "
           "who started it (`startedBy`), the device building it (`leasedOn`) and until when (`leaseUntil`), the "
           "repository's `layers` it copied, and once built its `groups`: each layer's files (by its id; null for "
           "Other, last) in the order to read them, each with why it changed. Tests are left out of the groups. A "
           "diff whose `headSha` isn't the PR's now is outdated.",
           call<&state::Diffs::pull_diffs, &PullArgs::repository_id, &PullArgs::number>),
      tool("read_diff",
           "One diff, by its id, as list_pull_request_diffs gives each: where it stands, who builds it, its layers "
           "and, once built, its groups of files with why each changed.",
           call<&state::Diffs::diff, &DiffArgs::diff>),
      tool("read_diff_files",
           "A diff's changed files, as GitHub listed them when it started: each its `path`, `status` (added, "
           "modified, removed, renamed), `additions`, `deletions` and `previous` path when renamed; `truncated` when "
           "GitHub listed only the first 3,000. Each file's `patch` (its unified diff) only for the `paths` asked "
           "for, at most 20 at a time: list the files first, then read the patches needed. Not for a superseded "
           "diff.",
           &read_diff_files),
      tool("list_viewed_diff_files",
           "The files of a diff (by its id) the user marked viewed, as they check them on the pull request's page: "
           "`paths`, in the diff's order. A file stays viewed across starting over until its change changes (a "
           "push), then reads unviewed again. Each member's own.",
           call<&state::Diffs::diff_views, &DiffArgs::diff>),
      tool("mark_diff_files_viewed",
           "Marks files of a diff (by its id and their `paths`) viewed for the user, or unmarks them (`viewed` "
           "false), as they check them on the pull request's page; a folder is every file in it. Only when the user "
           "asks. Returns what reads viewed after.",
           call<&state::Diffs::mark_diff_views, &MarkArgs::diff, &MarkArgs::paths, &MarkArgs::viewed>),
      tool("read_repository_file",
           "A file of one of the org's repositories (by its `repositoryId` and `path`) whole, at a `commit` (its "
           "SHA): a PR's `baseSha` for before its change, its `headSha` for after. `text`, null where the commit has "
           "no such file (an added file's base, a removed file's head). For when a patch isn't enough to say why a "
           "file changed. Refused for a file over 1 MB or not text.",
           call<&state::Diffs::repository_content, &FileArgs::repository_id, &FileArgs::path, &FileArgs::commit>),
      tool("read_diff_progress",
           "How far the diff this desktop is preparing for review is, as Claude works on it: its `diff` id, the "
           "`step` under way (\"Ordering the files\", \"Placing files 2 of 3\", \"Ordering Schema\") and how many of "
           "its `patches` Claude has `read`. `progress` is null while this desktop prepares none; another desktop's "
           "is known only by who builds it (list_pull_request_diffs).",
           &read_diff_progress),
      tool("list_pull_request_files",
           "A pull request's changed files (by its `repositoryId` and `number`) as GitHub lists them now, in "
           "GitHub's order, before any diff orders them: the commits read (`headSha` into `baseSha`), then each "
           "file's `path`, `status`, `additions`, `deletions` and `previous` path when renamed; `truncated` past "
           "3,000. Each file's `patch` only for the `paths` asked for, at most 20 at a time.",
           &list_pull_request_files),
  };
}

}  // namespace quorvel::mcp
