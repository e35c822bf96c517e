/*
 * Holds two rankings built from the same record: Top lists Ranked entries once by interactions and
 * once by rate. A publication that stands in both lists is held twice, by value, so a change to
 * one entry leaves the other as it was. The describe() functions map the members to their JSON
 * names, by_rate to byRate for one.
 */
#pragma once
// The organisation's best publications of a period, by interactions and by rate.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::insights::top {

struct Ranked {
  std::string id;
  std::string title;
  std::int64_t at = 0;
  std::uint64_t interactions = 0;
  // Empty is not the same as 0: empty says that no channel of the publication counts impressions.
  std::optional<std::uint64_t> impressions;
  // Not interactions / impressions when some channels count no impressions: in the example below,
  // 78 / 1200 would be 0.065, while 0.038 stands for about 46 interactions on the counting
  // channels.
  std::optional<double> rate;

  static constexpr auto describe() {
    return json::record<Ranked>(
               "A publication, all its channels' figures together.", json::field<&Ranked::id>("id", "Zezarir's post group id."),
               json::field<&Ranked::title>("title", "Its first line, cut at 100 characters."),
               json::field<&Ranked::at>("at", "When it went out, in milliseconds: its earliest channel's."),
               json::field<&Ranked::interactions>("interactions", "What people did on it, on every channel."),
               json::field<&Ranked::impressions>("impressions",
                                                 "How many times it was shown where counted; none where none is."),
               json::field<&Ranked::rate>("rate",
                                          "The interactions on the channels counting impressions, over those impressions."))
        .closed();
  }
};
QV_JSON(Ranked);

struct Top {
  std::vector<Ranked> by_interactions;
  std::vector<Ranked> by_rate;

  static constexpr auto describe() {
    return json::record<Top>(
               "The two lists. In JSON:\n\n```json\n"
               "{\n"
               R"(  "byInteractions": [{ "id": "g7", "title": "Hiring is a team sport.", "at": 1792000000000,)" "\n"
               R"(                       "interactions": 78, "impressions": 1200, "rate": 0.038 }, …],)" "\n"
               R"(  "byRate": […])" "\n"
               "}\n```",
               json::field<&Top::by_interactions>("byInteractions"),
               json::field<&Top::by_rate>("byRate",
                                          "Only publications with impressions counted (LinkedIn), as a rate needs them."))
        .closed();
  }
};
QV_JSON(Top);

}  // namespace quorvel::core::insights::top
