/*
 * Reads the marker file and trims whitespace at both ends only.
 */
#include "workers/run_marker.hpp"

#include "storage/file_system.hpp"

namespace quorvel::monitor {

std::optional<std::string> read_run_marker(const std::filesystem::path& path) {
  auto text = file_system::read_file(path);
  if (!text) return std::nullopt;
  const std::string& s = *text;
  auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return std::nullopt;
  auto last = s.find_last_not_of(" \t\r\n\f\v");
  // For "  run-7\n" first is 2 and last is 6: five characters.
  return s.substr(first, last - first + 1);
}

}  // namespace quorvel::monitor
