#pragma once
// The GitHub repositories the organisation's product is made in, as the API server lists them for
// the agent and the pull-request views. Nothing here writes to the list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::core::github {

// GitHub's web site, as references, the token check and one sentence name it.
inline constexpr std::string_view web_host = "github.com";
// The owner/name reference that sentences and tool descriptions show as an example.
inline constexpr std::string_view example_reference = "veskand/quorvel";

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

// What a repository reference names: its owner and its name, checked but not yet matched.
struct Reference {
  std::string owner;
  std::string name;
  friend bool operator==(const Reference&, const Reference&) = default;
};

// Reads "owner/name", or the repository's address on GitHub's web site in any of its forms (with
// or without a scheme or "www.", the SSH form, ".git", or a deeper path); the first rule broken is
// the sentence.
Result<Reference> read_reference(std::string_view text);

// Whether a listed repository is the one named, ignoring ASCII letter case.
bool names(const Reference& reference, const Repository& repository);

}  // namespace quorvel::core::github
