#pragma once
// The one-statement bulk requests: the server acts on a whole selection at once, the ids sent in
// chunks of at most 1000, one chunk after another.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/bulk.hpp"
#include "transport/api.hpp"

namespace quorvel::remote {

// What a run of chunks came to: the ids of the answered chunks, in order, how many chunks were
// answered, and the first failure's sentence. The chunks after a failure are not sent; those
// before it stay applied on the server, though their ids are no answer of their own.
struct Chunked {
  std::vector<std::string> ids;
  std::size_t answered = 0;
  std::optional<quorvel::core::Error> failure;
};

// POST path with {"from": "all"}, or {"from": "ids", "ids": [...]} a chunk; each answer CancelledIds.
awaitable<Chunked> cancel_many(const cloud::Scope& scope, std::string_view path,
                               const quorvel::core::bulk::Schedules& selection);
awaitable<Chunked> cancel_many(const cloud::Scope& scope, std::string_view path,
                               const quorvel::core::bulk::Proposals& selection);

namespace review {

// POST path with {"from": "review", "importance": …} or a chunk of {"from": "ids", "ids": [...]},
// the extra members appended to each body; each answer UpdatedIds.
awaitable<Chunked> update_many(const cloud::Scope& scope, std::string_view path,
                               const quorvel::core::bulk::Activities& selection,
                               const nlohmann::ordered_json& extra = nlohmann::ordered_json::object());

}  // namespace review

}  // namespace quorvel::remote
