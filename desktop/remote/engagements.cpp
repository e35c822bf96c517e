/*
 * Sends the engagement posts that build their own body, one of which also turns its answer into
 * either nothing or a conflict.
 */
#include "remote/engagements.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::engagements {

namespace records = quorvel::core::engagements;
using json = nlohmann::ordered_json;

Task<std::variant<std::monostate, Conflict>> record(const cloud::Scope& scope, const std::string& activity_id,
                                                    const records::ByHand& made, records::Source source) {
  json body = core::json::write(records::Recording{made, source});
  using Answer = std::variant<json, Conflict>;
  // Asking for json accepts whatever value a success holds; the conflict arrives as the variant's
  // other value, not as an error.
  QV_CO_TRY(auto answer, co_await post<Answer>(scope, "/activities/" + encode(activity_id) + "/engagements", body));
  if (auto* conflict = std::get_if<Conflict>(&answer)) co_return std::move(*conflict);
  co_return std::monostate();
}

Task<review::NamedActivities> by_hand(const cloud::Scope& scope, core::activities::Kind kind, const std::string& linkedin_id,
                   const records::ByHand& made) {
  json body = json::object();
  // The kind travels as its word, and ordered_json keeps the keys in the order they are set here.
  body["kind"] = core::json::to_word(kind);
  body["linkedinId"] = linkedin_id;
  body["made"] = core::json::write(made);
  return post<review::NamedActivities>(scope, "/engaged", body);
}

}  // namespace quorvel::remote::engagements
