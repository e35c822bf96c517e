#include "remote/engagements.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::engagements {

namespace records = quorvel::core::engagements;
using json = nlohmann::ordered_json;

Task<std::variant<std::monostate, Conflict>> record(const cloud::Scope& scope, const std::string& activity_id,
                                                    const records::ByHand& made, records::Source source) {
  json body = core::json::write(records::Recording{made, source});
  using Answer = std::variant<json, Conflict>;
  QV_CO_TRY(auto answer, co_await post<Answer>(scope, "/activities/" + encode(activity_id) + "/engagements", body));
  if (auto* conflict = std::get_if<Conflict>(&answer)) co_return std::move(*conflict);
  co_return std::monostate();
}

Task<std::vector<records::Engagement>> list(const cloud::Scope& scope, const std::string& activity_id) {
  QV_CO_TRY(auto listed, co_await get<core::review::Engagements>(scope, "/activities/" + encode(activity_id) + "/engagements"));
  co_return std::move(listed.engagements);
}

Task<bool> remove(const cloud::Scope& scope, const std::string& engagement_id) {
  return removed(scope, "/engagements/" + encode(engagement_id));
}

Task<review::NamedActivities> by_hand(const cloud::Scope& scope, core::activities::Kind kind, const std::string& linkedin_id,
                   const records::ByHand& made) {
  json body = json::object();
  body["kind"] = core::json::to_word(kind);
  body["linkedinId"] = linkedin_id;
  body["made"] = core::json::write(made);
  return post<review::NamedActivities>(scope, "/engaged", body);
}

Task<review::NamedActivities> commented_on(const cloud::Scope& scope, const std::vector<std::string>& comment_urns) {
  json body = json::object();
  body["commentUrns"] = comment_urns;
  return post<review::NamedActivities>(scope, "/engaged/comments", body);
}

}  // namespace quorvel::remote::engagements
