#pragma once
// The review tools: the arguments the main catalogue declares itself (a page of the waiting shelf at
// one importance, the activities the member's comments are on), and the bodies of the shelf tools,
// each over the review service's use-case that the page's commands reach too.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/activities.hpp"
#include "core/json/record.hpp"
#include "core/review.hpp"
#include "mcp/limits.hpp"
#include "mcp/records.hpp"
#include "mcp/tool.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

namespace json = quorvel::core::json;

struct ReviewArgs {
  std::optional<quorvel::core::activities::Importance> importance;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  static constexpr auto describe() {
    return json::record<ReviewArgs>(
               "Which page of the review to return, and of which level of importance.",
               json::field<&ReviewArgs::importance>(
                   "importance", "Keeps the activities of one level only: \"high\", \"medium\" (with those not ranked) "
                                 "or \"low\". All of them when left out."),
               json::field<&ReviewArgs::cursor>("cursor", next_of_previous),
               json::field<&ReviewArgs::limit>("limit", at_most_100))
        .closed();
  }
};
QV_JSON(ReviewArgs);

struct CommentUrnsArgs {
  std::vector<std::string> comment_urns;
  static constexpr auto describe() {
    return json::record<CommentUrnsArgs>(
               "", json::field<&CommentUrnsArgs::comment_urns>(
                       "commentUrns", "The user's comments, by their URNs on LinkedIn, e.g.\n"
                                      "\"urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)\"."))
        .closed();
  }
};
QV_JSON(CommentUrnsArgs);

class Server;

// A shelf's page, its cards cut to what one answer carries (next then names the first card left out),
// with its compact text made of the cards' texts as they were measured.
Written<core::review::CardPage> fit_cards(core::review::CardPage page, std::size_t budget = fit::answer_bytes);

// The waiting shelf (the tool "review"), the snoozed one and the archived one, a page at a time.
Task<Written<core::review::CardPage>> waiting_review(Server& server, ReviewArgs args);
Task<Written<core::review::CardPage>> list_snoozed(Server& server, CursorArgs args);
Task<Written<core::review::CardPage>> list_archived(Server& server, CursorArgs args);

}  // namespace quorvel::mcp
