#pragma once
// A strategy document as the server answers it, published: the document itself, kept as the JSON
// the server wrote (its sections in the server's order), and the version it is.

#include <optional>

#include "core/json/record.hpp"

namespace quorvel::core::strategy {

struct Versioned {
  json::Value strategy;
  std::optional<json::Value> version;

  static constexpr auto describe() {
    return json::record<Versioned>("A strategy and the version it is.",
                                   json::field<&Versioned::strategy>("strategy"),
                                   json::field<&Versioned::version>("version", "`None` until its first save."))
        .closed();
  }
};
QV_JSON(Versioned);

}  // namespace quorvel::core::strategy
