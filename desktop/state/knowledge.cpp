/*
 * Keeps, adds and removes the member's knowledge files, gathers the view of files, folders, links
 * and instructions, and saves the instructions. The file operations and the view take their scope
 * from knowledge_scope, which refuses while data is moving. Adding a file first brings the local
 * store in step with the server, then keeps the file and announces the topic. The dialog path only
 * collects paths and hands them to keep_files.
 */
#include "state/knowledge.hpp"

#include <sys/stat.h>

#include "base/app_handle.hpp"
#include "transport/cloud.hpp"
#include "core/texts.hpp"
#include "runtime/at_once.hpp"
#include "knowledge/error.hpp"
#include "knowledge/files.hpp"
#include "knowledge/names.hpp"
#include "knowledge/reader.hpp"
#include "knowledge/store.hpp"
#include "knowledge/walk.hpp"
#include "remote/knowledge.hpp"
#include "remote/settings.hpp"
#include "state/settings.hpp"
#include "state/shared.hpp"
#include "storage/file_system.hpp"

namespace quorvel::state {

namespace records = quorvel::core::knowledge;
using namespace asio::experimental::awaitable_operators;
using quorvel::core::fail;
using quorvel::core::Topic;

namespace {

// One of the member's folders as this computer has it.
records::Folder folder_here(const std::string& path) {
  // A folder that is gone, or is no longer a directory, stays in the list, marked absent with a
  // count of 0, so the member can still see it.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {path, false, 0};
  return {path, true, knowledge::walk_files(path).count};
}

}  // namespace

Task<cloud::Scope> Knowledge::knowledge_scope() {
  // An empty moving_ counts as not moving; calling an empty std::function would throw.
  if (moving_ && moving_()) co_return fail(std::string(data_is_moving));
  co_return shared_.scope();
}

Task<std::vector<records::File>> Knowledge::choose_knowledge_files() {
  // Without an app there is no dialog to show, and the answer is an empty list, the same as for a
  // dismissed dialog.
  if (!shared_.app) co_return std::vector<records::File>();
  OpenDialog dialog{"Upload files to Quorvel", {{"Text and PDF", {}}}, true, false};
  for (const auto kind : knowledge::READABLE) dialog.filters[0].patterns.push_back("*." + std::string(kind));
  auto chosen = co_await shared_.app->choose(std::move(dialog));
  if (!chosen) co_return std::vector<records::File>();
  std::vector<std::filesystem::path> paths;
  for (auto& entry : *chosen) {
    // One unusable entry refuses the whole choice, before any file is kept.
    if (!entry) co_return fail("could not use those files: " + entry.error().message);
    paths.push_back(std::move(entry).value());
  }
  co_return co_await keep_files(std::move(paths));
}

Task<std::vector<records::File>> Knowledge::keep_files(std::vector<std::filesystem::path> paths) {
  // Every check that needs no network runs on every file before anything is sent.
  for (const auto& path : paths) {
    QV_CO_CHECK(knowledge::check_file(path));
  }
  QV_CO_TRY(auto scope, co_await knowledge_scope());
  auto& store = *shared_.knowledge_store;
  QV_CO_CHECK(co_await knowledge::read_knowledge(store, scope));

  std::vector<records::File> kept;
  std::optional<quorvel::core::Error> first_failure;
  for (const auto& path : paths) {
    // The lambda captures by reference and is a coroutine, so it must be awaited within this turn
    // of the loop, while path and the lambda itself still live.
    auto one = [&]() -> Task<records::File> {
      // Checked a second time because the file may have changed on disk since the first pass; this
      // call also gives the name to keep it under.
      QV_CO_TRY(auto name, knowledge::check_file(path));
      auto bytes = file_system::read_file(path);
      if (!bytes) co_return fail(knowledge::io_error(bytes.error()));
      co_return co_await knowledge::keep_file(store, scope, std::move(name), std::move(bytes).value());
    };
    auto outcome = co_await one();
    if (outcome) {
      kept.push_back(std::move(outcome).value());
    } else if (!first_failure) {
      // A failure does not stop the files after it. With three files of which the second fails,
      // the first and third are kept and the caller gets the second's error; of several errors the
      // first is answered.
      first_failure = std::move(outcome).error();
    }
  }
  // Announced before the error is returned, since some files may have been kept all the same.
  shared_.announce({Topic::knowledge});
  if (first_failure) co_return fail(std::move(*first_failure));
  co_return kept;
}

Task<records::File> Knowledge::add_knowledge_file(std::string name, std::string text) {
  QV_CO_TRY(auto scope, co_await knowledge_scope());
  auto& store = *shared_.knowledge_store;
  // In step first, so that the free name is chosen beside every file the server keeps.
  QV_CO_CHECK(co_await knowledge::read_knowledge(store, scope));
  QV_CO_TRY(auto kept, co_await knowledge::keep_file(store, scope, std::move(name), std::move(text)));
  shared_.announce({Topic::knowledge});
  co_return kept;
}

Task<bool> Knowledge::remove_knowledge_file(std::string name) {
  QV_CO_TRY(auto scope, co_await knowledge_scope());
  // The name is joined to a path below, so one that is not a plain file name ends here, before the
  // server or the disk is touched.
  if (!knowledge::plain_file_name(name)) {
    shared_.announce({Topic::knowledge});
    co_return false;
  }
  // Under the store's lock, so that a reader run that listed the file before it went cannot bring
  // its copy back after it is removed here.
  auto held = co_await shared_.knowledge_store->exclusive().lock();
  // The server goes first: if it fails, the local copy stays.
  QV_CO_TRY(const bool removed, co_await remote::knowledge::delete_file(scope, name));
  std::error_code ec;
  // A file that is already missing sets no error, so only a real disk failure is reported.
  std::filesystem::remove(shared_.knowledge_store->folder() / "files" / name, ec);
  if (ec) co_return fail(knowledge::io_error(ec));
  shared_.announce({Topic::knowledge});
  co_return removed;
}

Task<records::View> Knowledge::knowledge() {
  QV_CO_TRY(auto scope, co_await knowledge_scope());
  auto& store = *shared_.knowledge_store;
  records::View view;
  auto reading = knowledge::read_knowledge(store, scope);
  auto settings = remote::settings::member_settings(scope);
  // Both calls run side by side, and a failure of either fails the view. The store is read only
  // after this.
  QV_CO_TRY(auto fetched, co_await runtime::both(std::move(reading), std::move(settings)));
  view.instructions = std::move(fetched.second.instructions);
  for (const auto& path : store.folder_paths()) view.folders.push_back(folder_here(path));
  QV_CO_TRY(view.files, knowledge::kept_files(store.folder()));
  view.links = store.kept_links();
  co_return view;
}

Task<void> Knowledge::set_instructions(std::string text) {
  const auto trimmed = core::trim(text);
  nlohmann::ordered_json change;
  // Text of only white space clears the instructions with null; "  Be brief. " is saved as "Be
  // brief."
  change["instructions"] = trimmed.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(std::string(trimmed));
  co_return co_await update_member_settings(shared_, std::move(change));
}

}  // namespace quorvel::state
