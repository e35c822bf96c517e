#pragma once
// The organisation's activity tags as the API server sends them, with their priority ranks, and the
// checks on a new or changed tag before it goes to the server. Neither check changes the texts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/result.hpp"

namespace quorvel::core::tags {

struct Tag {
  std::string id;
  std::string name;
  std::string description;
  std::optional<std::uint32_t> priority;
  std::int64_t created_at = 0;

  static constexpr auto describe() {
    return json::record<Tag>(
        "One of the organisation's activity tags, which the proposal writer attaches to the posts it fits.",
        json::field<&Tag::id>("id", "The tag's id."),
        json::field<&Tag::name>("name", "A short label of at most 40 characters, unique whatever its case."),
        json::field<&Tag::description>("description", "What an activity must be about to get it."),
        json::field<&Tag::priority>("priority",
                                    "Its rank among the tags the user ranked, 0 the highest; null when unranked."),
        json::field<&Tag::created_at>("createdAt", "When it was added, in milliseconds since 1970."));
  }
  friend bool operator==(const Tag&, const Tag&) = default;
};
QV_JSON(Tag);

// The server's envelope of a list of tags.
struct Tags {
  std::vector<Tag> tags;
  static constexpr auto describe() {
    return json::record<Tags>("The organisation's activity tags.",
                              json::field<&Tags::tags>("tags", "In the order they were added."));
  }
};
QV_JSON(Tags);

// The ids of the ranked tags, the highest rank first; ranks need not be contiguous, and tags of one
// rank keep their order.
std::vector<std::string> ranked_ids(const std::vector<Tag>& tags);

inline constexpr std::size_t max_name_chars = 40;

// An activity tag: a name, and a description of what an activity must be about to get it.
Result<void> check_new(std::string_view name, std::string_view description);

// The name rules shared by every kind of tag.
Result<void> check_name(std::string_view name);

// Names as the user gives them, matched against a set's tag names: each name, trimmed of white space
// and lower-cased in full, finds the first tag whose whole name, lower-cased, is equal.
struct Matched {
  std::vector<std::size_t> found;           // each found name's tag, by its place, in the names' order
  std::vector<std::string_view> unmatched;  // the names that found none, trimmed, in their order

  // The ids of the found tags of the set matched, in the names' order.
  template <class T>
  std::vector<std::string> ids_in(std::span<const T> tags) const {
    std::vector<std::string> ids;
    ids.reserve(found.size());
    for (auto at : found) ids.push_back(tags[at].id);
    return ids;
  }
};
Matched match_names(std::span<const std::string_view> tag_names, std::span<const std::string> names);

// The names of a set of tags, in its order.
template <class T>
std::vector<std::string_view> names_of(std::span<const T> tags) {
  std::vector<std::string_view> names;
  names.reserve(tags.size());
  for (const auto& tag : tags) names.push_back(tag.name);
  return names;
}

// The texts between double quotes, joined by ", ", as the sentences of unknown names list them.
std::string quoted_names(std::span<const std::string_view> names);

// The ids of the activity tags named, in the names' order, repeats kept. Names that match no tag
// fail with one sentence naming each of them, then the tags there are.
Result<std::vector<std::string>> ids_named(std::span<const Tag> tags, std::span<const std::string> names);

}  // namespace quorvel::core::tags
