#pragma once
// The ids of leads, members and visits as the API server gives them: texts that are never empty.
// Nothing else is checked, so an id the server makes up in a new form still passes through.

#include <string>
#include <utility>

#include "core/json/record.hpp"

namespace quorvel::core::ids {

// The reason an empty id is refused, wherever one is read.
inline constexpr std::string_view never_empty = "an id is never empty";

template <class Tag>
struct Id {
  std::string value;

  Id() = default;
  explicit Id(std::string v) : value(std::move(v)) {}
  const std::string& str() const { return value; }
  friend bool operator==(const Id&, const Id&) = default;
};

struct LeadTag;
struct UserTag;
struct VisitTag;

using LeadId = Id<LeadTag>;
using UserId = Id<UserTag>;
using VisitId = Id<VisitTag>;

// A JSON string refused when empty; its schema is {"type": "string", "minLength": 1}, defined once
// under its full path.
const json::Ops& json_ops(const LeadId*);
const json::Ops& json_ops(const UserId*);
const json::Ops& json_ops(const VisitId*);

}  // namespace quorvel::core::ids
