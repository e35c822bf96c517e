/*
 * Sends what others answered to a member's comments to the server and returns the cards of the
 * activities this changed. Both methods take one path: clean the input, take the scope, write,
 * then fetch the cards by the write's answer, announcing only if there is at least one. They
 * differ over bad input: record refuses it with a sentence, while complete drops blank replies and
 * carries on.
 */
#include "state/responses.hpp"

#include <variant>

#include "core/links.hpp"
#include "core/texts.hpp"
#include "remote/responses.hpp"
#include "remote/review.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::responses;
namespace review = quorvel::core::review;
using quorvel::core::fail;
using quorvel::core::Topic;

namespace {

bool names_a_comment(const std::string& urn) { return core::links::comment_urn_ids(urn).has_value(); }

// The checks in their order of precedence, the first failing one answered alone.
quorvel::core::Result<remote::responses::Notice> tidied(remote::responses::Notice notice) {
  if (!names_a_comment(notice.comment_urn)) return fail(notice.comment_urn + " names no comment");
  notice.by.name = std::string(core::trim(notice.by.name));
  if (notice.by.name.empty()) return fail("who answered has no name");
  // std::get_if needs the variant itself, so the response is cast to its variant base first. A
  // response of another kind has no reply to check and passes on unchanged.
  if (auto* reply = std::get_if<records::Replied>(&static_cast<records::Content::variant&>(notice.response))) {
    if (!names_a_comment(reply->urn)) return fail("the reply's " + reply->urn + " names no comment");
    reply->text = std::string(core::trim(reply->text));
    if (reply->text.empty()) return fail("the reply is empty");
  }
  if (notice.by.url) {
    notice.by.url = std::string(core::trim(*notice.by.url));
    if (notice.by.url->empty()) notice.by.url.reset();
  }
  return notice;
}

}  // namespace

Task<std::vector<review::ActivityCard>> Responses::record(std::string comment_urn,
                                                          std::optional<std::string> comment_text,
                                                          records::Content response, records::Person by,
                                                          std::int64_t made_at) {
  QV_CO_TRY(auto notice, tidied({std::move(comment_urn), std::move(comment_text), std::move(response), std::move(by),
                                 made_at}));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto answer, co_await remote::responses::record(scope, notice));
  QV_CO_TRY(auto cards, co_await remote::review::answer_cards(scope, answer));
  if (!cards.empty()) shared_.announce({Topic::activities});
  co_return cards;
}

Task<std::vector<review::ActivityCard>> Responses::complete(std::vector<records::ShownReply> replies) {
  // Trimming is only the test here: a reply that stays is sent with its spaces as they came.
  std::erase_if(replies, [](const records::ShownReply& reply) { return core::trim(reply.text).empty(); });
  if (replies.empty()) co_return std::vector<review::ActivityCard>{};
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto answer, co_await remote::responses::shown(scope, replies));
  QV_CO_TRY(auto cards, co_await remote::review::answer_cards(scope, answer));
  if (!cards.empty()) shared_.announce({Topic::activities});
  co_return cards;
}

}  // namespace quorvel::state
