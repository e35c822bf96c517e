#pragma once
// Where an issue stands. The first four words are the open statuses, the last two the closed ones.

#include <cstdint>

#include "core/json/record.hpp"

namespace quorvel::core::issues::status {

enum class Status : std::uint8_t { backlog, todo, in_progress, in_review, done, canceled };
constexpr auto describe(Status) {
  using enum Status;
  return json::enumeration<Status>("", json::word(backlog, "backlog"), json::word(todo, "todo"),
                                   json::word(in_progress, "in-progress"), json::word(in_review, "in-review"),
                                   json::word(done, "done"), json::word(canceled, "canceled"));
}
QV_JSON(Status);

constexpr bool is_open(Status status) { return status != Status::done && status != Status::canceled; }

}  // namespace quorvel::core::issues::status
