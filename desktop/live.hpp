#pragma once
// The live relay: hands the live collaboration messages of the change stream to the page as the
// events `monitor-live`, `monitor-presence` and `monitor-live-reset`.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quorvel {

class AppHandle;

class LiveRelay {
 public:
  explicit LiveRelay(AppHandle& app) : app_(&app) {}

  // Emits one of the three live events; any thread.
  void emit(std::string_view event, const nlohmann::ordered_json& payload) const;

 private:
  AppHandle* app_;
};

}  // namespace quorvel
