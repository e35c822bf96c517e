/*
 * Forwards live events to the AppHandle, which must outlive the relay.
 */
#include "live.hpp"

#include <nlohmann/json.hpp>

#include "app_handle.hpp"

namespace quorvel {

void LiveRelay::emit(std::string_view event, const nlohmann::ordered_json& payload) const { app_->emit(event, payload); }

}  // namespace quorvel
