#pragma once
// What Claude answers to each question of a reading-order build: the records, each question's JSON
// Schema, and the readers that turn an accepted answer into placements and groups. Every record is
// closed, and may also come as an array of its values in field order.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/diffs.hpp"
#include "core/json/record.hpp"
#include "core/layers.hpp"
#include "core/result.hpp"
#include "differ/prompt.hpp"

namespace quorvel::differ::answer {

namespace json = core::json;

// A file's answer to a whole question.
struct Whole {
  std::optional<std::string> layer;  // a layer's id; none (null or left out) for Other
  std::uint32_t order = 0;
  std::string why;

  static constexpr auto describe() {
    return json::record<Whole>("", json::field<&Whole::layer>("layer"), json::field<&Whole::order>("order"),
                               json::field<&Whole::why>("why"))
        .closed();
  }
};
QV_JSON(Whole);

// A file's answer to a placing pass.
struct Place {
  std::optional<std::string> layer;

  static constexpr auto describe() { return json::record<Place>("", json::field<&Place::layer>("layer")).closed(); }
};
QV_JSON(Place);

// A file's answer to an ordering pass; its layer is the pass's own.
struct Ordered {
  std::uint32_t order = 0;
  std::string why;

  static constexpr auto describe() {
    return json::record<Ordered>("", json::field<&Ordered::order>("order"), json::field<&Ordered::why>("why"))
        .closed();
  }
};
QV_JSON(Ordered);

// The answer to any question: each asked path's answer, by path (so visited in byte order).
struct KeyedWhole {
  std::map<std::string, Whole> files;
  static constexpr auto describe() {
    return json::record<KeyedWhole>("", json::field<&KeyedWhole::files>("files")).closed().named("Keyed");
  }
};
QV_JSON(KeyedWhole);

struct KeyedPlace {
  std::map<std::string, Place> files;
  static constexpr auto describe() {
    return json::record<KeyedPlace>("", json::field<&KeyedPlace::files>("files")).closed().named("Keyed");
  }
};
QV_JSON(KeyedPlace);

struct KeyedOrdered {
  std::map<std::string, Ordered> files;
  static constexpr auto describe() {
    return json::record<KeyedOrdered>("", json::field<&KeyedOrdered::files>("files")).closed().named("Keyed");
  }
};
QV_JSON(KeyedOrdered);

// The schemas of one file's members.
nlohmann::ordered_json layer_schema(const std::vector<core::layers::Layer>& layers);
nlohmann::ordered_json order_schema();
nlohmann::ordered_json why_schema();
// A file's schema for each kind of question.
nlohmann::ordered_json whole_file_schema(const std::vector<core::layers::Layer>& layers);
nlohmann::ordered_json placing_file_schema(const std::vector<core::layers::Layer>& layers);
nlohmann::ordered_json ordering_file_schema();
// The schema handed to the program with a question: every asked path required, nothing else.
nlohmann::ordered_json answer_schema(const std::vector<std::string>& paths, const nlohmann::ordered_json& file);

// A placing pass's files with their layers, in the pass's order; a path the answer lacks refuses.
core::Result<std::vector<prompt::Placement>> placed(const std::vector<std::string>& paths, const KeyedPlace& answer);

// An ordering pass's answered files: their place among the pass's paths, order, path and why.
struct Entry {
  std::size_t position = 0;
  std::uint32_t order = 0;
  std::string path;
  std::string why;
};
std::vector<Entry> ordered(const std::vector<std::string>& paths, const KeyedOrdered& answer);

// Entries by ascending order, equal orders by position, as the files of one group.
std::vector<core::diffs::Placed> in_reading_order(std::vector<Entry> entries);

// One layer's files of a whole answer (layer none: Other) in reading order; none when it got no file.
std::optional<core::diffs::Group> layer_files(const std::optional<std::string>& layer,
                                              const std::vector<std::string>& paths, const KeyedWhole& answer);

// "`path`": a path as every refusal quotes it.
std::string backquoted(std::string_view path);

}  // namespace quorvel::differ::answer
