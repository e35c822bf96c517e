#include "state/diffs.hpp"

#include <mutex>

#include "transport/cloud.hpp"
#include "remote/diffs.hpp"
#include "state/found.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::diffs;
using quorvel::core::Result;
using quorvel::core::Topic;

namespace {

namespace sentences {
constexpr const char* no_such_repository = "no such repository";
constexpr const char* no_such_diff = "no such diff";
}  // namespace sentences

}  // namespace

Task<records::Diff> Diffs::start_diff(std::string repository_id, std::uint32_t number) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto started, co_await remote::diffs::start(scope, repository_id, number));
  // The page hears of the diff first; then this desktop's worker asks for it at once rather than
  // at the end of its idle wait.
  shared_.announce({Topic::diffs});
  if (shared_.wake_differ) shared_.wake_differ();
  co_return started;
}

Task<records::Diffs> Diffs::pull_diffs(std::string repository_id, std::uint32_t number) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto listed, co_await remote::diffs::pull_diffs(scope, repository_id, number));
  co_return found(std::move(listed), sentences::no_such_repository);
}

Task<records::Diff> Diffs::diff(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto read, co_await remote::diffs::diff(scope, id));
  co_return found(std::move(read), sentences::no_such_diff);
}

Task<records::Snapshot> Diffs::diff_files(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto snapshot, co_await remote::diffs::files(scope, id));
  co_return found(std::move(snapshot), sentences::no_such_diff);
}

Task<records::Snapshot> Diffs::diff_files_patched(std::string id, std::vector<std::string> paths) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto snapshot, co_await remote::diffs::files(scope, id, &paths));
  co_return found(std::move(snapshot), sentences::no_such_diff);
}

Task<records::PullFiles> Diffs::pull_files(std::string repository_id, std::uint32_t number) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto listed, co_await remote::diffs::pull_files(scope, repository_id, number));
  co_return found(std::move(listed), sentences::no_such_repository);
}

Task<records::PullFiles> Diffs::pull_files_patched(std::string repository_id, std::uint32_t number,
                                                   std::vector<std::string> paths) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto listed, co_await remote::diffs::pull_files(scope, repository_id, number, &paths));
  co_return found(std::move(listed), sentences::no_such_repository);
}

Task<records::Content> Diffs::repository_content(std::string repository_id, std::string path, std::string commit) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto content, co_await remote::diffs::content(scope, repository_id, path, commit));
  co_return found(std::move(content), sentences::no_such_repository);
}

Task<records::Viewed> Diffs::diff_views(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto viewed, co_await remote::diffs::views(scope, id));
  co_return found(std::move(viewed), sentences::no_such_diff);
}

Task<records::Viewed> Diffs::mark_diff_views(std::string id, std::vector<std::string> paths, bool viewed) {
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::diffs::mark_views(scope, id, paths, viewed);
}

std::optional<differ::Progress> Diffs::diff_progress() const {
  if (!shared_.diff_slot) return std::nullopt;
  std::lock_guard guard(shared_.diff_slot->lock);
  return shared_.diff_slot->now;
}

}  // namespace quorvel::state
