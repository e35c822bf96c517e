/*
 * Reads a whole file and answers its text without surrounding whitespace, or nothing when it can't
 * be read or is blank.
 */
#include "run_marker.hpp"

#include <fstream>
#include <sstream>

namespace quorvel::monitor {

std::optional<std::string> read_run_marker(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::string s = text.str();
  auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return std::nullopt;
  auto last = s.find_last_not_of(" \t\r\n\f\v");
  // Both ends are inclusive: " ab\n" has first 1 and last 2, so 2 characters.
  return s.substr(first, last - first + 1);
}

}  // namespace quorvel::monitor
