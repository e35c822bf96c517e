/*
 * Maps each topic's one-byte code to its name and back through a single array, at compile time
 * where wanted. The code is the index into that array, so the enum and the names must keep the
 * same order.
 */
#pragma once
// Change topics: one byte naming what changed. Local writes announce codes; the page hears names.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel::core {

enum class Topic : std::uint8_t {
  leads = 0,
  companies = 1,
  tags = 2,
  activities = 3,
  proposals = 4,
  schedules = 5,
  engagements = 6,
  runs = 7,
  settings = 8,
  members = 9,
  strategy = 10,
  ideas = 11,
  content_tags = 12,
  publications = 13,
  refs = 14,
  assets = 15,
  channels = 16,
  chats = 17,
  knowledge = 18,
  skills = 19,
  issues = 20,
  issue_labels = 21,
  projects = 22,
  diffs = 23,
  annotations = 24,
  visits = 25,
  update = 26,
  everything = 27,
};

// A new topic needs its name at the index of its code and a larger size here. With too few names
// the array still compiles and leaves empty ones at the end. Names use hyphens where the
// enumerators have underscores, as in "content-tags" for content_tags.
inline constexpr std::array<std::string_view, 28> topic_names{
    "leads",    "companies", "tags",      "activities",   "proposals",    "schedules", "engagements",
    "runs",     "settings",  "members",   "strategy",     "ideas",        "content-tags", "publications",
    "refs",     "assets",    "channels",  "chats",        "knowledge",    "skills",    "issues",
    "issue-labels", "projects", "diffs", "annotations", "visits",       "update",    "everything",
};

// The index is not checked, so a Topic cast from a raw byte must be at most 27.
constexpr std::string_view topic_name(Topic topic) { return topic_names[static_cast<std::uint8_t>(topic)]; }

// Exact names only: no trimming, no other letter case.
constexpr std::optional<Topic> topic_named(std::string_view name) {
  for (std::size_t i = 0; i < topic_names.size(); ++i)
    if (topic_names[i] == name) return static_cast<Topic>(i);
  return std::nullopt;
}

}  // namespace quorvel::core
