#include "mcp/shared_defs.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvel::mcp {

namespace {

using Json = quorvel::core::json::Value;

constexpr std::string_view local_ref = "#/$defs/";

// The definitions of one output schema, in their order, and the group each belongs to.
struct Held {
  Json* schema = nullptr;
  std::vector<std::string> names;
  std::map<std::string, std::size_t, std::less<>> group_of;
};

// A definition as every schema that holds it alike: the same name and text, reaching definitions
// of the same names and texts, so the same meaning wherever it stands.
struct Group {
  std::string name;  // as the schemas name it
  std::size_t holders = 0;
  std::string key;  // its key in the holder; empty while it is not shared
  bool placed = false;
};

// The names of the definitions a schema refers to within its own document.
void refers_to(const Json& schema, std::vector<std::string>& names) {
  if (schema.is_object()) {
    if (auto ref = schema.find("$ref"); ref != schema.end() && ref->is_string()) {
      std::string_view text = ref->get_ref<const std::string&>();
      if (text.starts_with(local_ref)) names.emplace_back(text.substr(local_ref.size()));
    }
    for (const auto& member : schema) refers_to(member, names);
  } else if (schema.is_array()) {
    for (const auto& item : schema) refers_to(item, names);
  }
}

// Groups one schema's definitions: each by the texts of everything it reaches.
Held group_definitions(Json& schema, std::map<std::pair<std::string, std::string>, std::size_t>& texts,
                       std::map<std::string, std::size_t>& by_reach, std::vector<Group>& groups) {
  Held held{&schema, {}, {}};
  const Json& defs = schema["$defs"];
  std::map<std::string_view, std::size_t> index;
  std::vector<std::size_t> text_of;
  for (const auto& [name, body] : defs.items()) {
    index.emplace(name, held.names.size());
    held.names.push_back(name);
    text_of.push_back(texts.try_emplace({name, body.dump()}, texts.size()).first->second);
  }
  std::vector<std::vector<std::size_t>> reaches(held.names.size());
  for (std::size_t i = 0; i < held.names.size(); ++i) {
    std::vector<std::string> names;
    refers_to(defs[held.names[i]], names);
    for (const auto& name : names)
      if (auto found = index.find(name); found != index.end()) reaches[i].push_back(found->second);
  }
  for (std::size_t i = 0; i < held.names.size(); ++i) {
    std::vector<bool> seen(held.names.size(), false);
    std::vector<std::size_t> todo{i};
    std::vector<std::size_t> reached;
    while (!todo.empty()) {
      std::size_t at = todo.back();
      todo.pop_back();
      if (seen[at]) continue;
      seen[at] = true;
      reached.push_back(text_of[at]);
      for (std::size_t next : reaches[at]) todo.push_back(next);
    }
    std::ranges::sort(reached);
    std::string reach;
    for (std::size_t text : reached) reach += std::to_string(text) + ',';
    auto [place, fresh] = by_reach.try_emplace(std::move(reach), groups.size());
    if (fresh) groups.push_back(Group{held.names[i], 0, {}, false});
    ++groups[place->second].holders;
    held.group_of.emplace(held.names[i], place->second);
  }
  return held;
}

// A short key for a definition: its name without the namespaces of its type, numbered when
// another group already has it.
std::string short_key(std::string_view name, const std::set<std::string, std::less<>>& taken) {
  if (auto last = name.rfind("::"); last != std::string_view::npos) name.remove_prefix(last + 2);
  std::string key(name);
  for (int n = 2; taken.contains(key); ++n) key = std::string(name) + std::to_string(n);
  return key;
}

// Points each reference of `schema` at where its definition is now: a shared one at its key in the
// holder (through the holder's $id from another document), any other where it was.
void repoint(Json& schema, const Held& held, bool in_holder, const std::vector<Group>& groups) {
  if (schema.is_object()) {
    if (auto ref = schema.find("$ref"); ref != schema.end() && ref->is_string()) {
      std::string_view text = ref->get_ref<const std::string&>();
      if (text.starts_with(local_ref)) {
        auto found = held.group_of.find(text.substr(local_ref.size()));
        if (found != held.group_of.end() && !groups[found->second].key.empty())
          *ref = (in_holder ? std::string() : std::string(shared_defs_id)) + std::string(local_ref) +
                 groups[found->second].key;
      }
    }
    for (auto& member : schema) repoint(member, held, in_holder, groups);
  } else if (schema.is_array()) {
    for (auto& item : schema) repoint(item, held, in_holder, groups);
  }
}

}  // namespace

void write_shared_defs_once(Json& tools) {
  Json* holder = nullptr;
  std::map<std::pair<std::string, std::string>, std::size_t> texts;
  std::map<std::string, std::size_t> by_reach;
  std::vector<Group> groups;
  std::vector<Held> helds;
  for (auto& tool : tools) {
    auto schema = tool.find("outputSchema");
    if (schema == tool.end() || !schema->is_object()) continue;
    if (!holder) holder = &*schema;
    if (auto defs = schema->find("$defs"); defs != schema->end() && defs->is_object())
      helds.push_back(group_definitions(*schema, texts, by_reach, groups));
  }

  // The keys: the holder's own unshared definitions keep theirs, and the shared ones take the others
  // in the order they are first met.
  std::set<std::string, std::less<>> taken;
  if (!helds.empty() && helds.front().schema == holder)
    for (const auto& [name, group] : helds.front().group_of)
      if (groups[group].holders < 2) taken.insert(name);
  bool any = false;
  for (const Held& held : helds)
    for (const auto& name : held.names) {
      Group& group = groups[held.group_of.find(name)->second];
      if (group.holders < 2 || !group.key.empty()) continue;
      group.key = short_key(group.name, taken);
      taken.insert(group.key);
      any = true;
    }
  if (!any) return;

  Json shared = Json::object();
  for (const Held& held : helds) {
    Json& schema = *held.schema;
    const bool in_holder = &schema == holder;
    Json kept = Json::object();
    for (const auto& name : held.names) {
      Json body = std::move(schema["$defs"][name]);
      Group& group = groups[held.group_of.find(name)->second];
      if (group.key.empty()) {
        repoint(body, held, in_holder, groups);
        kept[name] = std::move(body);
      } else if (!group.placed) {
        repoint(body, held, true, groups);
        shared[group.key] = std::move(body);
        group.placed = true;
      }
    }
    schema.erase("$defs");
    repoint(schema, held, in_holder, groups);
    if (!kept.empty()) schema["$defs"] = std::move(kept);
  }

  Json with_id = Json::object();
  with_id["$id"] = shared_defs_id;
  for (auto& [key, value] : holder->items()) with_id[key] = std::move(value);
  Json& defs = with_id["$defs"];
  if (defs.is_null()) defs = Json::object();
  for (auto& [key, body] : shared.items()) defs[key] = std::move(body);
  *holder = std::move(with_id);
}

}  // namespace quorvel::mcp
