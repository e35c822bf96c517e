#pragma once
// Scrapes as the API server keeps them: one Apify actor run for one lead and one source within a
// monitor run (a check, as the run screens and the assistant call it), and a page of a run's scrapes.
// The server keeps their invariants: running exactly while finishedAt is null, failed exactly when
// error is set, succeeded exactly when found and added are.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/priority.hpp"

namespace quorvel::core::scrapes {

enum class Source : std::uint8_t { posts, comments, reactions };
constexpr auto describe(Source) {
  using enum Source;
  return json::enumeration<Source>("", json::word(posts, "posts"), json::word(comments, "comments"),
                                   json::word(reactions, "reactions"));
}
QV_JSON(Source);

enum class Status : std::uint8_t { running, succeeded, failed };
constexpr auto describe(Status) {
  using enum Status;
  return json::enumeration<Status>("", json::word(running, "running"), json::word(succeeded, "succeeded"),
                                   json::word(failed, "failed"));
}
QV_JSON(Status);

struct Scrape {
  std::string id;
  std::string run_id;
  std::string lead_id;
  Source source{};
  Status status{};
  std::optional<std::string> apify_run_id;
  std::optional<std::int64_t> found;
  std::optional<std::int64_t> added;
  std::optional<std::string> error;
  std::optional<double> cost_usd;
  std::optional<priority::Tier> tier;
  std::int64_t started_at = 0;
  std::optional<std::int64_t> finished_at;

  friend bool operator==(const Scrape&, const Scrape&) = default;
  static constexpr auto describe() {
    return json::record<Scrape>(
        "", json::field<&Scrape::id>("id"), json::field<&Scrape::run_id>("runId"),
        json::field<&Scrape::lead_id>("leadId"), json::field<&Scrape::source>("source"),
        json::field<&Scrape::status>("status"),
        json::field<&Scrape::apify_run_id>(
            "apifyRunId", "The actor run on Apify, to look it up in the Apify console; `None` until it has started."),
        // Its description speaks for added too.
        json::field<&Scrape::found>("found",
                                    "Items inside the 72-hour window, and how many of those were new; set on success."),
        json::field<&Scrape::added>("added"), json::field<&Scrape::error>("error", "Why it failed; set on failure."),
        json::field<&Scrape::cost_usd>("costUsd",
                                       "What Apify charged for it, in US dollars, once it said; `None` for the scrapes "
                                       "of a run\nshared by every lead, whose cost is on the run's usage."),
        json::field<&Scrape::tier>("tier",
                                   "The tier the lead was in when a run checked it (src/priority); `None` for the "
                                   "scrapes\nbefore runs recorded it."),
        json::field<&Scrape::started_at>("startedAt"), json::field<&Scrape::finished_at>("finishedAt"));
  }
};
QV_JSON(Scrape);

// A page of one run's scrapes in the order they started, as the server answers it and as run_checks
// and list_run_checks answer it; next is the id of the scrape the following page starts at.
struct CheckPage {
  std::vector<Scrape> scrapes;
  std::optional<std::string> next;

  friend bool operator==(const CheckPage&, const CheckPage&) = default;
  static constexpr auto describe() {
    return json::record<CheckPage>("", json::field<&CheckPage::scrapes>("scrapes"),
                                   json::field<&CheckPage::next>("next"));
  }
};
QV_JSON(CheckPage);
using ScrapePage = CheckPage;

// What a check learned of the lead's profile from the actor's items; each null when unknown.
struct ScrapedLead {
  std::optional<std::string> name;
  std::optional<std::string> picture_url;
  std::optional<std::string> headline;

  friend bool operator==(const ScrapedLead&, const ScrapedLead&) = default;
  static constexpr auto describe() {
    return json::record<ScrapedLead>("", json::field<&ScrapedLead::name>("name"),
                                     json::field<&ScrapedLead::picture_url>("pictureUrl"),
                                     json::field<&ScrapedLead::headline>("headline"));
  }
};
QV_JSON(ScrapedLead);

}  // namespace quorvel::core::scrapes
