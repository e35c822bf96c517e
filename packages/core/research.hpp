#pragma once
// Profile research: one LinkedIn profile read live for the assistant (its details, and on request
// its recent posts and comments), and the record of what it cost that the API server keeps. The
// rules here are the pure ones: the windows, the cut of long texts and the trim of the details.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/activities.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::research {

// Posts and comments asked for above this are taken as this many.
inline constexpr std::uint32_t MOST_ITEMS = 50;
// Texts longer than this many characters are cut and end with "…".
inline constexpr std::size_t MOST_CHARS = 3000;

enum class Within : std::uint8_t { day, week, month, any };
constexpr auto describe(Within) {
  using enum Within;
  return json::enumeration<Within>("How far back to look for posts and comments.",
                                   json::word(day, "day", "The last 24 hours."),
                                   json::word(week, "week", "The last 7 days."),
                                   json::word(month, "month", "The last 30 days."),
                                   json::word(any, "any", "As far back as LinkedIn goes, newest first."));
}
QV_JSON(Within);

// The window's length in milliseconds; none for "any".
std::optional<std::int64_t> window_ms(Within within);

struct ResearchArgs {
  std::string profile;
  std::optional<bool> details;
  std::optional<std::uint32_t> posts;
  std::optional<std::uint32_t> comments;
  std::optional<Within> within;

  static constexpr auto describe() {
    return json::record<ResearchArgs>(
               "",
               json::field<&ResearchArgs::profile>(
                   "profile", "The LinkedIn profile's address, of a lead or anyone."),
               json::field<&ResearchArgs::details>(
                   "details",
                   "Whether to read the profile's details (headline, about, location, experience, education, "
                   "skills, languages, followers). True when left out."),
               json::field<&ResearchArgs::posts>(
                   "posts", "At most how many of its recent posts and reposts to fetch, up to 50. None when left out."),
               json::field<&ResearchArgs::comments>(
                   "comments",
                   "At most how many of its recent comments on other people's posts to fetch, up to 50. None when "
                   "left out."),
               json::field<&ResearchArgs::within>("within",
                                                  "How far back to look for posts and comments. \"month\" when left "
                                                  "out."))
        .closed();
  }
};
QV_JSON(ResearchArgs);

struct OnPost {
  std::string url;
  std::optional<std::string> author;
  std::optional<std::string> author_url;
  std::optional<std::string> text;

  bool operator==(const OnPost&) const = default;
  static constexpr auto describe() {
    return json::record<OnPost>(
        "The post a comment or a repost is about.", json::field<&OnPost::url>("url", "The post's address."),
        json::field<&OnPost::author>("author", "Its author's name.").required(),
        json::field<&OnPost::author_url>("authorUrl", "Its author's LinkedIn page.").required(),
        json::field<&OnPost::text>("text", "Its text, cut past 3,000 characters.").required());
  }
};
QV_JSON(OnPost);

struct Written {
  std::string url;
  std::optional<std::string> text;
  std::optional<std::int64_t> at;
  std::optional<OnPost> on;
  std::optional<activities::Engagement> engagement;

  bool operator==(const Written&) const = default;
  static constexpr auto describe() {
    return json::record<Written>(
        "One post or comment the profile wrote.", json::field<&Written::url>("url", "Its address."),
        json::field<&Written::text>("text", "Its text, cut past 3,000 characters; null for a repost with nothing "
                                            "added.")
            .required(),
        json::field<&Written::at>("at", "When they posted or commented, in milliseconds since 1970.").required(),
        json::field<&Written::on>("on", "For a comment, the post it is on; for a repost, the post it shares.").required(),
        json::field<&Written::engagement>("engagement",
                                          "A post's reactions, comments and reposts as counted when fetched.")
            .required());
  }
};
QV_JSON(Written);

struct Researched {
  std::string profile_url;
  json::Value details;
  std::vector<Written> posts;
  std::vector<Written> comments;
  std::vector<std::string> failed;
  std::uint32_t returned = 0;
  std::optional<double> cost_usd;

  static constexpr auto describe() {
    return json::record<Researched>(
        "What a research found, for the agent.",
        json::field<&Researched::profile_url>("profileUrl", "The profile's address."),
        json::field<&Researched::details>(
            "details",
            "The profile's details as LinkedIn shows them, without pictures, ids and empty values; null when not "
            "asked or not found."),
        json::field<&Researched::posts>("posts", "Its posts and reposts within the window, newest first."),
        json::field<&Researched::comments>("comments",
                                           "Its comments on other people's posts within the window, newest first."),
        json::field<&Researched::failed>(
            "failed", "One sentence per part that could not be fetched: its name, a colon and why."),
        json::field<&Researched::returned>("returned", "The items Apify returned, and billed, over the runs that "
                                                       "finished."),
        json::field<&Researched::cost_usd>("costUsd", "What the runs that finished cost, in US dollars; null when "
                                                      "none finished.")
            .required());
  }
};
QV_JSON(Researched);

// What the API server keeps of one research.
struct NewResearch {
  std::string profile_url;
  bool details = false;
  std::uint32_t posts = 0;
  std::uint32_t comments = 0;
  std::uint32_t returned = 0;
  std::optional<double> cost_usd;

  static constexpr auto describe() {
    return json::record<NewResearch>(
        "One research as the API server records it.", json::field<&NewResearch::profile_url>("profileUrl"),
        json::field<&NewResearch::details>("details", "Whether the details were asked for."),
        json::field<&NewResearch::posts>("posts", "How many posts were asked for, 0 for none."),
        json::field<&NewResearch::comments>("comments", "How many comments were asked for, 0 for none."),
        json::field<&NewResearch::returned>("returned", "The items Apify returned over the runs that finished."),
        json::field<&NewResearch::cost_usd>("costUsd", "What those runs cost, in US dollars; null when none "
                                                       "finished."));
  }
};
QV_JSON(NewResearch);

// A text of at most MOST_CHARS characters as it is; a longer one cut to them, followed by "…".
std::string cut(std::string_view text);
std::optional<std::string> cut_present(const std::optional<std::string>& text);

// The details with nulls, blank texts, empty lists and objects, and the members that only name
// pictures, ids, queries or statuses left out, texts trimmed and cut; null when nothing is left.
json::Value trim_details(const json::Value& details);

}  // namespace quorvel::core::research
