#include "integrations/time_zone.hpp"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "core/texts.hpp"

namespace quorvel {

namespace {

bool usable(const std::string& name) { return !name.empty() && name.size() <= 64; }

}  // namespace

std::optional<std::string> system_time_zone() {
  // The C library caches the zone; a change since the process started is read afresh.
  ::tzset();
  std::error_code ec;
  auto target = std::filesystem::read_symlink("/etc/localtime", ec);
  if (!ec) {
    auto text = target.string();
    if (auto at = text.find("zoneinfo/"); at != std::string::npos) {
      auto name = text.substr(at + 9);
      if (usable(name)) return name;
    }
  }
  std::ifstream in("/etc/timezone");
  std::string line;
  if (in && std::getline(in, line)) {
    auto name = std::string(quorvel::core::trim(line));
    if (usable(name)) return name;
  }
  return std::nullopt;
}

}  // namespace quorvel
