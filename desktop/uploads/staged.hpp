#pragma once
// Files the page sends in parts: each part is appended to a private file in the data folder's
// temporary place, so that neither the web view nor the application holds the whole file; the
// command that then names the upload sends the file to the server from the disk.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "storage/descriptor.hpp"
#include "transport/arriving.hpp"

namespace quorvel::uploads {

// The largest file the page may send, and the largest part of it in one request.
inline constexpr std::uint64_t max_staged_bytes = 1ull << 30;
inline constexpr std::uint64_t max_part_bytes = 16ull << 20;
// The page sends a few parts at once, so one may come before those ahead of it: it is kept when it
// ends within this many bytes past the whole start, and while no more than so many wait.
inline constexpr std::uint64_t max_ahead_bytes = 64ull << 20;
inline constexpr std::size_t max_parts_ahead = 8;

// A file the page sends, on the disk until its last owner lets it go: then it is removed. It may be
// taken while its parts still arrive, so that it is sent on as it comes. Any thread.
class StagedFile final : public cloud::Arriving {
 public:
  StagedFile(std::filesystem::path path, std::uint64_t size);
  ~StagedFile() override;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::uint64_t size() const { return size_; }

  // How many bytes from the start have come; all of them once whole.
  std::uint64_t there() const override;
  bool whole() const override { return there() == size_; }
  // No more will come: the upload was cancelled, or a part could not be kept.
  bool broken() const override;
  // Calls `wake` once more than `had` bytes are there or none will come: at once when so already.
  void when_more(std::uint64_t had, std::function<void()> wake) override;

  // The upload's own news: bytes kept, or the end of it.
  void arrived(std::uint64_t there);
  void broke();

 private:
  std::vector<std::function<void()>> woken(std::unique_lock<std::mutex>& lock);

  std::filesystem::path path_;
  std::uint64_t size_;
  mutable std::mutex mutex_;
  std::uint64_t there_ = 0;
  bool broken_ = false;
  std::vector<std::function<void()>> waiting_;
};

// The staged file a taken upload named in its headers, while it is kept; none for any other path.
std::shared_ptr<StagedFile> staged_file(const std::filesystem::path& path);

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

  // One part of the file of `total` bytes, at `offset`: the first (at 0) opens the upload; the others
  // may come in any order within the reach above, and count once all before them have come. Refused:
  // an id the page does not make, a total over 1 GiB, a part over 16 MiB, past the declared size, too
  // far ahead, overlapping another part, of another size, or of an upload this window did not open. A
  // part sent again whose answer was lost is taken once. A failed write ends the upload.
  quorvel::core::Result<void> append(std::string_view window, std::string_view id, std::uint64_t offset,
                                     std::uint64_t total, std::string_view bytes);

  // The file of the window's upload, whole or still arriving; once taken, it is removed when its
  // owners let it go, and it can be taken no more. Its parts go on arriving until it is whole.
  quorvel::core::Result<std::shared_ptr<StagedFile>> take(std::string_view window, std::string_view id);

  // Ends the window's upload, taken or not, and removes its file; false when it had none of that id.
  bool cancel(std::string_view window, std::string_view id);

  // How many uploads are open (still arriving).
  std::size_t open() const;

 private:
  struct Open {
    file_system::Descriptor fd;
    std::shared_ptr<StagedFile> file;
    std::uint64_t total = 0;
    std::uint64_t received = 0;  // whole from the start
    // Every part kept, by its offset, to its end: those past `received` wait for the ones before.
    std::map<std::uint64_t, std::uint64_t> parts;
    std::size_t whole_parts = 0;  // of them, within `received`
    bool taken = false;
  };
  using Key = std::pair<std::string, std::string>;  // window, id

  void close_and_remove(Open& upload);

  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  std::map<Key, Open> open_;
  std::uint64_t made_ = 0;
};

}  // namespace quorvel::uploads
