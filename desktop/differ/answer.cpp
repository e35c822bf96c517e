/*
 * Shapes the answer to a question and reads the accepted answer back. Small schema pieces are
 * joined into one file's schema, and answer_schema then applies that to the asked paths. The
 * readers walk the asked paths rather than the answer's map, whose byte order would lose the order
 * of the question. They look up only asked paths, so an extra path in the answer passes here
 * unnoticed and has to be refused by the caller.
 */
#include "differ/answer.hpp"

#include <algorithm>

#include "core/json/codec.hpp"

namespace quorvel::differ::answer {

QV_JSON_DEFINE(Whole)
QV_JSON_DEFINE(Place)
QV_JSON_DEFINE(Ordered)
QV_JSON_DEFINE(KeyedWhole)
QV_JSON_DEFINE(KeyedPlace)
QV_JSON_DEFINE(KeyedOrdered)

namespace {

using Json = nlohmann::ordered_json;

// Derives the required list from the properties themselves, so a member added to a schema becomes
// required with no second list to keep. The names are copied out before properties is moved.
Json file_schema(Json properties) {
  Json required = Json::array();
  for (const auto& [name, schema] : properties.items()) required.push_back(name);
  return {{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)},
          {"additionalProperties", false}};
}

}  // namespace

std::string backquoted(std::string_view path) { return "`" + std::string(path) + "`"; }

Json layer_schema(const std::vector<core::layers::Layer>& layers) {
  Json ids = Json::array();
  for (const auto& layer : layers) ids.push_back(layer.id);
  // Null stands for Other and is always allowed, so with no layers the enum is [null] rather than
  // empty.
  ids.push_back(nullptr);
  return {{"enum", std::move(ids)}};
}

// Stricter than the record behind it, whose unsigned order also reads 0.
Json order_schema() { return {{"type", "integer"}, {"minimum", 1}}; }

Json why_schema() { return {{"type", "string"}, {"minLength", 1}, {"maxLength", core::diffs::max_why_chars}}; }

Json whole_file_schema(const std::vector<core::layers::Layer>& layers) {
  return file_schema({{"layer", layer_schema(layers)}, {"order", order_schema()}, {"why", why_schema()}});
}

Json placing_file_schema(const std::vector<core::layers::Layer>& layers) {
  return file_schema({{"layer", layer_schema(layers)}});
}

Json ordering_file_schema() { return file_schema({{"order", order_schema()}, {"why", why_schema()}}); }

Json answer_schema(const std::vector<std::string>& paths, const Json& file) {
  Json properties = Json::object();
  Json required = Json::array();
  for (const auto& path : paths) {
    // Each path only refers to the one shared definition, so a long list of files doesn't repeat
    // the file schema.
    properties[path] = {{"$ref", "#/$defs/file"}};
    required.push_back(path);
  }
  Json files = {{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)},
                {"additionalProperties", false}};
  return {{"type", "object"},
          {"$defs", {{"file", file}}},
          {"properties", {{"files", std::move(files)}}},
          {"required", Json::array({"files"})},
          {"additionalProperties", false}};
}

core::Result<std::vector<prompt::Placement>> placed(const std::vector<std::string>& paths, const KeyedPlace& answer) {
  std::vector<prompt::Placement> out;
  out.reserve(paths.size());
  for (const auto& path : paths) {
    auto found = answer.files.find(path);
    // A file answered with a null layer is found here and counts as placed in Other; only a path
    // absent from the map fails, and the first such path ends the reading.
    if (found == answer.files.end()) return core::fail(backquoted(path) + " is placed in no layer");
    out.emplace_back(path, found->second.layer);
  }
  return out;
}

std::vector<Entry> ordered(const std::vector<std::string>& paths, const KeyedOrdered& answer) {
  std::vector<Entry> out;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    auto found = answer.files.find(paths[i]);
    // The position counts unanswered paths too: x, gone, y with gone unanswered gives positions 0
    // and 2.
    if (found != answer.files.end()) out.push_back({i, found->second.order, paths[i], found->second.why});
  }
  return out;
}

std::vector<core::diffs::Placed> in_reading_order(std::vector<Entry> entries) {
  std::ranges::stable_sort(entries, [](const Entry& a, const Entry& b) {
    return a.order != b.order ? a.order < b.order : a.position < b.position;
  });
  std::vector<core::diffs::Placed> out;
  out.reserve(entries.size());
  for (auto& entry : entries) out.push_back({std::move(entry.path), std::move(entry.why)});
  return out;
}

std::optional<core::diffs::Group> layer_files(const std::optional<std::string>& layer,
                                              const std::vector<std::string>& paths, const KeyedWhole& answer) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    auto found = answer.files.find(paths[i]);
    // Compares optionals, so none matches only none, and ids match by exact case.
    if (found != answer.files.end() && found->second.layer == layer)
      entries.push_back({i, found->second.order, paths[i], found->second.why});
  }
  if (entries.empty()) return std::nullopt;
  return core::diffs::Group{layer, in_reading_order(std::move(entries))};
}

}  // namespace quorvel::differ::answer
