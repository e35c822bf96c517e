/*
 * Splits a comma-separated list into topics, in order and with repeats kept; an empty list still
 * gives one, everything.
 */
#include "core/changes.hpp"

namespace quorvel::core::changes {

std::vector<Topic> read_topics(std::string_view list) {
  std::vector<Topic> out;
  for (;;) {
    auto comma = list.find(',');
    out.push_back(topic_named(list.substr(0, comma)).value_or(Topic::everything));
    if (comma == std::string_view::npos) return out;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace quorvel::core::changes
