#include "state/member_items.hpp"

#include <array>
#include <utility>

#include "core/json/codec.hpp"

namespace quorvel::state::drafting {

QV_JSON_DEFINE(MemberList)

std::string_view label(MemberList list) {
  switch (list) {
    case MemberList::expertise: return "area of expertise";
    case MemberList::facts: return "fact";
    case MemberList::goals: return "goal";
    case MemberList::org_pillars: return "org pillar";
    case MemberList::pillars: return "pillar";
    case MemberList::examples: return "example";
  }
  return {};
}

namespace {

using json::Value;
using Alternatives = std::variant<std::string, std::string, std::string, core::strategy::member::Fact,
                                  core::strategy::member::Aim, core::strategy::member::Pick,
                                  core::strategy::pillars::Pillar, core::strategy::examples::Example>;
constexpr std::size_t kinds = std::variant_size_v<Alternatives>;

constexpr std::string_view tag = "kind";
constexpr std::string_view content = "value";

constexpr std::array<std::string_view, kinds> words{"role",       "instructions", "expertise", "fact",
                                                     "goal",       "org-pillar",   "pillar",    "example"};

constexpr std::array<std::string_view, kinds> descriptions{
    "Their role, as they would put it under their name. Empty clears it.",
    "Anything else to keep in mind writing for them. Empty clears it.",
    "One thing they know best; one already there stays where it is.",
    "A fact about them that may be stated, and where it comes from.",
    "Why they post: \"thought-leadership\", \"hiring\", \"sales\" or \"community\"; one already there\n"
    "stays where it is.",
    "One of the org's pillars they speak to, by its id, with their share of it; one with the id\n"
    "of one there replaces it.",
    "A pillar of their own; one with the id of one there replaces it.",
    "A post of theirs that gets it right, or wrong, and why.",
};

constexpr std::string_view description =
    "One item of a member's own strategy to set, by its kind. In JSON, its kind and its value:\n"
    "\n"
    "```json\n"
    "{ \"kind\": \"role\", \"value\": \"Head of Payroll Compliance\" }\n"
    "{ \"kind\": \"expertise\", \"value\": \"payroll law in the Gulf\" }\n"
    "{ \"kind\": \"org-pillar\", \"value\": { \"id\": \"fear\", \"share\": 50 } }\n"
    "```";

template <std::size_t I>
using AltAt = std::variant_alternative_t<I, Alternatives>;

template <std::size_t I>
bool read_value(const Value& in, MemberItem& out, std::string& why) {
  return json::Codec<AltAt<I>>::read(in, out.template emplace<I>(), why);
}

constexpr auto readers = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<bool (*)(const Value&, MemberItem&, std::string&), kinds>{&read_value<I>...};
}(std::make_index_sequence<kinds>{});

// The value is read only once the kind is known, whichever of the two keys came first.
bool read(const Value& in, void* out, std::string& why) {
  if (!in.is_object()) return why = json::reason::invalid_type(in, "adjacently tagged enum MemberItem"), false;
  auto kind = in.find(tag);
  if (kind == in.end()) return why = json::reason::missing_field(tag), false;
  if (!kind->is_string()) return why = json::reason::invalid_type(*kind, "variant identifier"), false;
  auto value = in.find(content);
  const auto& word = kind->get_ref<const std::string&>();
  for (std::size_t i = 0; i < kinds; ++i) {
    if (words[i] != word) continue;
    if (value == in.end()) return why = json::reason::missing_field(content), false;
    return readers[i](*value, *static_cast<MemberItem*>(out), why);
  }
  why = json::reason::unknown_variant(word, words.data(), kinds);
  return false;
}

void write(const void* in, Value& out) {
  const auto& item = *static_cast<const MemberItem*>(in);
  out = Value::object();
  out[std::string(tag)] = words[item.index()];
  std::visit([&](const auto& v) { json::Codec<std::remove_cvref_t<decltype(v)>>::write(v, out[std::string(content)]); },
             static_cast<const Alternatives&>(item));
}

void text(const void* in, json::TextWriter& out) {
  const auto& item = *static_cast<const MemberItem*>(in);
  out.begin_object();
  out.key(tag);
  out.string(words[item.index()]);
  out.key(content);
  std::visit([&](const auto& v) { json::Codec<std::remove_cvref_t<decltype(v)>>::text(v, out); },
             static_cast<const Alternatives&>(item));
  out.end_object();
}

// One alternative per kind; none closes its object, as the reader passes other keys over.
void schema(json::SchemaContext& context, Value& out) {
  Value alternatives = Value::array();
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (alternatives.push_back(Value{
         {"type", "object"},
         {"properties",
          {{std::string(tag), {{"type", "string"}, {"const", words[I]}}},
           {std::string(content), json::Codec<AltAt<I>>::schema(context, false)}}},
         {"required", {tag, content}},
         {"description", descriptions[I]},
     }),
     ...);
  }(std::make_index_sequence<kinds>{});
  out = Value{{"oneOf", std::move(alternatives)}, {"description", description}};
}

}  // namespace

const json::Ops& json_ops(const MemberItem*) {
  static constexpr json::Ops ops{"MemberItem", "MemberItem", &read, &write, &schema, &text};
  return ops;
}

}  // namespace quorvel::state::drafting
