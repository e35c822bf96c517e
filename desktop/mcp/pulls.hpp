/*
 * Gives each tool's arguments a struct whose `describe()` ties every member to its JSON key and
 * the sentence the assistant reads about it. A field is required unless it ends in `or_default()`,
 * and `closed()` makes an unknown key an error instead of being ignored. A call's JSON is read
 * into the struct first, and only then does the handler run, so a bad argument stops the call
 * before any request is sent. `Building` goes the other way: it is an answer, written and not
 * read.
 */
#pragma once
// The pull-request tools: how the assistant finds the org's pull requests, links them to issues,
// starts and reads diffs (a pull request's changed files in the order to read them), reads their
// files and marks them viewed for the user, each through the same use-case as the page's commands.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/diffs.hpp"
#include "core/json/record.hpp"
#include "core/pulls.hpp"
#include "workers/differ.hpp"

namespace quorvel::mcp {

// Declaring the class is enough to declare a function returning it; whoever calls
// `pulls_tool_router` has to include `mcp/router.hpp` for the full type.
class Router;

namespace pulls {

namespace json = quorvel::core::json;

// A search's page size when the assistant names none.
inline constexpr std::uint32_t search_default = 20;
// How many of the asked paths have their patches kept.
inline constexpr std::size_t max_patches = 20;

// Shared by the three structs that name an issue, so the assistant reads the same rule in each of
// them.
inline constexpr std::string_view issue_key = R"(The issue's id (from list_issues) or its number: "42" for #42.)";
// For ids that come from a search. `UnlinkArgs` words its own, since its id comes from an issue's
// links.
inline constexpr std::string_view searched_repository =
    "The repository the PR is on, its id as search_pull_requests gives it.";
inline constexpr std::string_view pull_number = "The PR's number: 118 for veskand/quorvel#118.";
inline constexpr std::string_view diff_id = "The diff's id, as list_pull_request_diffs gives it.";
// The 20 in this sentence is plain text and does not follow `max_patches`; change the two
// together.
inline constexpr std::string_view patch_paths =
    "The files whose patches to read, by path, at most 20; none to list every file without one.";

struct SearchArgs {
  // May be left out, but not null: the type is not optional, so `"filter": null` is refused while
  // `"cursor": null` and `"limit": null` read as absent.
  core::pulls::PullFilter filter;
  // An empty string is not the same as none: it is still sent, as `cursor=`.
  std::optional<std::string> cursor;
  // Stays empty when not given, so that the router can put the default in. The range is not
  // checked here: 0 is later sent as 1 and 51 as 50, while -1 and 20.0 are refused as not being a
  // u32.
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    // The order of the fields is also the order in which a refusal lists them: "expected one of
    // `filter`, `cursor`, `limit`".
    return json::record<SearchArgs>(
               "",
               json::field<&SearchArgs::filter>("filter", "Which PRs; every PR of every listed repository when left out.")
                   .or_default(),
               json::field<&SearchArgs::cursor>("cursor", "The previous page's `next`, for the page after it.")
                   .or_default(),
               json::field<&SearchArgs::limit>("limit", "How many PRs, 1 to 50; 20 when not given.").or_default())
        .closed();
  }
};
QV_JSON(SearchArgs);

struct IssueArgs {
  // Kept as written, with or without the `#`; telling an id from a number is left to the server.
  std::string issue;
  static constexpr auto describe() {
    return json::record<IssueArgs>("", json::field<&IssueArgs::issue>("issue", issue_key)).closed();
  }
};
QV_JSON(IssueArgs);

struct LinkArgs {
  std::string issue;
  // No combination of its keys is checked here: an empty object is accepted and sent on as `{}`.
  core::pulls::PullNamed pull;
  static constexpr auto describe() {
    return json::record<LinkArgs>(
               "", json::field<&LinkArgs::issue>("issue", issue_key),
               json::field<&LinkArgs::pull>("pull",
                                            "The PR: by its `url` (\"veskand/quorvel#118\", or its page on GitHub), or "
                                            "by the `repositoryId` and `number` search_pull_requests gave it."))
        .closed();
  }
};
QV_JSON(LinkArgs);

struct UnlinkArgs {
  std::string issue;
  std::string repository_id;
  std::uint32_t number = 0;
  static constexpr auto describe() {
    return json::record<UnlinkArgs>(
               "", json::field<&UnlinkArgs::issue>("issue", issue_key),
               json::field<&UnlinkArgs::repository_id>(
                   "repositoryId", "The repository the PR is on, its id as list_issue_pull_requests gives it."),
               json::field<&UnlinkArgs::number>("number", pull_number))
        .closed();
  }
};
QV_JSON(UnlinkArgs);

struct PullArgs {
  std::string repository_id;
  // The 0 is only the member's starting value. The field has no `or_default()`, so a call without
  // a number is refused, whereas an explicit 0 is accepted.
  std::uint32_t number = 0;
  static constexpr auto describe() {
    return json::record<PullArgs>("", json::field<&PullArgs::repository_id>("repositoryId", searched_repository),
                                  json::field<&PullArgs::number>("number", pull_number))
        .closed();
  }
};
QV_JSON(PullArgs);

struct DiffArgs {
  std::string diff;
  static constexpr auto describe() {
    return json::record<DiffArgs>("", json::field<&DiffArgs::diff>("diff", diff_id)).closed();
  }
};
QV_JSON(DiffArgs);

struct MarkArgs {
  std::string diff;
  // Sent on as given, with repeats kept; an empty list is accepted too.
  std::vector<std::string> paths;
  // Required in the JSON, so leaving it out is an error and cannot be taken for a request to
  // unmark.
  bool viewed = false;
  static constexpr auto describe() {
    return json::record<MarkArgs>(
               "", json::field<&MarkArgs::diff>("diff", diff_id),
               json::field<&MarkArgs::paths>("paths",
                                             "The files to mark, by path, as read_diff_files lists them: every file of "
                                             "a folder to\nmark the folder."),
               json::field<&MarkArgs::viewed>("viewed", "True to mark them viewed, false to unmark them."))
        .closed();
  }
};
QV_JSON(MarkArgs);

struct DiffFilesArgs {
  std::string diff;
  // Any length is accepted; the handler cuts the list to `max_patches` without refusing the rest.
  std::vector<std::string> paths;
  static constexpr auto describe() {
    return json::record<DiffFilesArgs>("", json::field<&DiffFilesArgs::diff>("diff", diff_id),
                                       json::field<&DiffFilesArgs::paths>("paths", patch_paths).or_default())
        .closed();
  }
};
QV_JSON(DiffFilesArgs);

struct PullFilesArgs {
  std::string repository_id;
  std::uint32_t number = 0;
  std::vector<std::string> paths;
  static constexpr auto describe() {
    return json::record<PullFilesArgs>(
               "", json::field<&PullFilesArgs::repository_id>("repositoryId", searched_repository),
               json::field<&PullFilesArgs::number>("number", pull_number),
               json::field<&PullFilesArgs::paths>("paths", patch_paths).or_default())
        .closed();
  }
};
QV_JSON(PullFilesArgs);

struct FileArgs {
  std::string repository_id;
  std::string path;
  std::string commit;
  static constexpr auto describe() {
    return json::record<FileArgs>(
               "",
               json::field<&FileArgs::repository_id>("repositoryId",
                                                     "The repository, its id as list_repositories gives it."),
               json::field<&FileArgs::path>("path", "The file's path in it: \"web/logo.svg\"."),
               json::field<&FileArgs::commit>("commit",
                                              "The commit to read it at, its SHA: a PR's `baseSha` for before its "
                                              "change, its `headSha`\nfor after."))
        .closed();
  }
};
QV_JSON(FileArgs);

// Used twice below, for the record and for its one field, so both say the same.
inline constexpr std::string_view building =
    "How far the diff this desktop builds is, as an object (MCP's answers are objects):\n"
    R"(`{ "progress": { "diff", "step", "read", "patches" } }`, or `{ "progress": null }`.)";

struct Building {
  // Written as null when empty; the key itself stays in the answer.
  std::optional<differ::Progress> progress;
  static constexpr auto describe() {
    return json::record<Building>(building, json::field<&Building::progress>("progress", building));
  }
};
QV_JSON(Building);

}  // namespace pulls

// The thirteen pull-request tools, in their order.
Router pulls_tool_router();

}  // namespace quorvel::mcp
