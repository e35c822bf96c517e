#pragma once
// The product's fixed identity, shared by every mode of the executable.

#include <string_view>

namespace quorvel::core::product {

inline constexpr std::string_view name = "Quorvel";
inline constexpr std::string_view version = "2.17.0";
inline constexpr std::string_view bundle_identifier = "net.veskand.quorvel";

}  // namespace quorvel::core::product
