/*
 * Holds one week's totals and its rate as a JSON record. describe() gives the JSON names and notes
 * of the members, and QV_JSON makes Week known to the JSON layer.
 */
#pragma once
// Content insights week by week. A rate is interactions over impressions, counted only on posts
// whose impressions the channel reports: 0.041 is 4.1 %.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/record.hpp"

namespace quorvel::core::insights::weeks {

struct Week {
  std::string start;
  std::uint32_t posts = 0;
  std::uint64_t impressions = 0;
  std::uint64_t interactions = 0;
  // Can't be worked out from the two totals: in the example 230 / 5200 would be 0.044, while 0.036
  // stands for about 187 interactions, those on posts with counted impressions. With none counted
  // it is empty, as there is nothing to divide by.
  std::optional<double> rate;

  static constexpr auto describe() {
    return json::record<Week>(
               "One week's figures, from its Monday, in the member's time zone. In JSON:\n\n```json\n"
               R"({ "start": "2026-10-19", "posts": 4, "impressions": 5200, "interactions": 230, "rate": 0.036 })"
               "\n```",
               json::field<&Week::start>("start", "Its Monday's date."),
               json::field<&Week::posts>("posts", "How many posts went out in it, one per channel."),
               json::field<&Week::impressions>("impressions", "How many times they were shown, where counted (LinkedIn)."),
               json::field<&Week::interactions>("interactions", "What people did on them, on every channel."),
               json::field<&Week::rate>("rate",
                                        "The interactions of the posts whose impressions are counted, over those "
                                        "impressions;\nnone when none are."))
        .closed();
  }
};
QV_JSON(Week);

}  // namespace quorvel::core::insights::weeks
