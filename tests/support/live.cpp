/*
 * Picks the page's live messages out of the frames the fake stream received, and builds the reply
 * that opens a room.
 */
#include "support/live.hpp"

namespace quorvel::testing {

using json = nlohmann::json;

std::vector<json> said(const FakeApi& fake, const std::string& type) {
  std::vector<json> found;
  for (const auto& frame : fake.ws_received()) {
    if (!frame.starts_with(live_prefix)) continue;
    // With exceptions off, bad JSON parses to a discarded value, which is no object and so is
    // skipped.
    auto message = json::parse(frame.substr(live_prefix.size()), nullptr, false);
    if (message.is_object() && message.value("type", "") == type) found.push_back(std::move(message));
  }
  return found;
}

bool asked_to_open(const FakeApi& fake, const json& item) {
  for (const auto& message : said(fake, "open"))
    if (message["item"] == item) return true;
  return false;
}

std::string opened_as_keeper(const json& item) {
  return live_prefix + json{{"type", "opened"}, {"item", item}, {"keeper", true}, {"updates", json::array()}, {"seq", 0}}.dump();
}

}  // namespace quorvel::testing
