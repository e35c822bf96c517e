#pragma once
// The page's live messages on the fake change stream: what the page said there, and the answers a
// test gives for a room.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"

namespace quorvel::testing {

// Live frames travel on the change stream behind this prefix.
inline const std::string live_prefix = "live:";

// The page's live messages of the given type, in the order the stream received them.
std::vector<nlohmann::json> said(const FakeApi& fake, const std::string& type);

// Whether the page asked to open the room of the item ({"kind": …, "id": …}).
bool asked_to_open(const FakeApi& fake, const nlohmann::json& item);

// The stream's answer that opens the item's room with this window as its keeper.
std::string opened_as_keeper(const nlohmann::json& item);

}  // namespace quorvel::testing
