#pragma once
// Where the Claude Code program lies: the folders of PATH, two under the user's home, then fixed
// folders, the first regular file named "claude" among them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::agent {

// What the search looks through, in this order.
struct ClaudeSearch {
  std::optional<std::string> path;                 // PATH as set; none when unset
  std::optional<std::filesystem::path> home;       // none when the user's home is not known
  std::vector<std::filesystem::path> fixed;        // folders tried last
};

// The folders tried after PATH and the home folder; tests replace them.
std::vector<std::filesystem::path>& claude_fixed_folders();

// PATH, HOME (else the system's record of the user) and the fixed folders of this process.
ClaudeSearch claude_search();

// Every place looked at, in order: each PATH piece (an empty one gives the relative "claude"), then
// HOME/.local/bin/claude and HOME/.claude/local/claude, then each fixed folder's "claude".
std::vector<std::filesystem::path> claude_candidates(const ClaudeSearch& search);

// The first candidate that is a regular file once symbolic links are followed; whether it may be run
// is left to starting it.
std::optional<std::filesystem::path> find_claude(const ClaudeSearch& search);
std::optional<std::filesystem::path> find_claude();

}  // namespace quorvel::agent
