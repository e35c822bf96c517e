/*
 * Passes diff requests to the server under the signed-in scope and turns an absent answer into the
 * service's own sentence. A missing scope or a failed request returns its error at once, so a diff
 * that did not start is neither announced nor handed to the worker. Progress is the exception: it
 * is read from the slot shared with the local worker, without a request.
 */
#include "state/diffs.hpp"

#include <mutex>

#include "transport/cloud.hpp"
#include "remote/diffs.hpp"
#include "state/found.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::diffs;
using quorvel::core::Topic;

Task<records::Diff> Diffs::start_diff(std::string repository_id, std::uint32_t number) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto started, co_await remote::diffs::start(scope, repository_id, number));
  // The page hears of the diff first; then this desktop's worker asks for it at once rather than
  // at the end of its idle wait.
  shared_.announce({Topic::diffs});
  // The hook may be unset; the diff is then still started and announced.
  if (shared_.wake_differ) shared_.wake_differ();
  co_return started;
}

Task<records::Snapshot> Diffs::diff_files(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto snapshot, co_await remote::diffs::files(scope, id));
  co_return found(std::move(snapshot), no_such_diff);
}

Task<records::Snapshot> Diffs::diff_files_patched(std::string id, std::vector<std::string> paths) {
  QV_CO_TRY(auto scope, shared_.scope());
  // The pointer is to this coroutine's own copy of the paths, which lives in its frame until the
  // awaited request is done.
  QV_CO_TRY(auto snapshot, co_await remote::diffs::files(scope, id, &paths));
  co_return found(std::move(snapshot), no_such_diff);
}

Task<records::PullFiles> Diffs::pull_files(std::string repository_id, std::uint32_t number) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto listed, co_await remote::diffs::pull_files(scope, repository_id, number));
  co_return found(std::move(listed), no_such_repository);
}

Task<records::PullFiles> Diffs::pull_files_patched(std::string repository_id, std::uint32_t number,
                                                   std::vector<std::string> paths) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto listed, co_await remote::diffs::pull_files(scope, repository_id, number, &paths));
  co_return found(std::move(listed), no_such_repository);
}

std::optional<differ::Progress> Diffs::diff_progress() const {
  if (!shared_.diff_slot) return std::nullopt;
  std::lock_guard guard(shared_.diff_slot->lock);
  // The copy is made before the guard lets go of the lock.
  return shared_.diff_slot->now;
}

}  // namespace quorvel::state
