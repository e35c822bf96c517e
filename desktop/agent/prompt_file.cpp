/*
 * Writes a prompt to a freshly named file and ties the file's life to an object that unlinks it on
 * destruction. The coroutine picks the folder, then hands the synchronous writer to the blocking
 * pool. Ownership moves with the object, and an empty path means there is nothing to remove.
 */
#include "agent/prompt_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/paths.hpp"
#include "runtime/blocking.hpp"
#include "storage/descriptor.hpp"
#include "text/uuid.hpp"

namespace quorvel::agent {

namespace {

using quorvel::core::fail;

std::string system_error(int error) { return std::error_code(error, std::generic_category()).message(); }

void remove_quietly(const std::filesystem::path& path) {
  if (!path.empty()) ::unlink(path.c_str());
}

}  // namespace

std::filesystem::path prompt_folder() { return paths::temp_folder(); }

PromptFile& PromptFile::operator=(PromptFile&& other) noexcept {
  // Without this check, assigning an object to itself would unlink the file it still owns.
  if (this != &other) {
    remove_quietly(path_);
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

PromptFile::~PromptFile() { remove_quietly(path_); }

quorvel::core::Result<PromptFile> write_prompt_file_in(const std::filesystem::path& folder, std::string_view text) {
  auto path = folder / ("quorvel-prompt-" + text::uuid_v4() + ".md");
  file_system::Descriptor fd(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600));
  if (!fd.is_open()) return fail(system_error(errno));
  // From here the file is ours, so any failure removes it.
  PromptFile file(path);
  std::size_t done = 0;
  // A write may take fewer bytes than asked for, so each pass goes on from done.
  while (done < text.size()) {
    auto n = ::write(fd.get(), text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      return fail(system_error(error));
    }
    done += static_cast<std::size_t>(n);
  }
  // Closed by hand so that an error reported only at close still fails the call and removes the
  // file.
  if (fd.close() != 0 && errno != EINTR) return fail(system_error(errno));
  return file;
}

Task<PromptFile> write_prompt_file(std::string text) {
  auto folder = prompt_folder();
  std::optional<quorvel::core::Result<PromptFile>> written;
  // The references stay valid because folder and text live in the coroutine's frame while the work
  // is awaited.
  auto work = [&] { return write_prompt_file_in(folder, text); };
  try {
    auto result = co_await runtime::run_blocking(work);
    written.emplace(std::move(result));
  } catch (...) {
    co_return fail("background task failed");
  }
  co_return std::move(*written);
}

}  // namespace quorvel::agent
