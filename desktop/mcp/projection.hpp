#pragma once
// Cuts a tool's answer down to the dotted paths of the call's `fields`. On a page (an object
// holding lists and a few plain values) a path naming no member of the page applies to the items
// of its lists, and the page keeps its plain values. A page always keeps its `next` and `total`.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quorvel::mcp {

using PathSet = std::vector<std::vector<std::string>>;

// Each path split at dots, empty segments dropped; a path with no segment left is dropped.
PathSet field_paths(const std::vector<std::string>& fields);

// A new value keeping what the paths name; the input is not changed.
nlohmann::ordered_json project_value(const nlohmann::ordered_json& value, const PathSet& paths, bool top_level);

// The result with its structured content cut and its content replaced by the cut value as compact
// text; an error result, or one without structured content, comes back unchanged.
nlohmann::ordered_json project_answer(nlohmann::ordered_json result, const std::vector<std::string>& fields);

}  // namespace quorvel::mcp
