#pragma once
// The organisation's ideas, under "/v1/orgs/" and the scope's organisation.

#include <cstdint>
#include <optional>
#include <string>

#include "core/ideas.hpp"
#include "remote/http/api.hpp"

namespace quorvel::remote::ideas {

// What a list asks for; each value is sent only when set.
struct Filter {
  std::optional<std::string> group;
  std::optional<std::string> tag;
  std::optional<std::string> search;
  std::optional<std::string> from;
  std::optional<std::uint32_t> limit;
};

// GET "/ideas" with group, tag, search, from and limit, in this order.
Task<core::ideas::IdeaPage> list(const cloud::Scope& scope, const Filter& filter);
// GET "/ideas/" + id; nothing when the server has no such idea.
Task<std::optional<core::ideas::Idea>> idea(const cloud::Scope& scope, const std::string& id);

}  // namespace quorvel::remote::ideas
