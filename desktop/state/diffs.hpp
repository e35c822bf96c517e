#pragma once
// The diffs service: starting and reading the diffs of pull requests, their file snapshots and
// viewed marks, a pull request's changed files as GitHub lists them now, a repository's file at a
// commit, and where this desktop's build of a diff stands. Nothing is kept here; only starting a
// diff announces a topic (`diffs`), and then wakes this desktop's diff worker.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/diffs.hpp"
#include "runtime/asio.hpp"
#include "workers/differ.hpp"

namespace quorvel::state {

struct Shared;

class Diffs {
 public:
  using Diff = core::diffs::Diff;

  explicit Diffs(Shared& shared) : shared_(shared) {}

  // The new diff, waiting; announces `diffs`, then wakes the diff worker.
  Task<Diff> start_diff(std::string repository_id, std::uint32_t number);
  // Newest first; "no such repository" when the server has no such repository or pull request.
  Task<core::diffs::Diffs> pull_diffs(std::string repository_id, std::uint32_t number);
  // "no such diff" when the server has none.
  Task<Diff> diff(std::string id);
  Task<core::diffs::Snapshot> diff_files(std::string id);
  // As diff_files, with the patches of the files at the paths given (byte for byte) alone: the
  // others' are dropped as each file is read, never kept.
  Task<core::diffs::Snapshot> diff_files_patched(std::string id, std::vector<std::string> paths);

  // Every file with the patch the server sent; "no such repository" when the server has none.
  Task<core::diffs::PullFiles> pull_files(std::string repository_id, std::uint32_t number);
  // As pull_files, with the patches of the files at the paths given alone, as diff_files_patched.
  Task<core::diffs::PullFiles> pull_files_patched(std::string repository_id, std::uint32_t number,
                                                  std::vector<std::string> paths);
  // A text of none where the commit has no such file; "no such repository" when the server says
  // not found.
  Task<core::diffs::Content> repository_content(std::string repository_id, std::string path, std::string commit);
  // "no such diff" when the server has none.
  Task<core::diffs::Viewed> diff_views(std::string id);
  // The paths that read viewed after the change; announces nothing.
  Task<core::diffs::Viewed> mark_diff_views(std::string id, std::vector<std::string> paths, bool viewed);

  // A copy of where this desktop's build stands, read under the worker's lock; none while it
  // prepares no diff. Never fails.
  std::optional<differ::Progress> diff_progress() const;

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
