#pragma once
// The organisation's GitHub pull requests as GitHub has them when asked, and an issue's links to
// the pull requests that carry it out. The API server asks GitHub with the organisation's token.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/record.hpp"

namespace quorvel::core::pulls {

enum class State : std::uint8_t { open, draft, merged, closed };
constexpr auto describe(State) {
  using enum State;
  return json::enumeration<State>("", json::word(open, "open"), json::word(draft, "draft"),
                                  json::word(merged, "merged"), json::word(closed, "closed"));
}
QV_JSON(State);

struct Author {
  std::string login;
  std::string avatar_url;

  static constexpr auto describe() {
    return json::record<Author>(
        "Who opened a PR, as GitHub names them. In JSON:\n"
        R"(`{ "login": "octocat", "avatarUrl": "https://avatars.githubusercontent.com/u/583231" }`.)",
        json::field<&Author::login>("login"), json::field<&Author::avatar_url>("avatarUrl"));
  }
};
QV_JSON(Author);

struct Pull {
  std::string repository_id;
  std::string owner;
  std::string name;
  std::uint32_t number = 0;
  std::string title;
  State state{};
  std::string url;
  std::optional<Author> author;
  std::string head_ref;
  std::string base_ref;
  std::string head_sha;
  std::uint32_t additions = 0;
  std::uint32_t deletions = 0;
  std::uint32_t changed_files = 0;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  static constexpr auto describe() {
    return json::record<Pull>(
        "A pull request as GitHub has it now, on one of the org's repositories. In JSON:\n\n```json\n"
        "{\n"
        R"(  "repositoryId": "…",)" "\n"
        R"(  "owner": "veskand",)" "\n"
        R"(  "name": "quorvel",)" "\n"
        R"(  "number": 118,)" "\n"
        R"(  "title": "List the org's pull requests",)" "\n"
        R"(  "state": "open",)" "\n"
        R"(  "url": "https://github.com/veskand/quorvel/pull/118",)" "\n"
        R"(  "author": { "login": "octocat", "avatarUrl": "https://avatars.githubusercontent.com/u/583231" },)" "\n"
        R"(  "headRef": "feat/pulls",)" "\n"
        R"(  "baseRef": "main",)" "\n"
        R"(  "headSha": "4f2a9c1",)" "\n"
        R"(  "additions": 412,)" "\n"
        R"(  "deletions": 37,)" "\n"
        R"(  "changedFiles": 14,)" "\n"
        R"(  "createdAt": 1792000000000,)" "\n"
        R"(  "updatedAt": 1792003600000)" "\n"
        "}\n```",
        json::field<&Pull::repository_id>("repositoryId", "The org's repository it is on (`github::Repository`)."),
        json::field<&Pull::owner>("owner", "The repository's owner and name, as GitHub writes them."),
        json::field<&Pull::name>("name"), json::field<&Pull::number>("number"), json::field<&Pull::title>("title"),
        json::field<&Pull::state>("state"), json::field<&Pull::url>("url", "Its page on GitHub."),
        json::field<&Pull::author>("author", R"(Who opened it; `None` once their account is gone (GitHub's "ghost").)"),
        json::field<&Pull::head_ref>("headRef", "The branch it merges, and the one it merges into."),
        json::field<&Pull::base_ref>("baseRef"),
        json::field<&Pull::head_sha>("headSha", "The commit its branch is at."),
        json::field<&Pull::additions>("additions", "Its lines added and removed, and its files changed."),
        json::field<&Pull::deletions>("deletions"), json::field<&Pull::changed_files>("changedFiles"),
        json::field<&Pull::created_at>("createdAt"), json::field<&Pull::updated_at>("updatedAt"));
  }
};
QV_JSON(Pull);

struct Linked {
  std::string repository_id;
  std::string owner;
  std::string name;
  std::uint32_t number = 0;
  std::string linked_by;
  std::int64_t linked_at = 0;
  std::optional<Pull> pull;

  static constexpr auto describe() {
    return json::record<Linked>(
        "An issue's link to a PR: which, who linked it and when, and the PR as GitHub has it now.",
        json::field<&Linked::repository_id>("repositoryId"), json::field<&Linked::owner>("owner"),
        json::field<&Linked::name>("name"), json::field<&Linked::number>("number"),
        json::field<&Linked::linked_by>("linkedBy", "The member who linked it."),
        json::field<&Linked::linked_at>("linkedAt"),
        json::field<&Linked::pull>("pull",
                                   "The PR now; `None` when GitHub can't see it (deleted, or the token lost access), "
                                   "or\ncouldn't be asked ([`Links::problem`] says why)."));
  }
};
QV_JSON(Linked);

}  // namespace quorvel::core::pulls
