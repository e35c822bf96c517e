/*
 * Checks and decodes the files of an outgoing message, then writes them to disk for the agent.
 * decode_files works in memory and stops at the first file it refuses, while keep_files goes on
 * past a file that fails and collects its sentence. keep_files must be given the buffers
 * decode_files returned, in the same order as the stored files, because the two are matched by
 * index alone. Each kept file passes through checked_kept_path before any folder is made.
 */
#include "uploads/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/base64.hpp"
#include "core/texts.hpp"
#include "storage/descriptor.hpp"

namespace quorvel::uploads {

using quorvel::core::fail;
using quorvel::core::Result;

namespace {

std::string file_sentence(std::size_t n, std::string_view name, std::string_view what) {
  return "file " + std::to_string(n) + ", " + std::string(name) + ", " + std::string(what);
}

bool plain_component(std::string_view part) {
  // The length 3 is spelled out so that the NUL counts as one of the characters looked for; a
  // plain literal would end before it.
  return !part.empty() && part != "." && part != ".." && part.find_first_of(std::string_view("/\\\0", 3)) == part.npos;
}

bool names_a_file(std::string_view trimmed) {
  return !trimmed.empty() && trimmed != "." && trimmed != ".." && trimmed.find_first_of("/\\") == trimmed.npos;
}

std::string not_kept(std::string_view name, std::string_view error) {
  return std::string(name) + " could not be kept for the agent: " + std::string(error);
}

std::string errno_text(int error) { return std::error_code(error, std::system_category()).message(); }

// Creates or replaces the file with exactly these bytes. A copy is data, never a program: a file
// that is already there loses any execute bit.
Result<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
  // The mode given here counts only for a file being created. O_TRUNC empties an existing one and
  // leaves its mode, hence the fchmod below: 0755 & 07666 gives 0644.
  file_system::Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.is_open()) return fail(errno_text(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && (st.st_mode & 0111) != 0) ::fchmod(fd.get(), st.st_mode & 07666);
  std::size_t at = 0;
  while (at < bytes.size()) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. Empty
    // bytes skip the loop and leave an empty file.
    const auto n = ::write(fd.get(), bytes.data() + at, bytes.size() - at);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      return fail(errno_text(error));
    }
    at += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so its result counts as well.
  if (fd.close() != 0) return fail(errno_text(errno));
  return {};
}

}  // namespace

std::optional<OfficeKind> office_kind(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == name.npos) return std::nullopt;
  // A name such as "a.docx." leaves an empty extension here, and ".docx" counts as Word.
  const auto extension = core::ascii_lowered(name.substr(dot + 1));
  if (extension.size() != 4) return std::nullopt;
  if (extension == "docx" || extension == "docm") return OfficeKind::Word;
  if (extension == "pptx" || extension == "pptm") return OfficeKind::PowerPoint;
  if (extension == "xlsx" || extension == "xlsm") return OfficeKind::Excel;
  return std::nullopt;
}

Result<std::vector<std::string>> decode_files(const std::vector<FileToSend>& files) {
  if (files.size() > max_files) return fail("a message carries at most " + std::to_string(max_files) + " files");
  std::vector<std::string> decoded;
  decoded.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::size_t n = i + 1;
    // The trimmed name serves the check and the sentences only; the caller's files keep theirs.
    const auto name = core::trim(files[i].name);
    if (!names_a_file(name)) return fail(file_sentence(n, name, "names a folder or nothing"));
    auto bytes = core::base64::decode(files[i].data);
    if (!bytes) return fail(file_sentence(n, name, "is not valid base64"));
    if (bytes->empty() || bytes->size() > max_file_bytes) return fail(file_sentence(n, name, "is empty or over 10 MB"));
    decoded.push_back(std::move(*bytes));
  }
  return decoded;
}

std::filesystem::path kept_path(const std::filesystem::path& knowledge_folder, std::string_view chat_id,
                                std::string_view message_id, std::string_view name) {
  // Joining starts over at an absolute part and keeps ".." as it is, so paths to write to come
  // from checked_kept_path.
  return knowledge_folder / "chats" / chat_id / message_id / name;
}

Result<std::filesystem::path> checked_kept_path(const std::filesystem::path& knowledge_folder,
                                                const std::string& chat_id, const std::string& message_id,
                                                const std::string& name) {
  auto refused = [&](std::string_view what) {
    return fail(not_kept(name, std::string(what) + " is not a plain file name"));
  };
  if (!plain_component(chat_id)) return refused("the chat's id");
  if (!plain_component(message_id)) return refused("the message's id");
  if (!plain_component(name)) return refused("its name");
  return kept_path(knowledge_folder, chat_id, message_id, name);
}

Result<KeptCopy> keep_for_agent(const std::filesystem::path& knowledge_folder, const std::string& chat_id,
                                const std::string& message_id, const SentFile& file, std::string_view bytes) {
  auto failed = [&](std::string_view error) { return fail(not_kept(file.name, error)); };
  // A refusal here is already a whole sentence and is passed on as it is; the raw reasons further
  // down get theirs from failed().
  QV_TRY(auto path, checked_kept_path(knowledge_folder, chat_id, message_id, file.name));
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return failed(ec.message());
  if (auto written = write_file(path, bytes); !written.ok()) return failed(written.error().message);

  // bytes is the size the stored message states, not the length of the buffer written.
  KeptCopy kept{NoText{}, file.id, file.name, file.media_type, file.bytes, path};
  if (const auto kind = office_kind(file.name)) {
    auto text = office::text(*kind, bytes);
    if (text.ok()) {
      auto twin = path;
      // Added after the whole name, so Budget.XLSX gives Budget.XLSX.txt.
      twin += ".txt";
      if (auto written = write_file(twin, text.value()); !written.ok()) return failed(written.error().message);
      kept.text = TextKept{std::move(twin)};
    } else {
      kept.text = TextFailed{std::move(text).error().message};
    }
  }
  return kept;
}

KeptFiles keep_files(const std::filesystem::path& knowledge_folder, const std::string& chat_id,
                     const core::chats::Message& stored, std::vector<std::string> decoded) {
  KeptFiles kept;
  const std::size_t count = std::min(stored.files.size(), decoded.size());
  for (std::size_t i = 0; i < count; ++i) {
    auto copy = keep_for_agent(knowledge_folder, chat_id, stored.id, stored.files[i], decoded[i]);
    // Swapping with an empty string gives the memory back at once; clear() would keep the capacity
    // until the end.
    std::string().swap(decoded[i]);
    if (copy.ok())
      kept.copies.push_back(std::move(copy).value());
    else
      kept.refused.push_back(std::move(copy).error().message);
  }
  return kept;
}

}  // namespace quorvel::uploads
