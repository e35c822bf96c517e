/*
 * Describes pull requests and their links to issues as records that read and write JSON through
 * their describe functions. Pull is the centre: a search answers a page of them, and an issue's
 * links each carry one when GitHub could show it. Two closed records go the other way, one to
 * narrow a search and one to name the pull request to link. What a link stores is kept apart from
 * what GitHub says now, so a link can still be shown when GitHub can't be reached.
 */
#pragma once
// The organisation's GitHub pull requests as GitHub has them when asked, and an issue's links to
// the pull requests that carry it out. The API server asks GitHub with the organisation's token.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::pulls {

// One word covers what GitHub tells apart: a draft is also open there, and a merged pull request
// is also closed. Code that fills a Pull has to pick the more telling word, or drafts and merges
// are lost.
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

// A snapshot from the moment GitHub was asked; title, state, head commit and counts can all be out
// of date soon after.
struct Pull {
  std::string repository_id;
  std::string owner;
  std::string name;
  // Unique only within its repository, so a pull request is identified by repository_id and number
  // together, never by the number alone.
  std::uint32_t number = 0;
  std::string title;
  State state{};
  std::string url;
  // Check it before showing a name: a pull request outlives the account that opened it.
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

// Repeats the repository, owner, name and number that Pull also has, so the link can be named, as
// in veskand/quorvel#118, even when pull is none.
struct Linked {
  std::string repository_id;
  std::string owner;
  std::string name;
  std::uint32_t number = 0;
  std::string linked_by;
  std::int64_t linked_at = 0;
  // None has two causes, told apart by the problem of the Links around it: if that is set, GitHub
  // wasn't reached for any link; if not, this one pull request can't be seen.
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

// One page of a search, latest updated first; `next` is GitHub's own cursor.
struct Pulls {
  std::vector<Pull> pulls;
  // To be handed back as it came, since its form is GitHub's to choose; none means there is no
  // further page.
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<Pulls>(
        "One page of the org's PRs, latest updated first.",
        json::field<&Pulls::pulls>("pulls", "The PRs, latest updated first."),
        json::field<&Pulls::next>("next", "The cursor of the next page; null after the last."));
  }
};
QV_JSON(Pulls);

// An issue's links, in the order they were made, and why GitHub couldn't be asked, if it couldn't.
struct Links {
  std::vector<Linked> pulls;
  // A failure to ask GitHub travels as data beside the links and doesn't replace them, so a caller
  // should show both.
  std::optional<std::string> problem;

  static constexpr auto describe() {
    return json::record<Links>(
        "An issue's PRs, in the order they were linked, each with GitHub's present view of it.",
        json::field<&Links::pulls>("pulls", "The links, in the order they were made."),
        json::field<&Links::problem>("problem",
                                     "Why GitHub couldn't be asked at all (no token yet, a refusal); the links show "
                                     "either way."));
  }
};
QV_JSON(Links);

// Which pull requests a search covers; {} covers every listed repository's.
struct PullFilter {
  // The limit of 200 characters stands in the field's description; the member itself is a plain
  // string.
  std::optional<std::string> search;
  // The org's own id for the repository, not its owner and name on GitHub.
  std::optional<std::string> repository_id;

  static constexpr auto describe() {
    return json::record<PullFilter>(
               "Which PRs the picker searches. In JSON: "
               R"(`{ "search": "hiring", "repositoryId": "…" }`, or `{}` for every PR.)",
               json::field<&PullFilter::search>("search",
                                                "Words the PRs hold (GitHub's search), up to 200 characters."),
               json::field<&PullFilter::repository_id>(
                   "repositoryId",
                   "Only this repository's PRs (an id from list_repositories); every listed one's when left out."))
        .closed();
  }
  friend bool operator==(const PullFilter&, const PullFilter&) = default;
};
QV_JSON(PullFilter);

// A pull request to link, by `url` alone or by `repositoryId` with `number`; the server decides.
struct PullNamed {
  // All three are optional because either way of naming leaves something out; the type allows any
  // mix, so code that builds one should set url alone, or the other two together.
  std::optional<std::string> url;
  std::optional<std::string> repository_id;
  // Optional so that a number not given can't be mistaken for 0.
  std::optional<std::uint32_t> number;

  static constexpr auto describe() {
    // Members marked left_out_when_absent are dropped on writing, where an absent optional member
    // is otherwise written as null. Naming by address thus sends {"url":"veskand/quorvel#118"} and
    // no other key.
    return json::record<PullNamed>(
               "A PR, named one of two ways, as the API takes it. In JSON: "
               R"(`{ "url": "veskand/quorvel#118" }`, `{ "url": "https://github.com/veskand/quorvel/pull/118" }`)"
               R"( or `{ "repositoryId": "…", "number": 118 }`.)",
               json::field<&PullNamed::url>("url",
                                            "The PR's reference (owner/name#number) or its web address on GitHub; "
                                            "leave the other two out then.")
                   .left_out_when_absent(),
               json::field<&PullNamed::repository_id>(
                   "repositoryId", "The org's repository it is on (an id from list_repositories), with its `number`.")
                   .left_out_when_absent(),
               json::field<&PullNamed::number>("number", "Its number on that repository.").left_out_when_absent())
        .closed();
  }
  friend bool operator==(const PullNamed&, const PullNamed&) = default;
};
QV_JSON(PullNamed);

}  // namespace quorvel::core::pulls
