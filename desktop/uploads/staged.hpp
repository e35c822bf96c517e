#pragma once
// Files the page sends in parts: each part is appended to a private file in the data folder's
// temporary place, so that neither the web view nor the application holds the whole file; the
// command that then names the upload sends the file to the server from the disk.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.hpp"

namespace quorvel::uploads {

// The largest file the page may send, and the largest part of it in one request.
inline constexpr std::uint64_t max_staged_bytes = 1ull << 30;
inline constexpr std::uint64_t max_part_bytes = 16ull << 20;

// A file the page sent whole, on the disk until its last owner lets it go: then it is removed.
class StagedFile {
 public:
  StagedFile(std::filesystem::path path, std::uint64_t size) : path_(std::move(path)), size_(size) {}
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::uint64_t size() const { return size_; }

 private:
  std::filesystem::path path_;
  std::uint64_t size_;
};

// A taken file as its command reads it: the bridge names it in two headers of its own, which it
// takes off any request of the page, and keeps the file until the command has answered.
struct StagedPlace {
  std::filesystem::path path;
  std::uint64_t size = 0;
};
using StagedHeaders = std::map<std::string, std::string>;
void name_staged(StagedHeaders& headers, const StagedFile& file);
void unname_staged(StagedHeaders& headers);
std::optional<StagedPlace> staged_of(const StagedHeaders& headers);

// The uploads under way, each known by the page's id within the window that started it. Any thread.
class StagedUploads {
 public:
  // `folder` is made 0700 when missing; files a killed run left in it are removed.
  explicit StagedUploads(std::filesystem::path folder);
  ~StagedUploads();
  StagedUploads(const StagedUploads&) = delete;
  StagedUploads& operator=(const StagedUploads&) = delete;

  // One part of the file of `total` bytes, at `offset`: the first (at 0) opens the upload. Refused: an
  // id the page does not make, a total over 1 GiB, a part over 16 MiB, past the declared size, out of
  // order or of another size, or of an upload this window did not open. A part sent again whose
  // answer was lost (it ends where the file ends) is taken once. A failed write ends the upload.
  quorvel::core::Result<void> append(std::string_view window, std::string_view id, std::uint64_t offset,
                                     std::uint64_t total, std::string_view bytes);

  // The whole file of the window's upload, which is no longer open: removed once its owners let it go.
  quorvel::core::Result<std::shared_ptr<StagedFile>> take(std::string_view window, std::string_view id);

  // Ends the window's upload and removes its file; false when it had none of that id.
  bool cancel(std::string_view window, std::string_view id);

  // How many uploads are open.
  std::size_t open() const;

 private:
  struct Open {
    int fd = -1;
    std::filesystem::path path;
    std::uint64_t total = 0;
    std::uint64_t received = 0;
  };
  using Key = std::pair<std::string, std::string>;  // window, id

  void close_and_remove(Open& upload);

  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  std::map<Key, Open> open_;
  std::uint64_t made_ = 0;
};

}  // namespace quorvel::uploads
