/*
 * Records responses to the member's comments and reads an activity's responses back. The two
 * writes build their bodies by hand and give back the ids of the activities the server names,
 * whose cards the caller then looks up through the review calls. The list is read through a
 * private wrapper record.
 */
#include "remote/responses.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::responses {

namespace records = quorvel::core::responses;
using json = nlohmann::ordered_json;

namespace {

// The server's list of an activity's responses; members beside `responses` are passed over.
struct Listed {
  std::vector<records::Response> responses;
  static constexpr auto describe() {
    return core::json::record<Listed>("", core::json::field<&Listed::responses>("responses"));
  }
};
QV_JSON(Listed);
QV_JSON_DEFINE(Listed)

}  // namespace

Task<review::NamedActivities> record(const cloud::Scope& scope, const Notice& notice) {
  // The members go out in this order. A missing comment text is sent as null, so the member is
  // there either way.
  json body{{"commentUrn", notice.comment_urn},
            {"commentText", notice.comment_text ? json(*notice.comment_text) : json(nullptr)},
            {"response", core::json::write(notice.response)},
            {"by", core::json::write(notice.by)},
            {"madeAt", notice.made_at}};
  co_return co_await post<review::NamedActivities>(scope, "/responses", body);
}

Task<std::vector<records::Response>> list(const cloud::Scope& scope, const std::string& activity_id) {
  QV_CO_TRY(auto listed, co_await get<Listed>(scope, "/activities/" + encode(activity_id) + "/responses"));
  // Only the list leaves; the wrapper ends with this call.
  co_return std::move(listed.responses);
}

Task<review::NamedActivities> shown(const cloud::Scope& scope, const std::vector<records::ShownReply>& replies) {
  json body{{"replies", core::json::write(replies)}};
  co_return co_await post<review::NamedActivities>(scope, "/responses/shown", body);
}

}  // namespace quorvel::remote::responses
