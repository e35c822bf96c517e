#pragma once
// The kinds of the organisation's things a chat message can reference. An idea travels as an
// idea snapshot, a publication as a publication snapshot, every other kind as a plain snapshot.

#include <cstdint>

#include "core/json/record.hpp"

namespace quorvel::core::messages {

enum class AttachmentKind : std::uint8_t { idea, publication, lead, asset, channel, member, setting, strategy };
constexpr auto describe(AttachmentKind) {
  using enum AttachmentKind;
  return json::enumeration<AttachmentKind>("", json::word(idea, "idea"), json::word(publication, "publication"),
                                           json::word(lead, "lead"), json::word(asset, "asset"),
                                           json::word(channel, "channel"), json::word(member, "member"),
                                           json::word(setting, "setting"), json::word(strategy, "strategy"));
}
QV_JSON(AttachmentKind);

}  // namespace quorvel::core::messages
