#pragma once
// The topic list of a change notice from the server's change stream.

#include <string_view>
#include <vector>

#include "core/topics.hpp"

namespace quorvel::core::changes {

// The text after "changed:", split at every ","; a piece that names no topic counts as everything.
std::vector<Topic> read_topics(std::string_view list);

}  // namespace quorvel::core::changes
