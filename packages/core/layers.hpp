#pragma once
// A repository's layers, base first: named descriptions of which files each holds, by which a
// pull request's changed files are placed for reading.

#include <optional>
#include <string>
#include <vector>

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
        json::field<&Layer::description>("description", "Which files it holds, in markdown, 1 to 300 characters."))
        .closed();
  }
  friend bool operator==(const Layer&, const Layer&) = default;
};
QV_JSON(Layer);

// The server's answer to reading or replacing a repository's layers.
struct Layers {
  std::vector<Layer> layers;

  static constexpr auto describe() {
    return json::record<Layers>("A repository's layers, base first.",
                                json::field<&Layers::layers>("layers", "In the order its changed files are read."));
  }
};
QV_JSON(Layers);

// One layer of a list to keep: with the id of a layer to keep it, without one to add it. Read as
// an object of its own keys or as the array [id or null, name, description].
struct NewLayer {
  std::optional<std::string> id;
  std::string name;
  std::string description;

  static constexpr auto describe() {
    return json::record<NewLayer>(
               "A layer of the list to keep: with its id to keep that layer, without one to add it.",
               json::field<&NewLayer::id>("id", "The id of the layer to keep; none for a layer to add."),
               json::field<&NewLayer::name>("name", "One line, 1 to 40 characters, never \"Other\"."),
               json::field<&NewLayer::description>("description",
                                                   "Which files it holds, in markdown, 1 to 300 characters."))
        .closed();
  }
  friend bool operator==(const NewLayer&, const NewLayer&) = default;
};
QV_JSON(NewLayer);

// The entry that keeps a layer as it is, when a list is sent back.
inline NewLayer copy_layer(const Layer& layer) { return {layer.id, layer.name, layer.description}; }

}  // namespace quorvel::core::layers
