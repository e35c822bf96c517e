#pragma once
// How the organisation's posts did, as the publishing service measures them and the API server
// answers: the figures of one post or of a channel's posts together, or why there are none.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/channels.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::metrics {

// Each figure is the platform's own count. A figure it does not report, or cannot give just then,
// is none and never 0 in its place.
struct Metrics {
  std::optional<std::uint64_t> impressions;
  std::optional<std::uint64_t> reach;
  std::optional<std::uint64_t> reactions;
  std::optional<std::uint64_t> comments;
  std::optional<std::uint64_t> reposts;
  std::optional<std::uint64_t> quotes;
  std::optional<std::uint64_t> saves;

  static constexpr auto describe() {
    return json::record<Metrics>(
               "How a post did, or a channel's posts together. Each figure is the platform's own count; a\n"
               "figure the platform does not report (Mastodon has no impressions) or cannot give just then\n"
               "is null, never 0 in its place.\n\n```json\n"
               R"({ "impressions": 15420, "reach": 8234, "reactions": 456, "comments": 89, "reposts": 23,)"
               "\n"
               R"(  "quotes": null, "saves": null })"
               "\n```",
               json::field<&Metrics::impressions>("impressions", "How many times it was shown."),
               json::field<&Metrics::reach>("reach", "How many people it was shown to, each once."),
               json::field<&Metrics::reactions>("reactions", "Likes, and LinkedIn's other reactions."),
               json::field<&Metrics::comments>("comments"),
               json::field<&Metrics::reposts>("reposts", "Reposts, reshares and boosts."),
               json::field<&Metrics::quotes>("quotes", "Posts quoting it."),
               json::field<&Metrics::saves>("saves", "Bookmarks."))
        .closed();
  }
};
QV_JSON(Metrics);

// Why a post or a channel has no figures: not out yet on that channel; a platform the publishing
// service does not measure (it measures LinkedIn, Mastodon and Bluesky only); none just now; or
// the organisation's plan at the service has no analytics.
enum class Unmeasured : std::uint8_t { not_out, unreported, unavailable, plan };
constexpr auto describe(Unmeasured) {
  using enum Unmeasured;
  return json::enumeration<Unmeasured>("", json::word(not_out, "not-out"), json::word(unreported, "unreported"),
                                       json::word(unavailable, "unavailable"), json::word(plan, "plan"));
}
QV_JSON(Unmeasured);

// One of metrics and unmeasured is set, never both.
struct PostMetrics {
  std::string channel;
  channels::Platform platform{};
  std::optional<std::string> link;
  std::optional<Metrics> metrics;
  std::optional<Unmeasured> unmeasured;

  static constexpr auto describe() {
    return json::record<PostMetrics>(
               "A publication's post on one channel, with how it did:\n\n```json\n"
               R"({ "channel": "linkedin-a1b2c3", "platform": "linkedin",)"
               "\n"
               R"(  "link": "https://www.linkedin.com/feed/update/urn:li:activity:7380000000000000000/",)"
               "\n"
               R"(  "metrics": { "impressions": 15420, … }, "unmeasured": null })"
               "\n```\n\n"
               "One of `metrics` and `unmeasured` is set, never both.",
               json::field<&PostMetrics::channel>("channel", "The channel, as the org's channels name it."),
               json::field<&PostMetrics::platform>("platform"),
               json::field<&PostMetrics::link>("link",
                                               "Where the post is on the platform once it is out; none before that, or "
                                               "where the\nplatform's id of the post alone cannot give its address (as "
                                               "on Mastodon)."),
               json::field<&PostMetrics::metrics>("metrics"), json::field<&PostMetrics::unmeasured>("unmeasured"))
        .closed();
  }
};
QV_JSON(PostMetrics);

struct PublicationMetrics {
  std::string id;
  std::vector<PostMetrics> posts;

  static constexpr auto describe() {
    return json::record<PublicationMetrics>(
               "One publication's figures on each of its channels.",
               json::field<&PublicationMetrics::id>("id", "The publication's id."),
               json::field<&PublicationMetrics::posts>(
                   "posts", "One post per channel of the publication, in the order of its channels."))
        .closed();
  }
};
QV_JSON(PublicationMetrics);

// As the server fills them: a LinkedIn channel has followers and totals, a Mastodon or Bluesky one
// followers alone, any other neither, with the reason; whatever comes is passed on.
struct ChannelStats {
  std::string channel;
  channels::Platform platform{};
  std::optional<std::uint64_t> followers;
  std::optional<Metrics> totals;
  std::optional<Unmeasured> unmeasured;

  static constexpr auto describe() {
    return json::record<ChannelStats>(
               "One channel's lifetime totals.",
               json::field<&ChannelStats::channel>("channel", "The channel, as the org's channels name it."),
               json::field<&ChannelStats::platform>("platform"),
               json::field<&ChannelStats::followers>("followers",
                                                     "Its followers, on LinkedIn, Mastodon and Bluesky channels."),
               json::field<&ChannelStats::totals>(
                   "totals", "On LinkedIn only: all the channel's posts together over its life."),
               json::field<&ChannelStats::unmeasured>("unmeasured",
                                                      "For a channel with neither followers nor totals: why."))
        .closed();
  }
};
QV_JSON(ChannelStats);

}  // namespace quorvel::core::metrics
