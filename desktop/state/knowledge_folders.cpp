// The member's own folders that the AI engine may read: chosen in the folder dialog or given by
// path, removed by path. The list lives in the member's settings; each change reads it, changes it
// and sends it whole under the store's lock, so that two changes of this process never lose one.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "base/app_handle.hpp"
#include "transport/cloud.hpp"
#include "knowledge/folders.hpp"
#include "knowledge/store.hpp"
#include "knowledge/walk.hpp"
#include "remote/settings.hpp"
#include "state/knowledge.hpp"
#include "state/shared.hpp"
#include "text/utf8.hpp"

namespace quorvel::state {

using quorvel::core::fail;
using quorvel::core::Topic;
using quorvel::core::knowledge::Folder;
using json = nlohmann::ordered_json;

namespace {

// Sends the whole list and keeps the server's answer as the store's copy; a failure keeps the old copy.
Task<void> send_folders(knowledge::Store& store, const cloud::Scope& scope, std::vector<std::string> folders) {
  json change = json::object();
  change["folders"] = std::move(folders);
  QV_CO_TRY(auto answered, co_await remote::settings::update_member_settings(scope, std::move(change)));
  store.set_folder_paths(std::move(answered.folders));
  co_return quorvel::core::Result<void>();
}

}  // namespace

Task<std::optional<Folder>> Knowledge::choose_knowledge_folder() {
  if (!shared_.app) co_return std::nullopt;
  // A named dialog: GCC 12 destroys a temporary inside a co_await expression twice.
  OpenDialog dialog{"Choose a folder Quorvel may read", {}, false, true};
  auto chosen = co_await shared_.app->choose(std::move(dialog));
  if (!chosen || chosen->empty()) co_return std::nullopt;
  auto& entry = chosen->front();
  if (!entry) co_return fail("could not use that folder: " + entry.error().message);
  QV_CO_TRY(auto folder, co_await add_knowledge_folder(utf8::lossy(entry->native())));
  co_return std::optional(std::move(folder));
}

Task<Folder> Knowledge::add_knowledge_folder(std::string path) {
  QV_CO_TRY(auto scope, co_await knowledge_scope());
  auto& store = *shared_.knowledge_store;
  QV_CO_TRY(auto folder, knowledge::checked_folder(path, store.folder()));
  {
    auto held = co_await store.exclusive().lock();
    QV_CO_TRY(auto settings, co_await remote::settings::member_settings(scope));
    auto folders = std::move(settings.folders);
    // Sent even when already listed, so that the store's copy follows the server.
    if (std::ranges::find(folders, folder) == folders.end()) folders.push_back(folder);
    QV_CO_CHECK(co_await send_folders(store, scope, std::move(folders)));
  }
  const auto walk = knowledge::walk_files(folder);
  shared_.announce({Topic::knowledge});
  co_return Folder{std::move(folder), true, walk.count};
}

Task<bool> Knowledge::remove_knowledge_folder(std::string path) {
  QV_CO_TRY(auto scope, co_await knowledge_scope());
  auto& store = *shared_.knowledge_store;
  bool removed = false;
  {
    auto held = co_await store.exclusive().lock();
    QV_CO_TRY(auto settings, co_await remote::settings::member_settings(scope));
    auto folders = std::move(settings.folders);
    // Byte for byte: the text is neither trimmed nor resolved.
    removed = std::erase(folders, path) > 0;
    if (removed) {
      QV_CO_CHECK(co_await send_folders(store, scope, std::move(folders)));
    }
  }
  shared_.announce({Topic::knowledge});
  co_return removed;
}

}  // namespace quorvel::state
