#include "integrations/time_zone.hpp"

#include <ctime>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "connection/cloud.hpp"
#include "core/texts.hpp"
#include "remote/http/api.hpp"
#include "runtime/runtime.hpp"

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

awaitable<void> AppState::share_time_zone() {
  if (!cloud) co_return;
  auto name = system_time_zone();
  if (!name) co_return;
  auto scope = cloud->scope();
  if (!scope) co_return;
  nlohmann::ordered_json change{{"timeZone", *name}};
  // Unsettled: even a signed-out answer leaves the session alone; the call log has it.
  (void)co_await remote::send<nlohmann::ordered_json>(*scope, cloud::Method::put, "/me/settings", change);
}

void report_time_zone(std::shared_ptr<AppState> state) {
  if (!state->cloud) return;
  auto ex = state->cloud->client().executor();
  runtime::spawn(
      ex, [state]() -> awaitable<void> { co_await state->share_time_zone(); }, "time-zone");
}

}  // namespace quorvel
