/*
 * Sends the topics' names as one JSON array in the order given; without a handle it stays silent.
 */
#include "base/announce.hpp"

#include <nlohmann/json.hpp>

#include "base/app_handle.hpp"

namespace quorvel {

void Announcer::operator()(std::span<const quorvel::core::Topic> topics) const {
  if (!app_) return;
  auto names = nlohmann::ordered_json::array();
  for (auto topic : topics) names.push_back(quorvel::core::topic_name(topic));
  app_->emit("monitor-changed", names);
}

}  // namespace quorvel
