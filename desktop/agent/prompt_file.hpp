#pragma once
// The file that carries a run's system prompt: a new file of mode 0600 in the user's temporary
// folder, named "quorvel-prompt-" with a fresh version-4 UUID and ".md", removed when the run drops it.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::agent {

// TMPDIR, else /tmp (no other per-user temporary folder on this system).
std::filesystem::path prompt_folder();

// The written prompt file; removing it when dropped (a failure to remove is ignored).
class PromptFile {
 public:
  explicit PromptFile(std::filesystem::path path) : path_(std::move(path)) {}
  PromptFile(PromptFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  PromptFile& operator=(PromptFile&& other) noexcept;
  PromptFile(const PromptFile&) = delete;
  PromptFile& operator=(const PromptFile&) = delete;
  ~PromptFile();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes the text to a new file in the folder (failing when the name exists) and answers it; when
// creating or writing fails, the file is removed and the failure is the system error's own text.
// Blocks: for the blocking pool.
quorvel::core::Result<PromptFile> write_prompt_file_in(const std::filesystem::path& folder, std::string_view text);

// The same in prompt_folder(), run on the blocking pool; "background task failed" when the pool
// could not run it.
Task<PromptFile> write_prompt_file(std::string text);

}  // namespace quorvel::agent
