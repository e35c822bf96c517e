#pragma once
// The arguments of the review tools that the main catalogue declares itself: a page of the waiting
// shelf at one importance, and the activities the member's comments are on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/activities.hpp"
#include "core/json/record.hpp"
#include "mcp/records.hpp"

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

}  // namespace quorvel::mcp
