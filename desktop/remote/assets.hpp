#pragma once
// The organisation's library, under "/v1/orgs/" and the scope's organisation: what each file is,
// not its bytes.

#include <cstdint>
#include <optional>
#include <string>

#include "core/assets/asset.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::assets {

// What a list asks for; each value is sent only when set.
struct Filter {
  std::optional<core::assets::Kind> kind;
  std::optional<core::assets::Purpose> purpose;
  std::optional<bool> shipped;
  std::optional<std::string> tag;
  std::optional<std::string> search;
  std::optional<std::string> from;
  std::optional<std::uint32_t> limit;
};

// GET "/assets" with kind, purpose, shipped, tag, search, from and limit, in this order.
Task<core::assets::AssetPage> list(const cloud::Scope& scope, const Filter& filter);
// GET "/assets/" + id; nothing when the library has no such asset.
Task<std::optional<core::assets::Asset>> asset(const cloud::Scope& scope, const std::string& id);

}  // namespace quorvel::remote::assets
