/*
 * Receives a file in parts, possibly out of order, into one staged file on disk that may be taken
 * before it is whole. StagedUploads holds the open uploads, keyed by window and id, and writes
 * each part at its offset; StagedFile tells waiters how many bytes are there from the start
 * without a gap. append moves that count on through arrived(), and a failed write or a cancel ends
 * it through broke(). A table of live StagedFile objects lets staged_file turn a path back into
 * its object.
 */
#include "uploads/staged.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace quorvel::uploads {

namespace {

namespace fs = std::filesystem;
using quorvel::core::fail;
using quorvel::core::Result;

constexpr std::string_view file_prefix = "upload-";

// The page makes its ids from letters, digits and dashes; anything else is no upload of ours.
bool page_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string unknown(std::string_view id) { return "no upload " + std::string(id) + " is open in this window"; }

Result<void> write_all(int fd, std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno, so it is reported as EIO instead of being tried
    // for ever.
    if (n <= 0) return fail(std::string("the file couldn't be kept: ") + std::strerror(n < 0 ? errno : EIO));
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return {};
}

// The staged files alive, as the files arriving hold them: what tells one of them from another kind of
// arriving file without type information at run time.
struct Live {
  std::mutex mutex;
  std::set<const cloud::Arriving*> files;
};

Live& live() {
  static Live l;
  return l;
}

constexpr std::string_view path_header = "x-quorvel-staged-path";
constexpr std::string_view size_header = "x-quorvel-staged-size";

}  // namespace

std::shared_ptr<StagedFile> staged_file(const fs::path& path) {
  auto arriving = cloud::arriving_at(path);
  if (!arriving) return nullptr;
  auto& l = live();
  std::lock_guard guard(l.mutex);
  // Only StagedFile's constructor adds to this set, which is what makes the downcast below valid.
  if (!l.files.contains(arriving.get())) return nullptr;
  return std::static_pointer_cast<StagedFile>(std::move(arriving));
}

void name_staged(StagedHeaders& headers, const StagedFile& file) {
  headers[std::string(path_header)] = file.path().string();
  headers[std::string(size_header)] = std::to_string(file.size());
}

void unname_staged(StagedHeaders& headers) {
  headers.erase(std::string(path_header));
  headers.erase(std::string(size_header));
}

std::optional<StagedPlace> staged_of(const StagedHeaders& headers) {
  auto path = headers.find(std::string(path_header));
  auto size = headers.find(std::string(size_header));
  if (path == headers.end() || size == headers.end()) return std::nullopt;
  return StagedPlace{path->second, std::stoull(size->second)};
}

StagedFile::StagedFile(fs::path path, std::uint64_t size) : path_(std::move(path)), size_(size) {
  auto& l = live();
  std::lock_guard guard(l.mutex);
  l.files.insert(this);
}

StagedFile::~StagedFile() {
  {
    auto& l = live();
    std::lock_guard guard(l.mutex);
    l.files.erase(this);
  }
  cloud::leave_arriving(path_);
  std::error_code ec;
  fs::remove(path_, ec);
}

std::uint64_t StagedFile::there() const {
  std::lock_guard guard(mutex_);
  return there_;
}

bool StagedFile::broken() const {
  std::lock_guard guard(mutex_);
  return broken_;
}

std::vector<std::function<void()>> StagedFile::woken(std::unique_lock<std::mutex>& lock) {
  // The list is emptied before the lock goes, so each waiter is called once and asks again through
  // when_more if it wants more.
  auto wake = std::move(waiting_);
  waiting_.clear();
  lock.unlock();
  return wake;
}

void StagedFile::when_more(std::uint64_t had, std::function<void()> wake) {
  std::unique_lock lock(mutex_);
  // With 10 of 30 bytes there, a caller that had 10 waits and one that had 5 is woken at once. A
  // whole or broken file wakes any caller, since nothing more will arrive to do it.
  if (there_ > had || broken_ || there_ == size_) {
    lock.unlock();
    wake();
    return;
  }
  waiting_.push_back(std::move(wake));
}

void StagedFile::arrived(std::uint64_t there) {
  std::unique_lock lock(mutex_);
  there_ = there;
  // Woken outside the lock: a waiter may read at once.
  for (auto& wake : woken(lock)) wake();
}

void StagedFile::broke() {
  std::unique_lock lock(mutex_);
  broken_ = true;
  for (auto& wake : woken(lock)) wake();
}

StagedUploads::StagedUploads(fs::path folder) : folder_(std::move(folder)) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
  // A killed run's parts are of no use: nobody can take them any more.
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    // Everything with the prefix goes, whichever process made it, so one folder serves one
    // StagedUploads at a time.
    if (entry.path().filename().string().starts_with(file_prefix)) fs::remove(entry.path(), ec);
  }
}

StagedUploads::~StagedUploads() {
  std::lock_guard guard(mutex_);
  for (auto& [key, upload] : open_) close_and_remove(upload);
}

// A taken file is removed now too, though its taker still holds it: no more of it will come.
void StagedUploads::close_and_remove(Open& upload) {
  // Callers hold mutex_, so the waiters that broke() wakes run while it is held.
  upload.fd.close();
  upload.file->broke();
  std::error_code ec;
  fs::remove(upload.file->path(), ec);
}

Result<void> StagedUploads::append(std::string_view window, std::string_view id, std::uint64_t offset,
                                   std::uint64_t total, std::string_view bytes) {
  if (!page_id(id)) return fail("the upload's id is not one the page makes");
  if (total > max_staged_bytes) return fail("the file is over 1 GiB");
  if (bytes.size() > max_part_bytes) return fail("a part is over 16 MiB");
  // Subtracting instead of adding keeps a huge offset from wrapping round: at offset 90 of 100, 11
  // bytes are refused because 11 > 10.
  if (offset > total || bytes.size() > total - offset) return fail("the part goes past the file's declared size");

  std::lock_guard guard(mutex_);
  Key key{std::string(window), std::string(id)};
  auto it = open_.find(key);
  if (it == open_.end()) {
    // Only a part at offset 0 opens an upload, so a later part of a cancelled one is refused and
    // does not start it afresh.
    if (offset != 0) return fail(unknown(id));
    Open upload;
    // The name is built from the process id and a counter, never from the page's id, and O_EXCL
    // refuses a file already there.
    auto path = folder_ / (std::string(file_prefix) + std::to_string(::getpid()) + "-" + std::to_string(++made_));
    upload.fd = file_system::Descriptor(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!upload.fd.is_open()) return fail(std::string("the file couldn't be kept: ") + std::strerror(errno));
    upload.file = std::make_shared<StagedFile>(path, total);
    cloud::enter_arriving(path, upload.file);
    upload.total = total;
    it = open_.emplace(std::move(key), std::move(upload)).first;
  }
  Open& upload = it->second;
  if (total != upload.total) return fail("the part declares another size than its upload");
  const std::uint64_t end = offset + bytes.size();
  auto& parts = upload.parts;
  // parts maps each start to its end; before is the last part starting at or below offset, after
  // the first one above it.
  auto after = parts.upper_bound(offset);
  auto before = after == parts.begin() ? parts.end() : std::prev(after);
  // Sent again after its answer was lost: already here.
  if (before != parts.end() && before->first == offset && before->second == end && !bytes.empty()) return {};
  // A part may touch its neighbours but not share a byte with them. An empty part fits only
  // exactly at received.
  const bool overlaps = bytes.empty() ? offset != upload.received
                                      : offset < upload.received || (before != parts.end() && before->second > offset) ||
                                            (after != parts.end() && after->first < end);
  if (overlaps) {
    return fail("the part at " + std::to_string(offset) + " is out of order: the upload has " +
                std::to_string(upload.received) + " bytes");
  }
  // The part that fills the gap at received is exempt, so the limits can't block an upload from
  // moving on.
  if (offset > upload.received &&
      (end - upload.received > max_ahead_bytes || parts.size() - upload.whole_parts >= max_parts_ahead)) {
    return fail("the part at " + std::to_string(offset) + " is too far ahead: the upload has " +
                std::to_string(upload.received) + " bytes");
  }
  // A refusal above leaves an open upload as it was; a failed write gives the whole upload up.
  if (auto written = write_all(upload.fd.get(), offset, bytes); !written.ok()) {
    close_and_remove(upload);
    open_.erase(it);
    return written;
  }
  // An empty part is never entered: its end would equal its start and the loop below would find it
  // for ever.
  if (!bytes.empty()) {
    parts.emplace(offset, end);
    // The whole start grows over every part that waited for this one.
    const std::uint64_t had = upload.received;
    // With 0-10 and 20-30 there, part 10-20 carries received from 10 to 20 and on to 30, and
    // waiters hear of it once, with 30.
    for (auto next = parts.find(upload.received); next != parts.end(); next = parts.find(upload.received)) {
      upload.received = next->second;
      ++upload.whole_parts;
    }
    if (upload.received != had) upload.file->arrived(upload.received);
  }
  // A taken file is done with here once whole; its taker has it.
  if (upload.taken && upload.received == upload.total) {
    upload.fd.close();
    open_.erase(it);
  }
  return {};
}

Result<std::shared_ptr<StagedFile>> StagedUploads::take(std::string_view window, std::string_view id) {
  std::lock_guard guard(mutex_);
  auto it = open_.find(Key{std::string(window), std::string(id)});
  if (it == open_.end()) return fail(unknown(id));
  Open& upload = it->second;
  if (upload.taken) return fail(unknown(id));
  auto file = upload.file;
  // A whole file leaves the table at once. Otherwise it stays so that further parts find it, and
  // taken makes a second take fail as unknown.
  if (upload.received == upload.total) {
    upload.fd.close();
    open_.erase(it);
  } else {
    upload.taken = true;
  }
  return file;
}

bool StagedUploads::cancel(std::string_view window, std::string_view id) {
  std::lock_guard guard(mutex_);
  auto it = open_.find(Key{std::string(window), std::string(id)});
  if (it == open_.end()) return false;
  close_and_remove(it->second);
  open_.erase(it);
  return true;
}

std::size_t StagedUploads::open() const {
  std::lock_guard guard(mutex_);
  return open_.size();
}

}  // namespace quorvel::uploads
