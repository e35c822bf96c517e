#pragma once
// A diff is one build of a pull request's changed files: every changed file that is not a test,
// placed in one of the repository's layers in the order to read them, with a line on why it changed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/layers.hpp"
#include "core/result.hpp"

namespace quorvel::core::diffs {

// GitHub's files API lists at most this many changed files of a pull request.
inline constexpr std::uint32_t max_files = 3000;
inline constexpr std::size_t max_why_chars = 200;

struct File {
  std::string path;
  std::string status;
  std::uint32_t additions = 0;
  std::uint32_t deletions = 0;
  std::optional<std::string> patch;
  std::optional<std::string> previous;

  static constexpr auto describe() {
    return json::record<File>(
        "A changed file, as GitHub's files API lists it.\n\n```json\n"
        R"({ "path": "api/src/diffs.rs", "status": "modified", "additions": 12, "deletions": 3,)"
        "\n"
        R"(  "patch": "@@ -10,6 +10,15 @@ …", "previous": null })"
        "\n```",
        json::field<&File::path>("path", "Its path in the repository."),
        json::field<&File::status>("status",
                                   "GitHub's word for the change: `added`, `modified`, `removed`, `renamed`, "
                                   "`copied`, `changed` or `unchanged`."),
        json::field<&File::additions>("additions", "Lines added."),
        json::field<&File::deletions>("deletions", "Lines deleted."),
        json::field<&File::patch>("patch",
                                  "Its patch, a unified diff's hunks; `None` for a binary file, or one too large for "
                                  "GitHub to show."),
        json::field<&File::previous>("previous", "Its path before, for a file renamed or copied."));
  }
};
QV_JSON(File);

struct Placed {
  std::string path;
  std::string why;

  static constexpr auto describe() {
    return json::record<Placed>(
        "A changed file placed in a layer, and why it changed.\n\n```json\n"
        R"({ "path": "api/migrations/0042_diffs.sql", "why": "Adds the diffs table." })"
        "\n```",
        json::field<&Placed::path>("path", "The changed file's path, as in `File`."),
        json::field<&Placed::why>("why",
                                  "One line, 1 to 200 characters, on why it was created or changed, never a "
                                  "verdict."))
        .closed();
  }
};
QV_JSON(Placed);

struct Group {
  std::optional<std::string> layer;
  std::vector<Placed> files;

  static constexpr auto describe() {
    return json::record<Group>(
        "One layer of a built diff and its files, in the order to read them: a layer by its id (as the diff copied "
        "it), or Other (`layer` `None`), last, for what fits none.\n\n```json\n"
        R"({ "layer": "…", "files": [{ "path": "api/migrations/0042_diffs.sql", "why": "Adds the diffs table." }] })"
        "\n```",
        json::field<&Group::layer>("layer", "The id of a layer in the diff's `layers`; `None` for Other."),
        json::field<&Group::files>("files", "The group's files, in reading order."))
        .closed();
  }
};
QV_JSON(Group);

enum class Status : std::uint8_t {
  waiting,     // started, waiting for a desktop to lease and build it
  building,    // a desktop holds its lease and builds it
  built,       // its groups are recorded
  failed,      // building it failed; `error` says why
  superseded,  // a member started over; `supersededBy` names the new diff
};
constexpr auto describe(Status) {
  using enum Status;
  return json::enumeration<Status>("", json::word(waiting, "waiting"), json::word(building, "building"),
                                   json::word(built, "built"), json::word(failed, "failed"),
                                   json::word(superseded, "superseded"));
}
QV_JSON(Status);

struct Diff {
  std::string id;
  std::string repository_id;
  std::uint32_t number = 0;
  std::string head_sha;
  std::string base_sha;
  Status status{};
  std::string started_by;
  std::optional<std::string> leased_on;
  std::optional<std::int64_t> heard_at;
  std::optional<std::int64_t> lease_until;
  std::uint32_t attempts = 0;
  std::vector<::quorvel::core::layers::Layer> layers;
  std::optional<std::vector<Group>> groups;
  std::uint32_t files = 0;
  bool truncated = false;
  std::optional<std::string> error;
  std::optional<std::string> superseded_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  static constexpr auto describe() {
    return json::record<Diff>(
        "One build of a pull request's changed files, as the API answers it: a desktop leases it and places every "
        "changed file that is not a test in one of the repository's layers, in the order to read them. Tests are "
        "left out of the groups.",
        json::field<&Diff::id>("id", "Its id."),
        json::field<&Diff::repository_id>("repositoryId", "The org's repository the pull request is on, and its number."),
        json::field<&Diff::number>("number"),
        json::field<&Diff::head_sha>("headSha", "The commits it read: the branch's head, and what it merges into."),
        json::field<&Diff::base_sha>("baseSha"), json::field<&Diff::status>("status", "Where it stands."),
        json::field<&Diff::started_by>("startedBy", "The member whose desktops build it."),
        json::field<&Diff::leased_on>("leasedOn",
                                      "The device that builds it, or last did; `None` before one leased it."),
        json::field<&Diff::heard_at>("heardAt",
                                     "When its desktop was last heard from, and until when it holds its lease."),
        json::field<&Diff::lease_until>("leaseUntil"),
        json::field<&Diff::attempts>("attempts", "How many leases it was built under."),
        json::field<&Diff::layers>("layers",
                                   "The repository's layers when it started, in their order: what its files are "
                                   "placed in."),
        json::field<&Diff::groups>("groups", "Once built, its groups: each layer's files in order, then Other's."),
        json::field<&Diff::files>("files",
                                  "How many files its snapshot holds, and whether GitHub listed only the first "
                                  "[`MAX_FILES`]."),
        json::field<&Diff::truncated>("truncated"),
        json::field<&Diff::error>("error", "Why it couldn't be built, once failed."),
        json::field<&Diff::superseded_by>("supersededBy", "The diff that superseded it, once a member started over."),
        json::field<&Diff::created_at>("createdAt", "When it was created, in milliseconds."),
        json::field<&Diff::updated_at>("updatedAt", "When it last changed, in milliseconds."));
  }
};
QV_JSON(Diff);

// A pull request's diffs, newest first.
struct Diffs {
  std::vector<Diff> diffs;

  static constexpr auto describe() {
    return json::record<Diffs>("A pull request's diffs, newest first.",
                               json::field<&Diffs::diffs>("diffs", "Newest first."));
  }
};
QV_JSON(Diffs);

// The changed files a diff reads, as GitHub listed them when it started; they never change.
struct Snapshot {
  std::vector<File> files;
  bool truncated = false;

  static constexpr auto describe() {
    return json::record<Snapshot>(
        "A diff's changed files, as GitHub listed them when it started.",
        json::field<&Snapshot::files>("files", "In GitHub's order."),
        json::field<&Snapshot::truncated>("truncated", "Whether GitHub listed only its first 3,000 files."));
  }
};
QV_JSON(Snapshot);

// A pull request's changed files as GitHub lists them now, before any diff orders them.
struct PullFiles {
  std::string head_sha;
  std::string base_sha;
  std::vector<File> files;
  bool truncated = false;

  static constexpr auto describe() {
    return json::record<PullFiles>(
        "A PR's changed files as GitHub lists them now, in GitHub's order.",
        json::field<&PullFiles::head_sha>("headSha", "The head commit read, and the commit the branch merges into."),
        json::field<&PullFiles::base_sha>("baseSha"),
        json::field<&PullFiles::files>("files", "In GitHub's order."),
        json::field<&PullFiles::truncated>("truncated", "Whether GitHub listed only its first 3,000 files."));
  }
};
QV_JSON(PullFiles);

// A repository's file at one commit.
struct Content {
  std::optional<std::string> text;

  static constexpr auto describe() {
    return json::record<Content>(
        "A repository's file at one commit.",
        json::field<&Content::text>("text", "The whole file; null where the commit has no such file."));
  }
};
QV_JSON(Content);

// Which files of a diff the member marked viewed, in the diff's order.
struct Viewed {
  std::vector<std::string> paths;

  static constexpr auto describe() {
    return json::record<Viewed>(
        "The files of a diff the member marked viewed, whose change is still the one marked.",
        json::field<&Viewed::paths>("paths", "In the diff's order."));
  }
};
QV_JSON(Viewed);

// Whether a file is a test, by its path (folders separated by "/").
bool is_test(std::string_view path);

// Whether an answer's groups place every changed file that is not a test once, in the diff's
// layers or Other; the first rule broken is the sentence. The order of the groups is not checked.
Result<void> check(const std::vector<Group>& groups, const std::vector<layers::Layer>& layers,
                   const std::vector<std::string>& changed);

}  // namespace quorvel::core::diffs
