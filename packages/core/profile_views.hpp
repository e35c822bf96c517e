#pragma once
// The views of the member's own LinkedIn profile, as the browser extension reads them from
// LinkedIn's "Who's viewed your profile" page, and the leads among the viewers with their views.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/leads.hpp"

namespace quorvel::core::profile_views {

// One viewer as the page shows them. The page tells only "3d ago": viewedAt is reckoned back from
// when the page was read, and precision is the unit it was rounded to.
struct Viewer {
  std::string profile;
  std::optional<std::string> headline;
  std::int64_t viewed_at = 0;
  std::int64_t precision = 0;

  bool operator==(const Viewer&) const = default;
  static constexpr auto describe() {
    return json::record<Viewer>(
               "Someone LinkedIn's \"Who's viewed your profile\" page shows, about when they viewed it\n"
               "reckoned back from when the page was read, to the unit LinkedIn rounds it to.",
               json::field<&Viewer::profile>("profile", "Their LinkedIn profile, in any form a lead's is found by."),
               json::field<&Viewer::headline>("headline", "What they do, as the page shows it; null when it shows none."),
               json::field<&Viewer::viewed_at>("viewedAt", "About when they viewed it, in milliseconds."),
               json::field<&Viewer::precision>(
                   "precision", "The unit LinkedIn rounded the time to, in milliseconds: 60000 for minutes, 86400000 "
                                "for days."))
        .closed();
  }
};
QV_JSON(Viewer);

// One view of the member's profile by a lead, as the server keeps it.
struct ProfileView {
  std::string id;
  std::string lead_id;
  std::int64_t viewed_at = 0;
  std::int64_t precision = 0;
  std::optional<std::string> headline;
  std::int64_t created_at = 0;

  bool operator==(const ProfileView&) const = default;
  static constexpr auto describe() {
    return json::record<ProfileView>(
        "A view of the user's profile by a lead.", json::field<&ProfileView::id>("id"),
        json::field<&ProfileView::lead_id>("leadId"),
        json::field<&ProfileView::viewed_at>("viewedAt", "About when, in milliseconds."),
        json::field<&ProfileView::precision>("precision",
                                             "The unit LinkedIn rounded the time to, in milliseconds."),
        json::field<&ProfileView::headline>("headline", "What the lead does, as the page showed it then."),
        json::field<&ProfileView::created_at>("createdAt"));
  }
};
QV_JSON(ProfileView);

struct LeadViews {
  leads::Lead lead;
  std::vector<ProfileView> views;

  bool operator==(const LeadViews&) const = default;
  static constexpr auto describe() {
    return json::record<LeadViews>("A lead who viewed the user's profile, with their views of it, the latest first.",
                                   json::field<&LeadViews::lead>("lead"), json::field<&LeadViews::views>("views"));
  }
};
QV_JSON(LeadViews);

struct Viewers {
  std::vector<LeadViews> leads;

  bool operator==(const Viewers&) const = default;
  static constexpr auto describe() {
    return json::record<Viewers>(
        "Leads who viewed the user's profile, each with their views, as record_profile_views,\n"
        "profile_viewers and list_profile_views return them.",
        json::field<&Viewers::leads>("leads"));
  }
};
QV_JSON(Viewers);

}  // namespace quorvel::core::profile_views
