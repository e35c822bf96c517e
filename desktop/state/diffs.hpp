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
#include "state/through.hpp"
#include "remote/diffs.hpp"

namespace quorvel::state {

struct Shared;

class Diffs {
 public:
  using Diff = core::diffs::Diff;

  // The sentences of things the server does not have.
  static constexpr char no_such_repository[] = "no such repository";
  static constexpr char no_such_diff[] = "no such diff";

  explicit Diffs(Shared& shared) : shared_(shared) {}

  // The new diff, waiting; announces `diffs`, then wakes the diff worker.
  Task<Diff> start_diff(std::string repository_id, std::uint32_t number);
  Task<core::diffs::Snapshot> diff_files(std::string id);
  // As diff_files, with the patches of the files at the paths given (byte for byte) alone: the
  // others' are dropped as each file is read, never kept.
  Task<core::diffs::Snapshot> diff_files_patched(std::string id, std::vector<std::string> paths);

  // Every file with the patch the server sent; "no such repository" when the server has none.
  Task<core::diffs::PullFiles> pull_files(std::string repository_id, std::uint32_t number);
  // As pull_files, with the patches of the files at the paths given alone, as diff_files_patched.
  Task<core::diffs::PullFiles> pull_files_patched(std::string repository_id, std::uint32_t number,
                                                  std::vector<std::string> paths);

  // A copy of where this desktop's build stands, read under the worker's lock; none while it
  // prepares no diff. Never fails.
  std::optional<differ::Progress> diff_progress() const;

 private:
  Shared& shared_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // Newest first; "no such repository" when the server has no such repository or pull request.
  Through<remote::diffs::pull_diffs, Found<no_such_repository>> pull_diffs{shared_};
  // "no such diff" when the server has none.
  Through<remote::diffs::diff, Found<no_such_diff>> diff{shared_};
  // "no such diff" when the server has none.
  Through<remote::diffs::views, Found<no_such_diff>> diff_views{shared_};
  // The paths that read viewed after the change; announces nothing.
  Through<remote::diffs::mark_views> mark_diff_views{shared_};
  // A text of none where the commit has no such file; "no such repository" when the server says
  // not found.
  Through<&remote::diffs::content, Found<no_such_repository>> repository_content{shared_};
};

}  // namespace quorvel::state
