#pragma once
// The files a member sends with a chat message: checked and decoded before anything is sent, then
// kept on this computer for the agent under the knowledge folder's "chats", each beside the text of
// a Word, Excel or PowerPoint file (its text twin), so that the agent reads them with its own tools.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/chats.hpp"
#include "core/result.hpp"
#include "office/text.hpp"

namespace quorvel::uploads {

using core::chats::FileToSend;
using core::chats::SentFile;

using office::OfficeKind;

inline constexpr std::size_t max_files = 10;
inline constexpr std::size_t max_file_bytes = 10'485'760;  // 10 MiB decoded

// The Office kind of a file name: its text after the last "." lower-cased in ASCII, when that is one
// of the six four-letter extensions; none otherwise (no ".", or a name ending in one).
std::optional<OfficeKind> office_kind(std::string_view name);

// The decoded bytes of each file, in order, or the sentence of the first file refused: more than 10
// files, a trimmed name that names a folder or nothing, data that is not canonical standard Base64,
// or a decoded size of 0 or over 10 MiB. Writes nothing.
quorvel::core::Result<std::vector<std::string>> decode_files(const std::vector<FileToSend>& files);

// knowledge/chats/<chat>/<message>/<name>, with nothing checked.
std::filesystem::path kept_path(const std::filesystem::path& knowledge_folder, std::string_view chat_id,
                                std::string_view message_id, std::string_view name);

// kept_path once the chat id, the message id and the name are each one plain path component (not
// empty, ".", "..", no "/", "\" or NUL); else "{name} could not be kept for the agent: …" saying
// which is not.
quorvel::core::Result<std::filesystem::path> checked_kept_path(const std::filesystem::path& knowledge_folder,
                                                               const std::string& chat_id,
                                                               const std::string& message_id, const std::string& name);

// Why a kept copy has or lacks a text twin.
struct NoText {
  friend bool operator==(const NoText&, const NoText&) = default;
};
struct TextKept {
  std::filesystem::path path;  // the twin, the copy's path with ".txt" added
  friend bool operator==(const TextKept&, const TextKept&) = default;
};
struct TextFailed {
  std::string sentence;  // reads on from "its text could not be taken out: "
  friend bool operator==(const TextFailed&, const TextFailed&) = default;
};
using CopyText = std::variant<NoText, TextKept, TextFailed>;

// One file of a message kept for the agent.
struct KeptCopy {
  CopyText text;
  std::string id;
  std::string name;
  std::string media_type;
  std::int64_t bytes = 0;
  std::filesystem::path path;
};

// Writes the copy at checked_kept_path (folders made as needed, the file replaced when it is there,
// no execute bits) and, for an Office kind, its text twin beside it; a path refused writes nothing. Fails with "{name} could not be kept for the agent: {error}"; an
// Office text that cannot be taken out is no failure but the copy's TextFailed. Blocking: run it off
// the asynchronous threads.
quorvel::core::Result<KeptCopy> keep_for_agent(const std::filesystem::path& knowledge_folder,
                                               const std::string& chat_id, const std::string& message_id,
                                               const SentFile& file, std::string_view bytes);

// What keeping a message's files came to: the copies kept, in order, and the sentence of each file
// that could not be kept, in order.
struct KeptFiles {
  std::vector<KeptCopy> copies;
  std::vector<std::string> refused;
};

// The files of a message as the server stored it, each kept with keep_for_agent beside the decoded
// bytes at the same place (decode_files' answer for the files sent), in order, each buffer released
// once its file is kept. A file that cannot be kept (a name from the server that is not one plain
// component, a write that fails) is named among the refused and the others are still kept.
// Blocking, as keep_for_agent.
KeptFiles keep_files(const std::filesystem::path& knowledge_folder, const std::string& chat_id,
                     const core::chats::Message& stored, std::vector<std::string> decoded);

}  // namespace quorvel::uploads
