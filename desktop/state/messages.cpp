/*
 * Opens a file that was sent with a chat message, using the copy in the knowledge folder or making
 * that copy first. The chat is read from the server on each call, because the message id and file
 * name that form the path come from it. The path is checked before the disk is touched, and only a
 * missing copy leads to a request for the file's bytes. Both ways meet at a last look at the path,
 * after which the app is asked to open it.
 */
#include "state/messages.hpp"

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "state/shared.hpp"
#include "base/app_handle.hpp"
#include "transport/cloud.hpp"
#include "knowledge/store.hpp"
#include "remote/chats.hpp"
#include "runtime/blocking.hpp"
#include "state/shared.hpp"
#include "uploads/files.hpp"

namespace quorvel::state {

namespace records = quorvel::core::chats;
using quorvel::core::fail;
using quorvel::core::Result;

std::string message_sentences::no_longer_kept(const std::string& name) { return name + " is no longer kept."; }
std::string message_sentences::not_opened(const std::string& name, const std::string& error) {
  return name + " could not be opened: " + error;
}

namespace {

// Holds copies, so it does not depend on the chat it was found in; the message id is kept because
// it is part of the path.
struct Located {
  std::string message_id;
  records::SentFile file;
};

// The first file with that id, the messages and their files taken in order.
std::optional<Located> find_file(const records::Shown& shown, const std::string& file_id) {
  for (const auto& message : shown.messages)
    for (const auto& file : message.files)
      if (file.id == file_id) return Located{message.id, file};
  return std::nullopt;
}

// Looks at the entry itself without following a link. An error counts as no entry, which sends the
// caller on to fetch the file.
bool has_entry(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

}  // namespace

Messages::Messages(Shared& shared, Lookups lookups, page::KeptPages& kept_pages)
    : shared_(shared), lookups_(lookups), kept_pages_(kept_pages) {}

Task<void> Messages::open_message_file(std::string chat_id, std::string file_id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto shown, co_await remote::chats::chat(scope, chat_id));
  if (!shown) co_return fail(message_sentences::no_chat);
  auto located = find_file(*shown, file_id);
  if (!located) co_return fail(message_sentences::no_file);
  const auto& name = located->file.name;

  const auto& folder = shared_.knowledge_store->folder();
  // A name that is no plain component is refused before any path is formed.
  QV_CO_TRY(auto path, uploads::checked_kept_path(folder, chat_id, located->message_id, name));
  // Capturing by reference is sound here, since the coroutine's frame holds these values while it
  // awaits the blocking work.
  auto look = [&] { return has_entry(path); };
  const bool kept_before = co_await runtime::run_blocking(std::move(look));
  if (!kept_before) {
    QV_CO_TRY(auto sent, co_await remote::chats::message_file(scope, file_id));
    if (!sent) co_return fail(message_sentences::no_longer_kept(name));
    // The decoder takes a list, so the single file is wrapped in one and its bytes are read back
    // as the first element.
    std::vector<records::FileToSend> one{std::move(*sent)};
    QV_CO_TRY(auto decoded, uploads::decode_files(one));
    // The chat's record of the file is passed on, not the fetched one, so a different name in the
    // server's answer does not rename the copy.
    auto keep = [&] { return uploads::keep_for_agent(folder, chat_id, located->message_id, located->file, decoded[0]); };
    QV_CO_TRY(auto kept, co_await runtime::run_blocking(std::move(keep)));
    path = std::move(kept.path);
  }

  // Runs for an old copy and a new one alike, so an entry that has gone by now is reported with
  // the file's name.
  auto look_again = [&]() -> Result<void> {
    std::error_code ec;
    const auto entry = std::filesystem::symlink_status(path, ec);
    if (ec || entry.type() == std::filesystem::file_type::not_found) return fail(ec.message());
    return {};
  };
  auto found = co_await runtime::run_blocking(std::move(look_again));
  if (!found.ok()) co_return fail(message_sentences::not_opened(name, found.error().message));
  if (auto opened = shared_.app->open_path(path); !opened.ok())
    co_return fail(message_sentences::not_opened(name, opened.error().message));
  co_return Result<void>();
}

}  // namespace quorvel::state
