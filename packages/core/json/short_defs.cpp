#include "core/json/short_defs.hpp"

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvel::core::json {

namespace {

constexpr std::string_view local_ref = "#/$defs/";

// The keywords whose value is a map of names to schemas; the other keywords that hold schemas hold
// one or an array of them. The values of const, enum, default and examples are data, never schemas.
bool holds_named_schemas(std::string_view keyword) {
  return keyword == "properties" || keyword == "$defs" || keyword == "patternProperties" ||
         keyword == "dependentSchemas";
}
bool holds_data(std::string_view keyword) {
  return keyword == "const" || keyword == "enum" || keyword == "default" || keyword == "examples";
}

// Calls `each` with every schema object within `schema`, itself first.
template <class Each>
void each_schema(Value& schema, const Each& each) {
  if (schema.is_array()) {
    for (auto& item : schema) each_schema(item, each);
    return;
  }
  if (!schema.is_object()) return;
  each(schema);
  for (auto& [keyword, value] : schema.items()) {
    if (holds_data(keyword)) continue;
    if (holds_named_schemas(keyword) && value.is_object()) {
      for (auto& [name, named] : value.items()) each_schema(named, each);
    } else {
      each_schema(value, each);
    }
  }
}

// The key of the n-th definition: a to z, A to Z, then two letters and on.
std::string key_of(std::size_t n) {
  static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string key;
  for (;;) {
    key.insert(key.begin(), letters[n % letters.size()]);
    if (n < letters.size()) return key;
    n = n / letters.size() - 1;
  }
}

}  // namespace

void write_defs_short(Value& schema) {
  auto defs = schema.find("$defs");
  if (defs == schema.end() || !defs->is_object() || defs->empty()) return;
  // The definitions by how often they are referred to, the most first, else in their order.
  std::vector<std::string> names;
  std::map<std::string, std::size_t, std::less<>> refs;
  for (const auto& [name, body] : defs->items()) {
    names.push_back(name);
    refs.emplace(name, 0);
  }
  each_schema(schema, [&](Value& s) {
    auto ref = s.find("$ref");
    if (ref == s.end() || !ref->is_string()) return;
    std::string_view text = ref->get_ref<const std::string&>();
    if (!text.starts_with(local_ref)) return;
    if (auto found = refs.find(text.substr(local_ref.size())); found != refs.end()) ++found->second;
  });
  std::vector<std::string> order = names;
  std::ranges::stable_sort(order, [&](const std::string& a, const std::string& b) { return refs[a] > refs[b]; });
  std::map<std::string, std::string, std::less<>> key;
  for (std::size_t i = 0; i < order.size(); ++i) key.emplace(order[i], key_of(i));

  each_schema(schema, [&](Value& s) {
    auto ref = s.find("$ref");
    if (ref == s.end() || !ref->is_string()) return;
    std::string_view text = ref->get_ref<const std::string&>();
    if (!text.starts_with(local_ref)) return;
    if (auto found = key.find(text.substr(local_ref.size())); found != key.end())
      *ref = std::string(local_ref) + found->second;
  });
  // Written again in the keys' order, each without the descriptions inside it.
  Value keyed = Value::object();
  for (const auto& name : order) {
    Value body = std::move((*defs)[name]);
    each_schema(body, [](Value& s) {
      if (auto d = s.find("description"); d != s.end() && d->is_string()) s.erase(d);
    });
    keyed[key.find(name)->second] = std::move(body);
  }
  *defs = std::move(keyed);
}

}  // namespace quorvel::core::json
