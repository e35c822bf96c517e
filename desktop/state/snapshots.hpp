#pragma once
// The snapshots a message keeps of what it references: each reference read from the server when
// the message is sent (the leads from the run order's snapshot) and kept as it stood then, so that
// later changes to the thing leave the message as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/attachments.hpp"
#include "core/messages.hpp"
#include "runtime/asio.hpp"
#include "state/lookups.hpp"

namespace quorvel::state::referable {

// "that lead is gone: pick another, or write without it", for each kind's words.
std::string gone(std::string_view what);

// A copy of one part of a strategy document: "strategy" for the whole, a section's name, or a
// section's name, a dot and the name of one of its members (the rest of the path after the first
// dot is one name). Parts are looked up in objects only; nothing when there is no such part.
std::optional<nlohmann::ordered_json> strategy_part(const nlohmann::ordered_json& document, std::string_view path);

// The snapshot of a lead, an asset, a channel, a member, a setting or a strategy, its id the one
// given and its time taken_at; an idea or a publication has a shape of its own and fails.
Task<core::messages::Snapshot> snapshot(Lookups state, core::messages::AttachmentKind kind, std::string id,
                                        std::int64_t taken_at);

}  // namespace quorvel::state::referable

namespace quorvel::state {

// One reference of a message resolved into what the message keeps of it, taken now: an idea's or a
// publication's snapshot of its own, the others' through referable::snapshot. The session is taken
// first, so that signed out every kind fails alike.
Task<core::messages::Attachment> attachment(Lookups state, core::messages::AttachmentRef ref);

}  // namespace quorvel::state
