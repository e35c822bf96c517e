#pragma once
// The GitHub repositories the organisation's product is made in, as the API server lists them for
// the agent and the pull-request views. Nothing here writes to the list.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::github {

struct Repository {
  std::string id;
  std::string owner;
  std::string name;
  std::string description;
  std::optional<std::string> context;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  static constexpr auto describe() {
    return json::record<Repository>(
        "One GitHub repository the organisation's product is made in.",
        json::field<&Repository::id>("id", "Its id, given when it was added, kept through renames and moves."),
        json::field<&Repository::owner>("owner", "Its owner on GitHub, a user or an organization, as it was given."),
        json::field<&Repository::name>("name", "Its name on GitHub, as it was given."),
        json::field<&Repository::description>("description", "What it is, in a line."),
        json::field<&Repository::context>(
            "context", "What to know when reading it (where features land, how releases are tagged, what to "
                       "skip); null when there is nothing."),
        json::field<&Repository::created_at>("createdAt", "When it was added (milliseconds since 1970)."),
        json::field<&Repository::updated_at>("updatedAt", "When it last changed (milliseconds since 1970)."));
  }
  friend bool operator==(const Repository&, const Repository&) = default;
};
QV_JSON(Repository);

// GET /repositories, in the server's order.
struct Repositories {
  std::vector<Repository> repositories;

  static constexpr auto describe() {
    return json::record<Repositories>("The organisation's repositories.",
                                      json::field<&Repositories::repositories>("repositories", "In the server's order."));
  }
};
QV_JSON(Repositories);

}  // namespace quorvel::core::github
