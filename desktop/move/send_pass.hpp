#pragma once
// The move of the local data into the organisation: one import on the server, every kind sent in
// key order after what the server already holds, the settings, a check that every key arrived
// (sending again what is missing), and the finish.

#include <cstddef>
#include <vector>

#include "move/move.hpp"
#include "transport/cloud.hpp"
#include "core/result.hpp"
#include "move/local_tables.hpp"
#include "runtime/asio.hpp"

namespace quorvel {

// Record JSON per rows call; a single larger record travels alone.
inline constexpr std::size_t chunk_bytes = 8'000'000;
inline constexpr std::size_t check_page = 1000;

// The page cut into chunks of at most chunk_bytes of compact record JSON, none empty.
std::vector<std::vector<Row>> split_rows(std::vector<Row> page, std::size_t limit = chunk_bytes);

// The finished tables, or the sentence the move failed with.
Task<std::vector<TableReport>> move_to_cloud(const MoveSource& source,
                                                                         const LocalSettings& settings,
                                                                         const cloud::Scope& scope, Reporter report);

}  // namespace quorvel
