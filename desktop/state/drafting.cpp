/*
 * Reads, writes and describes one strategy item as JSON, and sets it in a strategy or removes one
 * from it. A table ties each kind to its word and to the variant alternative holding its value,
 * and two arrays of functions indexed by that alternative do the reading and the schemas. json_ops
 * hands the whole set to the JSON layer. apply and remove choose the strategy's field by kind or
 * list, and leave the rules about places to the list templates in the header.
 */
#include "state/drafting.hpp"

#include <array>

#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::state::drafting {

namespace org = quorvel::core::strategy::org;
using core::json::Codec;
using core::json::SchemaContext;
using core::json::TextWriter;
using core::json::Value;
namespace reason = core::json::reason;

std::string no_such_place(std::string_view label, std::size_t at, std::size_t length) {
  std::string said = "There is no " + std::string(label) + " at " + std::to_string(at) + ": the draft has ";
  // Handled apart because length - 1 would wrap round at zero. With three goals, place 3 gives
  // "There is no goal at 3: the draft has 3 (0 to 2)."
  if (length == 0) return said + "none.";
  return said + std::to_string(length) + " (0 to " + std::to_string(length - 1) + ").";
}

QV_JSON_DEFINE(OrgList)

std::string_view label_of(OrgList list) {
  switch (list) {
    case OrgList::alternatives: return "alternative";
    case OrgList::differentiators: return "differentiator";
    case OrgList::audiences: return "audience";
    case OrgList::messages: return "message";
    case OrgList::pillars: return "pillar";
    case OrgList::examples: return "example";
    case OrgList::goals: return "goal";
    case OrgList::channels: return "channel note";
  }
  // Reached only by a value that is none of the enumerators; the label is then empty.
  return {};
}

namespace {

// Each kind: its spelling, the alternative of OrgItem::Value that holds its value, and the words
// of its schema.
struct KindRow {
  OrgKind kind;
  std::string_view word;
  // An index into OrgItem::Value, so reordering that variant means changing these numbers too.
  std::size_t alternative;
  std::string_view description;
};

// Rows stand in the order of OrgKind, because row_of uses the kind's number as the index.
// OrgKind::audience is 5, so it finds the sixth row, whose alternative 3 is the Audience record. A
// kind added to the enum needs its row at the same position and a larger array size.
constexpr std::array<KindRow, 11> kinds{{
    {OrgKind::one_liner, "one-liner", 0,
     "The positioning's one line: what the org does, for whom. Empty clears it."},
    {OrgKind::category, "category", 0, "The positioning's category, as buyers name it. Empty clears it."},
    {OrgKind::value_proposition, "value-proposition", 0, "The messaging's value proposition. Empty clears it."},
    {OrgKind::alternative, "alternative", 1, "What customers would use instead, and why."},
    {OrgKind::differentiator, "differentiator", 2, "What only the org does, and what it gives."},
    {OrgKind::audience, "audience", 3, "One kind of reader; one with the id of one there replaces it."},
    {OrgKind::message, "message", 4, "A key message with its proof."},
    {OrgKind::pillar, "pillar", 5, "What the org posts about; one with the id of one there replaces it."},
    {OrgKind::example, "example", 6, "A post that gets it right, or wrong, and why."},
    {OrgKind::goal, "goal", 7, "What posting is for."},
    {OrgKind::channel, "channel", 8, "How often, and how, on one channel."},
}};

// The words alone, side by side, because the refusal of an unknown kind takes a pointer to words
// and a count. Built from the table, so the two cannot differ.
constexpr std::array<std::string_view, 11> kind_words = [] {
  std::array<std::string_view, 11> out{};
  for (std::size_t i = 0; i < kinds.size(); ++i) out[i] = kinds[i].word;
  return out;
}();

constexpr std::string_view item_description =
    "One item of the org's strategy to set, by its kind. In JSON, its kind and its value:\n"
    "\n"
    "```json\n"
    "{ \"kind\": \"category\", \"value\": \"AI hiring agent\" }\n"
    "{ \"kind\": \"audience\", \"value\": { \"id\": \"recruiters\", \"name\": \"In-house tech recruiters\", \u2026 } }\n"
    "{ \"kind\": \"goal\", \"value\": { \"what\": \"demo requests\", \"measure\": \"40 a quarter\" } }\n"
    "```";

// The index is not checked, so the kind has to be a declared enumerator.
const KindRow& row_of(OrgKind kind) { return kinds[static_cast<std::size_t>(kind)]; }

// One function per alternative of the value, so a kind reads, writes and lists its own type.
template <std::size_t I>
bool read_alternative(const Value& in, OrgItem::Value& out, std::string& why) {
  // emplace discards what the variant held and creates an empty value of the right type for the
  // codec to fill. After a failed read the former value is therefore gone.
  return Codec<std::variant_alternative_t<I, OrgItem::Value>>::read(in, out.emplace<I>(), why);
}

template <std::size_t I>
Value schema_of_alternative(SchemaContext& context) {
  return Codec<std::variant_alternative_t<I, OrgItem::Value>>::schema(context, false);
}

constexpr auto value_readers = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<bool (*)(const Value&, OrgItem::Value&, std::string&), sizeof...(I)>{&read_alternative<I>...};
}(std::make_index_sequence<std::variant_size_v<OrgItem::Value>>{});

// Built as value_readers is, so one alternative number selects both the reader and the schema of a
// type.
constexpr auto value_schemas = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<Value (*)(SchemaContext&), sizeof...(I)>{&schema_of_alternative<I>...};
}(std::make_index_sequence<std::variant_size_v<OrgItem::Value>>{});

bool read_value(OrgKind kind, const Value& in, OrgItem& out, std::string& why) {
  return value_readers[row_of(kind).alternative](in, out.value, why);
}

// Adjacently tagged: the value may come before its kind, and is then held until the kind is known.
bool read_item(const Value& in, void* target, std::string& why) {
  auto& out = *static_cast<OrgItem*>(target);
  if (!in.is_object()) return why = reason::invalid_type(in, "adjacently tagged enum OrgItem"), false;
  std::optional<OrgKind> kind;
  // Points into the input, which outlives the loop, so a value that comes early is not copied.
  const Value* held = nullptr;
  bool has_value = false;
  for (const auto& [key, value] : in.get_ref<const Value::object_t&>()) {
    if (key == "kind") {
      if (!value.is_string()) return why = reason::invalid_type(value, "variant identifier"), false;
      const auto& word = value.get_ref<const std::string&>();
      for (const auto& row : kinds)
        if (row.word == word) kind = row.kind;
      if (!kind) return why = reason::unknown_variant(word, kind_words.data(), kind_words.size()), false;
      out.kind = *kind;
      // The value came first and its type is known only now; it must be read here, as the loop
      // will not meet it again.
      if (held && !read_value(*kind, *held, out, why)) return false;
      held = nullptr;
    } else if (key == "value") {
      // Kept apart from held, which stays null when the kind came first and is cleared once the
      // value is read. A value of null also counts as present, and it is the type's codec that
      // accepts or refuses it.
      has_value = true;
      if (kind) {
        if (!read_value(*kind, value, out, why)) return false;
      } else {
        held = &value;
      }
    }
  }
  // The kind is checked first, so an empty object is refused for its missing kind and not for its
  // missing value.
  if (!kind) return why = reason::missing_field("kind"), false;
  if (!has_value) return why = reason::missing_field("value"), false;
  return true;
}

void write_item(const void* source, Value& out) {
  const auto& item = *static_cast<const OrgItem*>(source);
  out = Value::object();
  out["kind"] = row_of(item.kind).word;
  // The codec follows the alternative held while the word above follows item.kind. The output
  // makes sense only while the two agree, as read_item leaves them.
  std::visit([&](const auto& value) { Codec<std::remove_cvref_t<decltype(value)>>::write(value, out["value"]); },
             item.value);
}

// Gives the same two keys as write_item, but straight to the text writer without building a value
// in between. A change to the shape of an item has to be made in both.
void text_item(const void* source, TextWriter& out) {
  const auto& item = *static_cast<const OrgItem*>(source);
  out.begin_object();
  out.key("kind");
  out.string(row_of(item.kind).word);
  out.key("value");
  std::visit([&](const auto& value) { Codec<std::remove_cvref_t<decltype(value)>>::text(value, out); }, item.value);
  out.end_object();
}

// One alternative per kind; none bars other keys, since the reader passes over them.
void item_schema(SchemaContext& context, Value& out) {
  Value one_of = Value::array();
  for (const auto& row : kinds) {
    Value properties = Value::object();
    // The constant ties each alternative to one kind. The three text kinds share the string's
    // schema, so only this word and the description tell them apart, and without it a text would
    // match more than one branch of oneOf.
    properties["kind"] = Value{{"type", "string"}, {"const", row.word}};
    properties["value"] = value_schemas[row.alternative](context);
    one_of.push_back(Value{{"type", "object"},
                           {"properties", std::move(properties)},
                           {"required", Value::array({"kind", "value"})},
                           {"description", row.description}});
  }
  out = Value::object();
  out["oneOf"] = std::move(one_of);
  out["description"] = item_description;
}

// Empty when tidying leaves nothing, so setting a text of blanks clears the field.
std::optional<std::string> tidied(std::string text) { return core::tidy_text(std::move(text)); }

}  // namespace

// The pointer serves only to choose this overload by type and is never read. The functions listed
// take untyped pointers and cast them to OrgItem, so this table must be used with OrgItem alone.
const core::json::Ops& json_ops(const OrgItem*) {
  // Static, so that the reference returned stays valid after the call.
  static constexpr core::json::Ops ops{"adjacently tagged enum OrgItem", "OrgItem", &read_item, &write_item,
                                       &item_schema, &text_item};
  return ops;
}

// The item must hold the alternative of its kind, as read_item leaves it: std::get throws on
// another one. Texts overwrite their field and ignore the place. Audiences and pillars go through
// set_by_id, so without a place one with a known id replaces its namesake, while the other lists
// simply append.
core::Result<void> apply(org::Strategy& strategy, OrgItem item, std::optional<std::size_t> at) {
  auto& value = item.value;
  switch (item.kind) {
    case OrgKind::one_liner:
      strategy.positioning.one_liner = tidied(std::get<std::string>(std::move(value)));
      return {};
    case OrgKind::category:
      strategy.positioning.category = tidied(std::get<std::string>(std::move(value)));
      return {};
    case OrgKind::value_proposition:
      strategy.messaging.value_proposition = tidied(std::get<std::string>(std::move(value)));
      return {};
    case OrgKind::alternative:
      return set_at(strategy.positioning.alternatives, std::get<org::Alternative>(std::move(value)), at,
                    label_of(OrgList::alternatives));
    case OrgKind::differentiator:
      return set_at(strategy.positioning.differentiators, std::get<org::Differentiator>(std::move(value)), at,
                    label_of(OrgList::differentiators));
    case OrgKind::audience:
      return set_by_id(strategy.audiences, std::get<org::Audience>(std::move(value)), at, label_of(OrgList::audiences));
    case OrgKind::message:
      return set_at(strategy.messaging.messages, std::get<org::Message>(std::move(value)), at,
                    label_of(OrgList::messages));
    case OrgKind::pillar:
      return set_by_id(strategy.pillars, std::get<core::strategy::pillars::Pillar>(std::move(value)), at,
                       label_of(OrgList::pillars));
    case OrgKind::example:
      return set_at(strategy.examples, std::get<core::strategy::examples::Example>(std::move(value)), at,
                    label_of(OrgList::examples));
    case OrgKind::goal:
      return set_at(strategy.goals, std::get<org::Goal>(std::move(value)), at, label_of(OrgList::goals));
    case OrgKind::channel:
      return set_at(strategy.channels, std::get<org::ChannelNote>(std::move(value)), at, label_of(OrgList::channels));
  }
  // Each kind returns above; a value outside the enum would change nothing and still report
  // success.
  return {};
}

// Places are those of the list as it stands at each call. Removing 1 and then 2 from a, b, c, d
// takes b and then d, because c and d have moved up in between.
core::Result<void> remove(org::Strategy& strategy, OrgList list, std::size_t at) {
  const auto label = label_of(list);
  switch (list) {
    case OrgList::alternatives: return remove_at(strategy.positioning.alternatives, at, label);
    case OrgList::differentiators: return remove_at(strategy.positioning.differentiators, at, label);
    case OrgList::audiences: return remove_at(strategy.audiences, at, label);
    case OrgList::messages: return remove_at(strategy.messaging.messages, at, label);
    case OrgList::pillars: return remove_at(strategy.pillars, at, label);
    case OrgList::examples: return remove_at(strategy.examples, at, label);
    case OrgList::goals: return remove_at(strategy.goals, at, label);
    case OrgList::channels: return remove_at(strategy.channels, at, label);
  }
  return {};
}

}  // namespace quorvel::state::drafting
