#include "integrations/time_zone.hpp"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "app_state.hpp"
#include "connection/cloud.hpp"
#include "core/texts.hpp"
#include "remote/http/client.hpp"
#include "runtime/runtime.hpp"
#include "state/account.hpp"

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

void report_time_zone(std::shared_ptr<AppState> state) {
  if (!state->cloud) return;
  auto ex = state->cloud->client().executor();
  runtime::spawn(
      ex, [state]() -> awaitable<void> { co_await state->account->share_time_zone(); }, "time-zone");
}

}  // namespace quorvel
