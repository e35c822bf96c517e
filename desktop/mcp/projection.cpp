/*
 * Trims a tool's result to the fields a caller asked for. project_answer takes the structured
 * content, has field_paths split the dotted names, and passes both to project_value, which walks
 * the value recursively and builds a new one. The page rules hold only for the outermost object;
 * below it a member stays only if a path names it.
 */
#include "mcp/projection.hpp"

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"

namespace quorvel::mcp {

using Json = nlohmann::ordered_json;

// "..leads..name." gives {leads, name}, and "." gives no path at all.
PathSet field_paths(const std::vector<std::string>& fields) {
  PathSet out;
  for (const auto& path : fields) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    // After a trailing dot `start` equals the size; substr allows that and gives an empty piece,
    // which is dropped.
    while (start <= path.size()) {
      auto dot = path.find('.', start);
      auto piece = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
      if (!piece.empty()) segments.push_back(std::move(piece));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    // Dropping empty paths matters: the functions below call front() on each path without
    // checking.
    if (!segments.empty()) out.push_back(std::move(segments));
  }
  return out;
}

namespace {

// Takes the paths that begin with `key` and strips that segment. A path ending at `key` sets
// `whole` and leaves an empty path in the result, so the caller must test `whole` before passing
// the result on.
PathSet rests(const PathSet& paths, const std::string& key, bool& whole) {
  PathSet out;
  whole = false;
  for (const auto& p : paths) {
    if (p.front() != key) continue;
    if (p.size() == 1) whole = true;
    out.emplace_back(p.begin() + 1, p.end());
  }
  return out;
}

bool is_page_member(const std::string& key) { return key == "next" || key == "total"; }

}  // namespace

Json project_value(const Json& value, const PathSet& paths, bool top_level) {
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) out.push_back(project_value(item, paths, false));
    return out;
  }
  if (!value.is_object()) return value;

  // Paths whose first segment is no member here; at the top level these are tried on the items of
  // the lists.
  PathSet unmatched;
  for (const auto& p : paths)
    if (!value.contains(p.front())) unmatched.push_back(p);
  // A page keeps its cursor and count whatever was asked, or the caller could not page on.
  bool page = false;
  if (top_level)
    for (const auto& [key, member] : value.items()) page = page || member.is_array();

  Json out = Json::object();
  for (const auto& [key, member] : value.items()) {
    bool whole = false;
    auto below = rests(paths, key, whole);
    bool matched = false;
    for (const auto& p : paths) matched = matched || p.front() == key;
    if (matched) {
      // `whole` wins over longer paths, so {"leads", "leads.name"} keeps all of `leads`. A plain
      // value comes back as it is, whatever path remains.
      out[key] = whole ? member : project_value(member, below, false);
    } else if (page && is_page_member(key) && !member.is_object()) {
      out[key] = member;
    } else if (top_level && !unmatched.empty()) {
      // Lists get only the unmatched paths, and nested objects are dropped because no path named
      // them.
      if (member.is_array())
        out[key] = project_value(member, unmatched, false);
      else if (!member.is_object())
        out[key] = member;
    }
  }
  return out;
}

Json project_answer(Json result, const std::vector<std::string>& fields) {
  if (!result.is_object()) return result;
  auto error = result.find("isError");
  // Only a boolean true counts as an error; a missing or false flag goes on to be cut.
  if (error != result.end() && error->is_boolean() && error->get<bool>()) return result;
  auto structured = result.find("structuredContent");
  if (structured == result.end()) return result;
  Json cut = project_value(*structured, field_paths(fields), true);
  // Cut values are made of what a tool already wrote, so the text always writes.
  auto text = quorvel::core::json::dump(cut);
  result["content"] = Json::array({Json{{"type", "text"}, {"text", text ? *text : cut.dump()}}});
  // Moved last, since the text above is written from `cut`.
  result["structuredContent"] = std::move(cut);
  return result;
}

}  // namespace quorvel::mcp
