#pragma once
// A repository's layers, base first: named descriptions of which files each holds, by which a
// pull request's changed files are placed for reading.

#include <string>

#include "core/json/record.hpp"

namespace quorvel::core::layers {

inline constexpr std::size_t max_layers = 12;

struct Layer {
  std::string id;
  std::string name;
  std::string description;

  static constexpr auto describe() {
    return json::record<Layer>(
        "One of a repository's layers, as kept.\n\n```json\n"
        R"({ "id": "…", "name": "Schema", "description": "The SQL migrations of the API, under `api/migrations/`." })"
        "\n```",
        json::field<&Layer::id>("id", "Its id, given when it was added, kept through renames and moves."),
        json::field<&Layer::name>("name",
                                  "One line, 1 to 40 characters, unique in the repository whatever its case; "
                                  "\"Other\" is kept for the last group."),
        json::field<&Layer::description>("description", "Which files it holds, in markdown, 1 to 300 characters."));
  }
};
QV_JSON(Layer);

}  // namespace quorvel::core::layers
