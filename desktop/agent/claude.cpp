/*
 * Lists the places where a program named claude may lie and returns the first that is a regular
 * file. claude_search reads the environment into a ClaudeSearch, claude_candidates turns that into
 * paths without touching the disk, and find_claude tests them in order. With the environment read
 * apart, the search can also run on values a caller makes up.
 */
#include "agent/claude.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quorvel::agent {

namespace {

std::optional<std::filesystem::path> user_home() {
  // A HOME set to nothing counts as unset and falls through to the user record.
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when it has no size to report, hence the fallback. The strings of entry lie
  // in this buffer, so pw_dir is copied into a path before the buffer goes.
  std::string buffer(size > 0 ? static_cast<std::size_t>(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
    return std::nullopt;
  return std::filesystem::path(found->pw_dir);
}

bool names_a_file(const std::filesystem::path& path) {
  struct stat s {};
  return ::stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

}  // namespace

std::vector<std::filesystem::path>& claude_fixed_folders() {
  static std::vector<std::filesystem::path> folders{"/opt/homebrew/bin", "/usr/local/bin"};
  return folders;
}

ClaudeSearch claude_search() {
  ClaudeSearch search;
  if (const char* p = std::getenv("PATH")) search.path = p;
  search.home = user_home();
  search.fixed = claude_fixed_folders();
  return search;
}

std::vector<std::filesystem::path> claude_candidates(const ClaudeSearch& search) {
  std::vector<std::filesystem::path> out;
  if (search.path) {
    std::string_view rest = *search.path;
    while (true) {
      auto colon = rest.find(':');
      // On the last piece colon is npos and substr takes all that is left.
      out.push_back(std::filesystem::path(rest.substr(0, colon)) / "claude");
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  if (search.home) {
    out.push_back(*search.home / ".local/bin" / "claude");
    out.push_back(*search.home / ".claude/local" / "claude");
  }
  for (const auto& folder : search.fixed) out.push_back(folder / "claude");
  return out;
}

std::optional<std::filesystem::path> find_claude(const ClaudeSearch& search) {
  for (auto& candidate : claude_candidates(search))
    if (names_a_file(candidate)) return candidate;
  return std::nullopt;
}

std::optional<std::filesystem::path> find_claude() { return find_claude(claude_search()); }

}  // namespace quorvel::agent
