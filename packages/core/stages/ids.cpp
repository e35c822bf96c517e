/*
 * Gives the lead, user and visit ids their JSON support by hand rather than through
 * QV_JSON_DEFINE. One template builds a table of functions for reading, writing and the schema,
 * and each json_ops overload hands out the table for its own type. In JSON an id is a bare string,
 * with no object around it.
 */
#include "core/stages/ids.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::ids {

namespace {

using json::Value;

// The lambdas capture nothing and get the id through a void pointer, so the table can be built at
// compile time. The cast to I* is right only if the caller passes an object of the type whose
// table it took.
template <class I>
constexpr json::Ops id_ops(std::string_view name, std::string_view def_name) {
  return json::Ops{
      name,
      def_name,
      [](const Value& in, void* out, std::string& why) {
        // The type is checked before the text is taken by reference. On either refusal the reason
        // goes into why, the comma expression returns false, and out keeps its old value.
        if (!in.is_string()) return why = json::reason::invalid_type(in, "a string"), false;
        const auto& text = in.get_ref<const std::string&>();
        // Only reading checks for an empty text: a default-made id is written as "", which a later
        // read refuses.
        if (text.empty()) return why = std::string(never_empty), false;
        static_cast<I*>(out)->value = text;
        return true;
      },
      [](const void* in, Value& out) { out = static_cast<const I*>(in)->value; },
      [](json::SchemaContext&, Value& out) { out = Value{{"type", "string"}, {"minLength", 1}}; },
      [](const void* in, json::TextWriter& out) { out.string(static_cast<const I*>(in)->value); },
  };
}

}  // namespace

// The pointer only selects the overload and is not used. The table is static, so the returned
// reference stays valid after the call.
const json::Ops& json_ops(const LeadId*) {
  static constexpr json::Ops ops = id_ops<LeadId>("LeadId", "quorvel_core::ids::LeadId");
  return ops;
}
const json::Ops& json_ops(const UserId*) {
  static constexpr json::Ops ops = id_ops<UserId>("UserId", "quorvel_core::ids::UserId");
  return ops;
}
const json::Ops& json_ops(const VisitId*) {
  static constexpr json::Ops ops = id_ops<VisitId>("VisitId", "quorvel_core::ids::VisitId");
  return ops;
}

}  // namespace quorvel::core::ids
