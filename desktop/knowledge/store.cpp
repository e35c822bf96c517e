/*
 * Holds the store's in-memory lists and writes bodies to disk. The lists of links and of folder
 * paths each have a mutex, and callers get copies, so nobody keeps a reference into a list that
 * another thread may replace. write_body is independent of the Store object: it fills a temporary
 * file and then renames it over the target.
 */
#include "knowledge/store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "knowledge/error.hpp"
#include "storage/descriptor.hpp"
#include "storage/file_system.hpp"
#include "storage/leftovers.hpp"

namespace quorvel::knowledge {

using core::knowledge::Link;
using quorvel::core::fail;
using quorvel::core::Result;

Result<std::shared_ptr<Store>> Store::open(const asio::any_io_executor& ex, const std::filesystem::path& folder,
                                           std::shared_ptr<db::Database> database) {
  QV_CHECK(file_system::create_folders(folder / "files"));
  QV_CHECK(file_system::create_folders(folder / "links"));
  return std::make_shared<Store>(ex, folder, std::move(database));
}

std::vector<Link> Store::kept_links() const {
  std::lock_guard guard(links_lock_);
  return links_;
}

void Store::set_kept_links(std::vector<Link> links) {
  // Declared outside the locked block, so the former list is freed after the lock is released.
  std::vector<Link> old;
  {
    std::lock_guard guard(links_lock_);
    old.swap(links_);
    links_ = std::move(links);
  }
}

void Store::put_link_first(Link link) {
  std::lock_guard guard(links_lock_);
  // Erasing first keeps each id in the list once, and a link saved again moves to the front.
  std::erase_if(links_, [&](const Link& kept) { return kept.id == link.id; });
  links_.insert(links_.begin(), std::move(link));
}

void Store::drop_link(std::string_view id) {
  std::lock_guard guard(links_lock_);
  std::erase_if(links_, [&](const Link& kept) { return kept.id == id; });
}

std::vector<std::string> Store::folder_paths() const {
  std::lock_guard guard(folders_lock_);
  return folders_;
}

void Store::set_folder_paths(std::vector<std::string> paths) {
  std::vector<std::string> old;
  {
    std::lock_guard guard(folders_lock_);
    old.swap(folders_);
    folders_ = std::move(paths);
  }
}

Result<void> write_body(const std::filesystem::path& folder, std::string_view name, std::string_view bytes) {
  // Hidden, so that neither the kept-file listing nor a folder walk ever shows it, and short, so
  // that a name of the longest length the system allows still has a temporary one.
  const auto temporary = folder / leftovers::part_name();
  file_system::Descriptor held =
      file_system::open_locked_temporary(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (!held.is_open()) return fail(io_error(errno));
  // Its lock is held by a second descriptor until the rename, past the close that answers for the write.
  file_system::Descriptor fd(::dup(held.get()));
  if (!fd.is_open()) {
    // errno is saved before unlink here and in the branches below, since unlink can overwrite the
    // reason to be reported.
    const int dup_errno = errno;
    ::unlink(temporary.c_str());
    return fail(io_error(dup_errno));
  }
  const bool written = file_system::write_all(fd.get(), bytes);
  const int write_errno = errno;
  // close runs whether or not the write succeeded. Its own error counts only after a good write,
  // because some systems report a failed write only at close; otherwise the write's error is
  // reported below.
  if (fd.close() != 0 && written) {
    const int close_errno = errno;
    ::unlink(temporary.c_str());
    return fail(io_error(close_errno));
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return fail(io_error(write_errno));
  }
  const auto target = folder / std::string(name);
  // Both names are in one folder, hence normally on one file system, where rename replaces an
  // existing target in a single step.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int rename_errno = errno;
    ::unlink(temporary.c_str());
    return fail(io_error(rename_errno));
  }
  return {};
}

}  // namespace quorvel::knowledge
