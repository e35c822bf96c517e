/*
 * Turns a session into one JSON object and back, and swaps it into place on disk. save fills a
 * partial file, syncs and closes it, then renames it; load takes no lock, because the rename
 * changes the name in one step and a reader gets the old file or the new one. save and clear share
 * write_lock_, which orders calls on this object only. Failure messages name session.json even
 * when the step that failed was on the partial file.
 */
#include "transport/session_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "storage/descriptor.hpp"
#include "storage/file_system.hpp"
#include "transport/strict_json.hpp"

namespace quorvel::cloud {

namespace {

// Takes the error number by value, so building the message cannot change it through errno before
// strerror reads it.
std::string failed(const std::filesystem::path& path, int err) {
  return "the session file " + path.string() + " failed: " + std::strerror(err);
}

}  // namespace

std::string write_saved(const Saved& saved) {
  // org starts as null so that the key is written even without an organisation; ordered_json keeps
  // token first.
  nlohmann::ordered_json j{{"token", saved.token}, {"org", nullptr}};
  if (saved.org) j["org"] = *saved.org;
  return j.dump();
}

std::optional<Saved> read_saved(std::string_view text) {
  auto j = read_json_strictly(text);
  if (!j || !j->is_object()) return std::nullopt;
  auto token = j->find("token");
  if (token == j->end() || !token->is_string()) return std::nullopt;
  Saved saved{token->get<std::string>(), std::nullopt};
  if (auto org = j->find("org"); org != j->end()) {
    // A missing org and a null one both mean none, but another type, such as 5, rejects the whole
    // text and its token with it.
    if (org->is_string()) {
      saved.org = org->get<std::string>();
    } else if (!org->is_null()) {
      return std::nullopt;
    }
  }
  return saved;
}

SessionFile::SessionFile(const std::filesystem::path& data_folder) : path_(data_folder / "session.json") {}

std::filesystem::path SessionFile::partial_path() const {
  auto p = path_;
  // Replaces .json with .json.partial, giving session.json.partial. It stays in the same folder,
  // as rename cannot cross file systems.
  p.replace_extension("json.partial");
  return p;
}

quorvel::core::Result<std::optional<Saved>> SessionFile::load() {
  auto bytes = file_system::read_file(path_);
  if (!bytes) {
    if (bytes.error() == std::errc::no_such_file_or_directory) return std::optional<Saved>();
    return quorvel::core::fail(failed(path_, bytes.error().value()));
  }
  // Text that does not read as a session is a success holding none, just like a missing file.
  return read_saved(*bytes);
}

quorvel::core::Result<void> SessionFile::save(const Saved& saved) {
  std::string bytes = write_saved(saved);
  std::lock_guard guard(write_lock_);
  auto partial = partial_path();
  file_system::Descriptor fd(::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd.is_open()) return quorvel::core::fail(failed(path_, errno));
  // A leftover partial file keeps its old mode through open(); set it here.
  while (::fchmod(fd.get(), 0600) != 0) {
    if (errno != EINTR) return quorvel::core::fail(failed(path_, errno));
  }
  if (!file_system::write_all(fd.get(), bytes)) return quorvel::core::fail(failed(path_, errno));
  // On disk before the rename, so that a crash leaves the old session or the new one, never an empty file.
  if (::fsync(fd.get()) != 0) return quorvel::core::fail(failed(path_, errno));
  // Closed by hand and not left to the destructor, so that an error reported on closing stops the
  // rename.
  if (fd.close() != 0) return quorvel::core::fail(failed(path_, errno));
  if (::rename(partial.c_str(), path_.c_str()) != 0) return quorvel::core::fail(failed(path_, errno));
  return {};
}

quorvel::core::Result<void> SessionFile::clear() {
  std::lock_guard guard(write_lock_);
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return quorvel::core::fail(failed(path_, errno));
  return {};
}

}  // namespace quorvel::cloud
