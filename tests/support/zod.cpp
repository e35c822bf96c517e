#include "support/zod.hpp"

#include "core/texts.hpp"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string_view>

namespace quorvel::testing {

namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view defs_prefix = "#/$defs/";

// Keywords the module honours, or that say nothing about what is read.
const std::set<std::string, std::less<>> known_keywords = {
    "type",  "properties", "required", "additionalProperties", "items",  "$ref",    "anyOf", "oneOf",
    "const", "enum",       "minimum",  "maximum",              "format", "default", "title", "description",
    "$schema", "$defs",    "minLength",
};

// Names the module itself takes.
const std::set<std::string, std::less<>> module_names = {"z", "commands", "Command", "Arguments", "Answer"};

std::string bare_name(std::string_view key) {
  auto colon = key.rfind("::");
  return std::string(colon == std::string_view::npos ? key : key.substr(colon + 2));
}

// The published core's enumerations are named by their module paths, so two of one bare name
// ("quorvel_core::activities::Kind", "quorvel_core::proposals::Kind") stand in one module as their
// module's name and theirs (ActivitiesKind, ProposalsKind); any other pair of one bare name is refused.
constexpr std::string_view published_core = "quorvel_core::";

// The page's names of the keys that differ from their bare names, while a module is written.
thread_local const std::map<std::string, std::string, std::less<>>* page_names = nullptr;

// The page name of the definition being declared, whose members may refer to it again.
thread_local std::string declaring;

std::string page_name(std::string_view key) {
  if (page_names) {
    auto found = page_names->find(key);
    if (found != page_names->end()) return found->second;
  }
  return bare_name(key);
}

std::string module_qualified(std::string_view key) {
  auto last = key.rfind("::");
  auto before = key.substr(0, last);
  auto module = before.substr(before.rfind("::") == std::string_view::npos ? 0 : before.rfind("::") + 2);
  return quorvel::core::camel_case(module, quorvel::core::FirstLetter::capital) + std::string(key.substr(last + 2));
}

std::string ref_key(const json& ref) {
  const auto& text = ref.get_ref<const std::string&>();
  if (!text.starts_with(defs_prefix)) throw UnwritableSchema("a $ref outside $defs: " + text);
  return text.substr(defs_prefix.size());
}

std::string ref_name(const json& ref) { return page_name(ref_key(ref)); }

std::string ts_string(std::string_view text) { return json(text).dump(); }

std::string key_text(const std::string& key) {
  bool identifier = !key.empty() && !std::isdigit(static_cast<unsigned char>(key[0]));
  for (unsigned char c : key) identifier = identifier && (std::isalnum(c) || c == '_' || c == '$');
  return identifier ? key : ts_string(key);
}

std::string pad(int depth) { return std::string(2 * depth, ' '); }

// A list of texts on one line, or one a line when that line would be long.
std::string listed(const std::vector<std::string>& items, int depth) {
  std::string line;
  for (const auto& item : items) line += (line.empty() ? "" : ", ") + item;
  if (line.size() + 2 * depth <= 90) return "[" + line + "]";
  std::string out = "[\n";
  for (const auto& item : items) out += pad(depth + 1) + item + ",\n";
  return out + pad(depth) + "]";
}

void check_keywords(const json& schema) {
  for (const auto& [keyword, value] : schema.items()) {
    if (!known_keywords.contains(keyword)) throw UnwritableSchema("the keyword " + keyword + " in " + schema.dump());
  }
}

bool is_null_schema(const json& schema) { return schema.is_object() && schema.value("type", json()) == "null"; }

std::string expr(const json& schema, int depth);
bool refers_to_itself(const json& schema);

std::string tag_of(const json& alternatives);
std::string object(const json& schema, int depth, bool keys_may_be_missing, const std::string& tag = {});

// A record with a tagged union flattened into it: each alternative with the record's own members
// beside its tag and its members. A union without a tag is not written.
std::string flattened(const json& schema, int depth) {
  const json& alternatives = schema.at("oneOf");
  const std::string tag = alternatives.empty() ? std::string() : tag_of(alternatives);
  if (tag.empty()) throw UnwritableSchema("a record with a flattened union: " + schema.dump());
  std::string out = "z.discriminatedUnion(" + ts_string(tag) + ", [\n";
  for (const auto& alt : alternatives) {
    check_keywords(alt);
    json merged = json::object();
    merged["type"] = "object";
    merged["properties"] = alt.at("properties");
    json required = alt.value("required", json::array());
    for (const auto& [name, member] : schema.at("properties").items()) merged["properties"][name] = member;
    for (const auto& name : schema.value("required", json::array())) required.push_back(name);
    merged["required"] = std::move(required);
    out += pad(depth + 1) + object(merged, depth + 1, false, tag) + ",\n";
  }
  return out + pad(depth) + "])";
}

// A record: its members in order, the tag of a union's alternative first.
std::string object(const json& schema, int depth, bool keys_may_be_missing, const std::string& tag) {
  if (schema.contains("oneOf")) return flattened(schema, depth);
  const json& properties = schema.at("properties");
  if (schema.contains("additionalProperties") && !schema["additionalProperties"].is_boolean())
    throw UnwritableSchema("a record that also maps other names: " + schema.dump());
  if (properties.empty()) return "z.strictObject({})";
  std::set<std::string> required;
  for (const auto& name : schema.value("required", json::array())) required.insert(name.get<std::string>());
  std::vector<std::string> order;
  if (!tag.empty()) order.push_back(tag);
  for (const auto& [name, member] : properties.items())
    if (name != tag) order.push_back(name);
  std::string out = "z.strictObject({\n";
  for (const auto& name : order) {
    std::string member = expr(properties.at(name), depth + 1);
    if (keys_may_be_missing && !required.contains(name)) member += ".optional()";
    // A member that holds the record again is read when it is reached (a thread of replies).
    if (refers_to_itself(properties.at(name)))
      out += pad(depth + 1) + "get " + key_text(name) + "() {\n" + pad(depth + 2) + "return " + member + ";\n" +
             pad(depth + 1) + "},\n";
    else
      out += pad(depth + 1) + key_text(name) + ": " + member + ",\n";
  }
  return out + pad(depth) + "})";
}

// The member whose constant tells a union's alternatives apart, or "" when there is none.
std::string tag_of(const json& alternatives) {
  const json& first = alternatives.front();
  if (!first.is_object() || !first.contains("properties")) return {};
  for (const auto& [name, member] : first["properties"].items()) {
    bool everywhere = true;
    for (const auto& alt : alternatives) {
      everywhere = everywhere && alt.is_object() && alt.contains("properties") && alt["properties"].contains(name) &&
                   alt["properties"][name].contains("const");
    }
    if (everywhere) return name;
  }
  return {};
}

std::string one_of(const json& schema, int depth) {
  const json& alternatives = schema.at("oneOf");
  if (alternatives.empty()) throw UnwritableSchema("an empty oneOf");
  // An enumeration whose words carry descriptions.
  if (std::all_of(alternatives.begin(), alternatives.end(),
                  [](const json& alt) { return alt.is_object() && alt.contains("const") && alt["const"].is_string(); })) {
    std::vector<std::string> words;
    for (const auto& alt : alternatives) words.push_back(ts_string(alt["const"].get<std::string>()));
    return "z.enum(" + listed(words, depth) + ")";
  }
  std::string tag = tag_of(alternatives);
  std::string out = tag.empty() ? "z.union([\n" : "z.discriminatedUnion(" + ts_string(tag) + ", [\n";
  for (const auto& alt : alternatives) {
    check_keywords(alt);
    out += pad(depth + 1) + (tag.empty() ? expr(alt, depth + 1) : object(alt, depth + 1, false, tag)) + ",\n";
  }
  return out + pad(depth) + "])";
}

std::string literal(const json& value) {
  if (value.is_string()) return "z.literal(" + ts_string(value.get<std::string>()) + ")";
  if (value.is_number() || value.is_boolean()) return "z.literal(" + value.dump() + ")";
  throw UnwritableSchema("a constant that is no text, number or boolean: " + value.dump());
}

std::string typed(const json& schema, int depth) {
  const json& type = schema.at("type");
  std::string base;
  bool nullable = false;
  if (type.is_string()) {
    base = type.get<std::string>();
  } else {
    for (const auto& t : type) {
      if (t == "null") nullable = true;
      else if (base.empty()) base = t.get<std::string>();
      else throw UnwritableSchema("a value of two types: " + schema.dump());
    }
    if (base.empty()) base = "null", nullable = false;
  }
  std::string out;
  if (base == "string") {
    out = "z.string()";
    if (schema.contains("minLength")) out += ".min(" + schema["minLength"].dump() + ")";
  } else if (base == "integer" || base == "number") {
    out = base == "integer" ? "z.int()" : "z.number()";
    if (schema.contains("minimum")) out += ".min(" + schema["minimum"].dump() + ")";
    if (schema.contains("maximum")) out += ".max(" + schema["maximum"].dump() + ")";
  } else if (base == "boolean") {
    out = "z.boolean()";
  } else if (base == "null") {
    out = "z.null()";
  } else if (base == "array") {
    out = "z.array(" + expr(schema.at("items"), depth) + ")";
  } else if (base == "object") {
    if (schema.contains("properties")) out = object(schema, depth, false);
    else if (schema.contains("additionalProperties") && schema["additionalProperties"].is_object())
      out = "z.record(z.string(), " + expr(schema["additionalProperties"], depth) + ")";
    else out = "z.record(z.string(), z.unknown())";
  } else {
    throw UnwritableSchema("the type " + base);
  }
  return nullable ? out + ".nullable()" : out;
}

std::string expr(const json& schema, int depth) {
  if (schema.is_boolean()) return schema.get<bool>() ? "z.unknown()" : "z.never()";
  if (!schema.is_object()) throw UnwritableSchema("a schema that is no object: " + schema.dump());
  check_keywords(schema);
  if (schema.contains("$ref")) return ref_name(schema["$ref"]);
  if (schema.contains("anyOf")) {
    const json& alternatives = schema["anyOf"];
    bool nullable = std::any_of(alternatives.begin(), alternatives.end(), is_null_schema);
    std::vector<std::string> others;
    for (const auto& alt : alternatives)
      if (!is_null_schema(alt)) others.push_back(expr(alt, depth + 1));
    if (others.empty()) return "z.null()";
    std::string out = others.size() == 1 ? others.front() : "z.union(" + listed(others, depth) + ")";
    return nullable ? out + ".nullable()" : out;
  }
  if (schema.contains("oneOf") && !schema.contains("type")) return one_of(schema, depth);
  if (schema.contains("const")) return literal(schema["const"]);
  if (schema.contains("enum")) {
    std::vector<std::string> words;
    for (const auto& word : schema["enum"]) {
      if (!word.is_string()) throw UnwritableSchema("an enumeration of other than texts: " + schema.dump());
      words.push_back(ts_string(word.get<std::string>()));
    }
    return "z.enum(" + listed(words, depth) + ")";
  }
  if (schema.contains("type")) return typed(schema, depth);
  if (schema.contains("oneOf")) return one_of(schema, depth);
  // Nothing but a description or a default: any value.
  return "z.unknown()";
}

// Calls f on the target of each $ref in a schema, in the order met.
template <class J, class F>
void each_ref(J& schema, F&& f) {
  if (schema.is_object()) {
    for (auto&& [key, value] : schema.items()) {
      if (key == "$ref" && value.is_string()) f(value);
      else each_ref(value, f);
    }
  } else if (schema.is_array()) {
    for (auto& item : schema) each_ref(item, f);
  }
}

bool refers_to_itself(const json& schema) {
  bool found = false;
  if (!declaring.empty()) each_ref(schema, [&](const json& ref) { found = found || ref_name(ref) == declaring; });
  return found;
}

void collect_refs(const json& schema, std::set<std::string>& refs) {
  each_ref(schema, [&](const json& ref) { refs.insert(ref_name(ref)); });
}

// A schema's first line of description, as a comment above its declaration.
std::string described(const json& schema) {
  if (!schema.is_object() || !schema.contains("description")) return {};
  std::string text = schema["description"].get<std::string>();
  text = text.substr(0, text.find('\n'));
  for (auto at = text.find("*/"); at != std::string::npos; at = text.find("*/", at)) text.replace(at, 2, "* /");
  return text.empty() ? std::string() : "/** " + text + " */\n";
}

json without_defs(json schema) {
  if (schema.is_object()) {
    schema.erase("$defs");
    schema.erase("$schema");
  }
  return schema;
}

struct Definition {
  std::string key;  // under $defs
  json schema;
  std::set<std::string> refs;
  const std::map<std::string, std::string, std::less<>>* names;  // of the schema it was taken from
};

// A command's arguments or answer, and the page names of its definitions that differ from their
// bare names.
struct Document {
  const json* schema;
  std::map<std::string, std::string, std::less<>> names;
};

// The keys a schema refers to, in the order met, each time met.
void refs_in_order(const json& schema, std::vector<std::string>& refs) {
  each_ref(schema, [&](const json& ref) { refs.push_back(ref_key(ref)); });
}

// A schema with every $ref's target left out: what a template's instances share.
json blanked(json schema) {
  each_ref(schema, [](json& ref) { ref = std::string(defs_prefix); });
  return schema;
}

// What a definition holds, its references followed: two definitions of one key are the same
// record only when these are equal.
class Contents {
 public:
  explicit Contents(const json& defs) : defs_(defs) {}

  const std::string& of(const std::string& key) {
    static const std::string itself = "\"itself\"";
    if (auto found = done_.find(key); found != done_.end()) return found->second;
    if (!defs_.contains(key)) throw UnwritableSchema("a $ref to no definition: " + key);
    // A record may hold itself (its replies); two that hold each other are not written.
    if (!open_.empty() && open_.back() == key) return itself;
    if (std::ranges::find(open_, key) != open_.end())
      throw UnwritableSchema("definitions that refer to each other in a circle");
    open_.push_back(key);
    std::string text = followed(defs_[key]).dump();
    open_.pop_back();
    return done_.emplace(key, std::move(text)).first->second;
  }

 private:
  json followed(json schema) {
    each_ref(schema, [&](json& ref) { ref = of(ref_key(ref)); });
    return schema;
  }

  const json& defs_;
  std::map<std::string, std::string> done_;
  std::vector<std::string> open_;
};

// The page names of the keys that stand for more than one content across the documents. A
// template's instances (the same schema but for what their $refs point at) are each named by the
// key and what tells their references apart (VersionedStrategy, VersionedMemberStrategy; a
// History of those, HistoryStrategy). Of unrelated records, the one met first keeps the bare name
// and each other is named by the record that holds it (MessagingMessage).
void name_contents(std::vector<Document>& documents,
                   const std::map<std::string, std::string, std::less<>>& names) {
  auto base_name = [&](const std::string& key) {
    auto found = names.find(key);
    return found == names.end() ? bare_name(key) : found->second;
  };
  struct Content {
    std::string text;
    std::size_t document;  // where first met
  };
  std::map<std::string, std::vector<Content>> contents_of;  // by key, in the order met
  std::vector<std::map<std::string, std::size_t>> content_in(documents.size());  // its index, by key
  for (std::size_t d = 0; d < documents.size(); ++d) {
    const json& schema = *documents[d].schema;
    if (!schema.is_object() || !schema.contains("$defs")) continue;
    Contents contents(schema["$defs"]);
    for (const auto& [key, body] : schema["$defs"].items()) {
      const std::string& text = contents.of(key);
      auto& known = contents_of[key];
      auto same = std::ranges::find(known, text, &Content::text);
      if (same == known.end()) known.push_back({text, d}), same = std::prev(known.end());
      content_in[d][key] = static_cast<std::size_t>(same - known.begin());
    }
  }
  auto body_of = [&](const std::string& key, std::size_t c) -> const json& {
    return (*documents[contents_of[key][c].document].schema)["$defs"][key];
  };
  auto is_template = [&](const std::string& key) {
    const auto& known = contents_of[key];
    return std::ranges::all_of(known, [&](const Content& c) {
      return blanked(body_of(key, static_cast<std::size_t>(&c - known.data()))) == blanked(body_of(key, 0));
    });
  };

  // The page name of each content of a key, and for a template's, what follows the key.
  std::map<std::pair<std::string, std::size_t>, std::string> named, suffixes;
  std::set<std::pair<std::string, std::size_t>> naming;
  std::function<std::string(const std::string&, std::size_t)> name_of;
  std::function<std::string(const std::string&, std::size_t)> told_apart_by;
  name_of = [&](const std::string& key, std::size_t c) -> std::string {
    const auto& known = contents_of[key];
    if (known.size() < 2) return base_name(key);
    auto id = std::pair(key, c);
    if (auto found = named.find(id); found != named.end()) return found->second;
    if (!naming.insert(id).second) throw UnwritableSchema("definitions that refer to each other in a circle");
    // The first record of a content's schema that refers to it; empty when none does (the record is
    // what the schema is about).
    auto holder_of = [&](std::size_t k) -> std::string {
      const json& defs = (*documents[known[k].document].schema)["$defs"];
      for (const auto& [holder, body] : defs.items()) {
        std::vector<std::string> refs;
        refs_in_order(body, refs);
        if (std::ranges::find(refs, key) != refs.end()) return holder;
      }
      return {};
    };
    std::string name;
    if (is_template(key)) {
      name = bare_name(key) + told_apart_by(key, c);
    } else {
      // The plain name goes to the first content no record holds, else to the first; the others
      // are named after their holders.
      std::size_t plain = 0;
      for (std::size_t k = 0; k < known.size(); ++k)
        if (holder_of(k).empty()) {
          plain = k;
          break;
        }
      if (c == plain) {
        name = base_name(key);
      } else {
        const std::string holder = holder_of(c);
        if (holder.empty())
          throw UnwritableSchema("two records would be named " + bare_name(key) + "; give one another name with .named()");
        name = name_of(holder, content_in[known[c].document].at(holder)) + bare_name(key);
      }
    }
    naming.erase(id);
    return named.emplace(id, name).first->second;
  };
  told_apart_by = [&](const std::string& key, std::size_t c) -> std::string {
    auto id = std::pair(key, c);
    if (auto found = suffixes.find(id); found != suffixes.end()) return found->second;
    const auto& known = contents_of[key];
    std::vector<std::vector<std::string>> refs(known.size());
    for (std::size_t k = 0; k < known.size(); ++k) refs_in_order(body_of(key, k), refs[k]);
    std::string suffix;
    for (std::size_t at = 0; at < refs[c].size(); ++at) {
      const std::string& ref = refs[c][at];
      const std::size_t mine = content_in[known[c].document].at(ref);
      bool differs = false;
      for (std::size_t k = 0; k < known.size(); ++k)
        differs = differs || contents_of[refs[k][at]][content_in[known[k].document].at(refs[k][at])].text !=
                                 contents_of[ref][mine].text;
      if (!differs) continue;
      suffix += contents_of[ref].size() > 1 && is_template(ref) ? told_apart_by(ref, mine) : name_of(ref, mine);
    }
    return suffixes.emplace(id, suffix).first->second;
  };

  for (std::size_t d = 0; d < documents.size(); ++d) {
    for (const auto& [key, c] : content_in[d]) {
      if (contents_of[key].size() > 1) documents[d].names[key] = name_of(key, c);
    }
  }
}

}  // namespace

std::string zod_of(const json& schema) { return expr(without_defs(schema), 0); }

std::string page_module(const std::vector<PageCommand>& commands) {
  // The published core's enumerations that share a bare name with another definition.
  std::map<std::string, std::set<std::string>> keys_of;
  for (const auto& command : commands) {
    for (const json* schema : {&command.arguments, &command.answer}) {
      if (!schema->is_object() || !schema->contains("$defs")) continue;
      for (const auto& [key, body] : (*schema)["$defs"].items()) keys_of[bare_name(key)].insert(key);
    }
  }
  std::map<std::string, std::string, std::less<>> names;
  for (const auto& [bare, keys] : keys_of) {
    if (keys.size() < 2) continue;
    for (const auto& key : keys)
      if (key.starts_with(published_core)) names.emplace(key, module_qualified(key));
  }
  // One name may stand for several contents: a template's instances (each document's Versioned)
  // or two unrelated records of one short name. Each content gets its own page name, and each
  // schema's $refs point at the names of its own definitions.
  std::vector<Document> documents;
  for (const auto& command : commands) {
    for (const json* schema : {&command.arguments, &command.answer}) documents.push_back({schema, names});
  }
  name_contents(documents, names);

  struct Naming {
    void use(const std::map<std::string, std::string, std::less<>>& n) { page_names = &n; }
    ~Naming() {
      page_names = nullptr;
      declaring.clear();
    }
  } naming;

  // Every definition once, by its page name.
  std::map<std::string, Definition> definitions;
  std::set<std::string> taken(module_names.begin(), module_names.end());
  auto take = [&](const std::string& name, std::string_view what) {
    if (!taken.insert(name).second)
      throw UnwritableSchema("two declarations would be named " + name + " (" + std::string(what) +
                             "); give one another name with .named()");
  };
  for (const auto& document : documents) {
    const json& schema = *document.schema;
    if (!schema.is_object() || !schema.contains("$defs")) continue;
    naming.use(document.names);
    for (const auto& [key, body] : schema["$defs"].items()) {
      std::string name = page_name(key);
      auto found = definitions.find(name);
      if (found == definitions.end()) {
        take(name, key);
        Definition d{key, body, {}, &document.names};
        collect_refs(body, d.refs);
        definitions.emplace(name, std::move(d));
      } else if (found->second.key != key) {
        throw UnwritableSchema("two definitions would be named " + name + ": " + found->second.key + " and " + key +
                               "; give one another name with .named()");
      } else if (found->second.schema != body) {
        throw UnwritableSchema("the definition " + key + " differs between commands");
      }
    }
  }
  for (const auto& command : commands) {
    take(quorvel::core::camel_case(command.name, quorvel::core::FirstLetter::capital) + "Arguments", command.name);
    take(quorvel::core::camel_case(command.name, quorvel::core::FirstLetter::capital) + "Answer", command.name);
  }

  std::string out =
      "// Generated from the records that the back end's commands read and answer, by the test\n"
      "// PageModule.is_generated_from_the_registered_commands (tests/page/generated.test.cpp); do not edit\n"
      "// it by hand. After changing a record or a command, run that test and move generated.ts.new over\n"
      "// this file.\n"
      "import { z } from \"zod\";\n";

  // Definitions after the ones they refer to; among those ready, by name.
  out += "\n// The records.\n";
  std::set<std::string> written;
  while (written.size() < definitions.size()) {
    const std::pair<const std::string, Definition>* next = nullptr;
    for (const auto& entry : definitions) {
      if (written.contains(entry.first)) continue;
      bool ready = std::all_of(entry.second.refs.begin(), entry.second.refs.end(), [&](const std::string& ref) {
        return ref == entry.first || written.contains(ref);
      });
      if (ready) {
        next = &entry;
        break;
      }
    }
    if (!next) throw UnwritableSchema("definitions that refer to each other in a circle");
    const auto& [name, d] = *next;
    naming.use(*d.names);
    declaring = name;
    out += "\n" + described(d.schema) + "export const " + name + " = " + expr(d.schema, 0) + ";\n";
    declaring.clear();
    out += "export type " + name + " = z.output<typeof " + name + ">;\n";
    written.insert(name);
  }

  out += "\n// Each command's arguments and answer.\n";
  for (const auto& command : commands) {
    const std::string name = quorvel::core::camel_case(command.name, quorvel::core::FirstLetter::capital);
    const auto at = static_cast<std::size_t>(&command - commands.data()) * 2;
    naming.use(documents[at].names);
    json arguments = without_defs(command.arguments);
    check_keywords(arguments);
    if (arguments.value("type", json()) != "object" || !arguments.contains("properties"))
      throw UnwritableSchema("the arguments of " + command.name + " are no object");
    out += "\n// " + command.name + "\n";
    out += "export const " + name + "Arguments = " + object(arguments, 0, true) + ";\n";
    out += "export type " + name + "Arguments = z.input<typeof " + name + "Arguments>;\n";
    naming.use(documents[at + 1].names);
    out += "export const " + name + "Answer = " + expr(without_defs(command.answer), 0) + ";\n";
    out += "export type " + name + "Answer = z.output<typeof " + name + "Answer>;\n";
  }

  out += "\n// The commands the back end serves, by name.\nexport const commands = {\n";
  for (const auto& command : commands) {
    const std::string name = quorvel::core::camel_case(command.name, quorvel::core::FirstLetter::capital);
    out += "  " + command.name + ": { arguments: " + name + "Arguments, answer: " + name + "Answer, raw: " +
           (command.raw ? "true" : "false");
    if (command.raw) {
      std::vector<std::string> headers;
      for (const auto& header : command.headers) headers.push_back(ts_string(header));
      out += ", headers: " + listed(headers, 1);
    }
    out += " },\n";
  }
  out += "} as const;\n\n";
  out += "export type Command = keyof typeof commands;\n";
  out += "export type Arguments<C extends Command> = z.input<(typeof commands)[C][\"arguments\"]>;\n";
  out += "export type Answer<C extends Command> = z.output<(typeof commands)[C][\"answer\"]>;\n";
  return out;
}

}  // namespace quorvel::testing
