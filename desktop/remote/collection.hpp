#pragma once
// The monitor's run calls that share the organisation layer's code.

#include <string>
#include <string_view>
#include <variant>

#include "transport/api.hpp"

namespace quorvel::remote::collection {

// Closes a run on the server: its finished record, or the server's conflict text apart when the run
// cannot be finished (already finished, or not this device's).
template <class Run>
Task<std::variant<Run, Conflict>> finish_run(const cloud::Scope& scope, std::string_view run_id) {
  std::string path = "/runs/" + encode(run_id) + "/finish";
  co_return co_await post<std::variant<Run, Conflict>>(scope, path, nlohmann::ordered_json::object());
}

}  // namespace quorvel::remote::collection
