#pragma once
// The GitHub tools: how the assistant keeps the org's list of repositories and each one's layers,
// saves the org's GitHub token and asks GitHub's GraphQL API through the org's server. Each goes
// through the same use-case as the page's repository commands; query_github alone calls the server
// itself.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/edits.hpp"
#include "core/github.hpp"
#include "core/json/record.hpp"
#include "core/layers.hpp"

namespace quorvel::mcp {

class Router;

namespace github {

namespace json = quorvel::core::json;

// The most characters (code points of its compact JSON) of GitHub's answer that one call reads.
inline constexpr std::size_t answer_ceiling = 100000;

inline constexpr std::string_view listed_repository =
    "The repository's name, from list_repositories: \"veskand/quorvel\".";
inline constexpr std::string_view layer_id = "The layer's id, from list_repository_layers.";

struct RepositoryList {
  std::vector<core::github::Repository> repositories;
  static constexpr auto describe() {
    return json::record<RepositoryList>(
        "The org's repositories:\n\n```json\n"
        R"({ "repositories": [{ "owner": "veskand", "name": "quorvel", … }] })"
        "\n```",
        json::field<&RepositoryList::repositories>("repositories"));
  }
};
QV_JSON(RepositoryList);

struct AddRepositoryArgs {
  std::string repository;
  std::string description;
  std::optional<std::string> context;
  static constexpr auto describe() {
    return json::record<AddRepositoryArgs>(
               "",
               json::field<&AddRepositoryArgs::repository>(
                   "repository",
                   "Its name on GitHub, \"veskand/quorvel\", or its address, \"https://github.com/veskand/quorvel\"."),
               json::field<&AddRepositoryArgs::description>(
                   "description", "What it is, at most 300 characters: \"The desktop app and its API\"."),
               json::field<&AddRepositoryArgs::context>(
                   "context",
                   "What to know when reading it, at most 4,000 characters: where features land, how\n"
                   "releases are tagged, what to skip. Left out for nothing.")
                   .or_default())
        .closed();
  }
};
QV_JSON(AddRepositoryArgs);

struct UpdateRepositoryArgs {
  std::string repository;
  std::string description;
  std::optional<std::string> context;
  static constexpr auto describe() {
    return json::record<UpdateRepositoryArgs>(
               "", json::field<&UpdateRepositoryArgs::repository>("repository", listed_repository),
               json::field<&UpdateRepositoryArgs::description>("description", "What it is, replacing what it said."),
               json::field<&UpdateRepositoryArgs::context>(
                   "context", "What to know when reading it, replacing what it said; left out or blank for nothing.")
                   .or_default())
        .closed();
  }
};
QV_JSON(UpdateRepositoryArgs);

struct RepositoryArgs {
  std::string repository;
  static constexpr auto describe() {
    return json::record<RepositoryArgs>("", json::field<&RepositoryArgs::repository>("repository", listed_repository))
        .closed();
  }
};
QV_JSON(RepositoryArgs);

struct AddLayerArgs {
  std::string repository;
  std::string name;
  std::string description;
  std::optional<json::usize> place;
  static constexpr auto describe() {
    return json::record<AddLayerArgs>(
               "", json::field<&AddLayerArgs::repository>("repository", listed_repository),
               json::field<&AddLayerArgs::name>(
                   "name", "One line, 1 to 40 characters, unique in the repository whatever its case, never \"Other\"."),
               json::field<&AddLayerArgs::description>(
                   "description",
                   "Which files it holds, in markdown, 1 to 300 characters: name folders and kinds of files\n"
                   "(\"SQL migrations under `api/migrations`\"), which is how a changed file is placed in it."),
               json::field<&AddLayerArgs::place>("place", "Where it goes in the order, 1 for first; last when left out.")
                   .or_default())
        .closed();
  }
};
QV_JSON(AddLayerArgs);

struct UpdateLayerArgs {
  std::string repository;
  std::string layer;
  std::optional<std::string> name;
  std::optional<json::usize> place;
  static constexpr auto describe() {
    return json::record<UpdateLayerArgs>(
               "", json::field<&UpdateLayerArgs::repository>("repository", listed_repository),
               json::field<&UpdateLayerArgs::layer>("layer", layer_id),
               json::field<&UpdateLayerArgs::name>("name", "Its new name; left out, it keeps its own.").or_default(),
               json::field<&UpdateLayerArgs::place>("place",
                                                    "Where it moves in the order, 1 for first; left out, it stays.")
                   .or_default())
        .closed();
  }
};
QV_JSON(UpdateLayerArgs);

struct EditLayerArgs {
  std::string repository;
  std::string layer;
  std::vector<core::edits::Edit> edits;
  static constexpr auto describe() {
    return json::record<EditLayerArgs>(
               "", json::field<&EditLayerArgs::repository>("repository", listed_repository),
               json::field<&EditLayerArgs::layer>("layer", layer_id),
               json::field<&EditLayerArgs::edits>("edits", "The changes to its description, made in turn."))
        .closed();
  }
};
QV_JSON(EditLayerArgs);

struct LayerArgs {
  std::string repository;
  std::string layer;
  static constexpr auto describe() {
    return json::record<LayerArgs>("", json::field<&LayerArgs::repository>("repository", listed_repository),
                                   json::field<&LayerArgs::layer>("layer", layer_id))
        .closed();
  }
};
QV_JSON(LayerArgs);

struct GithubTokenArgs {
  std::string token;
  static constexpr auto describe() {
    return json::record<GithubTokenArgs>(
               "", json::field<&GithubTokenArgs::token>(
                       "token",
                       "A fine-grained personal access token, read-only, on the org's repositories: \"github_pat_11A…\"; "
                       "empty to remove it."))
        .closed();
  }
};
QV_JSON(GithubTokenArgs);

// A JSON object whose members are any values, kept in the order given.
struct Members {
  json::Value value = json::Value::object();
};

struct QueryGithubArgs {
  std::string query;
  std::optional<Members> variables;
  static constexpr auto describe() {
    return json::record<QueryGithubArgs>(
               "",
               json::field<&QueryGithubArgs::query>(
                   "query",
                   "A GraphQL document of GitHub's API v4: one or more queries and their fragments, never a mutation "
                   "or a\nsubscription. Pass values as `$variables` rather than writing them in."),
               json::field<&QueryGithubArgs::variables>(
                   "variables",
                   "The query's variables by name: `{ \"q\": \"repo:veskand/quorvel is:pr is:merged "
                   "merged:>=2026-01-01\" }`.")
                   .or_default())
        .closed();
  }
};
QV_JSON(QueryGithubArgs);

struct GithubAnswer {
  json::Value data;
  std::optional<std::vector<json::Value>> errors;
  static constexpr auto describe() {
    return json::record<GithubAnswer>(
        "GitHub's answer, as it came:\n\n```json\n"
        R"({ "data": { "repository": null },)"
        "\n"
        R"(  "errors": [{ "type": "NOT_FOUND", "path": ["repository"], "message": "Could not resolve to a Repository with the name 'veskand/gone'." }] })"
        "\n```",
        json::field<&GithubAnswer::data>("data", "What it read, in the query's shape; null when it read nothing.")
            .or_default(),
        json::field<&GithubAnswer::errors>(
            "errors", "What it couldn't read, each with its `message` and `path`; none when it read it all.")
            .left_out_when_absent());
  }
};
QV_JSON(GithubAnswer);

// The list to write back after one layer's change: every layer read, in order, carrying its id;
// the one of `id` taken out and put back at its new place, with a given name or description in
// place of its own. A place of 1 is first, 0 or past the end is last, none keeps its index. None
// when no layer has the id (compared byte for byte).
std::optional<std::vector<core::layers::NewLayer>> change_layer(const std::vector<core::layers::Layer>& layers,
                                                                std::string_view id, std::optional<json::usize> place,
                                                                std::optional<std::string> name,
                                                                std::optional<std::string> description);

// The sentence for an answer that the ceiling refuses.
std::string over_ceiling(std::size_t characters);

}  // namespace github

// The eleven GitHub tools, in their order.
Router github_tool_router();

}  // namespace quorvel::mcp
