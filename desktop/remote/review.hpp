#pragma once
// The review's calls, under "/v1/orgs/" and the scope's organisation: a shelf's page of cards, cards
// looked up by activity ids, the actions on one activity, one activity, and the feed with its counts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/activities.hpp"
#include "core/review.hpp"
#include "remote/endpoint.hpp"
#include "remote/walk.hpp"

namespace quorvel::remote::review {

// The activities a write's answer names, by id alone: the answer reads only as an object whose
// `activities` each read whole as an activity, the rest of each dropped once read; anything else is
// an answer of the unexpected shape, as for any record.
struct NamedActivities {
  std::vector<std::string> ids;
};

}  // namespace quorvel::remote::review

namespace quorvel::cloud {
template <>
struct Reader<remote::review::NamedActivities> {
  static std::optional<remote::review::NamedActivities> read(std::string_view text);
};
}  // namespace quorvel::cloud

namespace quorvel::remote::review {

// At most this many ids go in one look-up request.
inline constexpr std::size_t cards_chunk = 100;

// A page size kept within 1 to 100.
std::uint32_t page_limit(std::uint32_t limit);

// GET "/review/cards" with "shelf", "importance", "from" and "limit", in this order.
Task<core::review::ReviewCards> cards_page(const cloud::Scope& scope, core::review::Shelf shelf,
                                           std::optional<core::activities::Importance> importance,
                                           const std::optional<std::string>& from, std::uint32_t limit);

// POST "/activities/cards" with {"ids": [...]} per chunk of ids, a few chunks at once
// (runtime::few_at_once); the cards in chunk order, each chunk's in the server's order, each
// chunk's counted in `kept` as it comes. The first chunk to fail, or to pass what the use-case may
// keep, ends the look-up.
Task<Held<core::review::ActivityCard>> cards(const cloud::Scope& scope, const std::vector<std::string>& ids,
                                             cloud::limits::Kept& kept);
// The same, keeping within one answer of its own.
Task<std::vector<core::review::ActivityCard>> cards(const cloud::Scope& scope, const std::vector<std::string>& ids);

// The cards of the activities a write's answer names, in the answer's order; their cards come from
// `cards`, nothing sent for none. Announces nothing.
Task<std::vector<core::review::ActivityCard>> answer_cards(const cloud::Scope& scope, const NamedActivities& answer);

// The cards of a page's activities, in the page's order.
Task<Held<core::review::ActivityCard>> cards_of_page(const cloud::Scope& scope,
                                                     const std::vector<core::activities::Activity>& activities,
                                                     cloud::limits::Kept& kept);
Task<std::vector<core::review::ActivityCard>> cards_of_page(const cloud::Scope& scope,
                                                            const std::vector<core::activities::Activity>& activities);

// GET "/leads/" + id + "/activities" with "from" (when given) and "limit" kept within 1 to 100.
Task<core::review::FeedPage> lead_activities(const cloud::Scope& scope, const std::string& lead_id,
                                             const std::optional<std::string>& from, std::uint32_t limit);
// Every activity of the lead, 100 a page, in the pages' order: each page asked from the `next` of
// the one before, until a page has none or names a cursor already followed; counted in `kept`.
Task<Held<core::activities::Activity>> all_lead_activities(const cloud::Scope& scope, const std::string& lead_id,
                                                           cloud::limits::Kept& kept);

// The card of one activity: "no activity with id {}" when the server answers none for it.
Task<core::review::ActivityCard> card(const cloud::Scope& scope, const std::string& activity_id);

// POST "/activities/" + id + "/" + word with {}, the answer's activity as its card.
Task<core::review::ActivityCard> act(const cloud::Scope& scope, const std::string& activity_id, std::string_view word);
// Settling: a conflict (settled already) is handed back apart.
Task<std::variant<core::review::ActivityCard, Conflict>> settle(const cloud::Scope& scope,
                                                                const std::string& activity_id);
// Snoozing until the given milliseconds since 1970.
Task<core::review::ActivityCard> snooze(const cloud::Scope& scope, const std::string& activity_id, std::int64_t until);
Task<core::review::ActivityCard> wake(const cloud::Scope& scope, const std::string& activity_id);
Task<core::review::ActivityCard> archive(const cloud::Scope& scope, const std::string& activity_id);
Task<core::review::ActivityCard> unarchive(const cloud::Scope& scope, const std::string& activity_id);
// Deleting for good: the word is "remove", sent as a POST like the others.
Task<core::review::ActivityCard> remove(const cloud::Scope& scope, const std::string& activity_id);

// GET "/activities/" + id: none when the server has no such activity, the session untouched.
inline constexpr Get<std::optional<core::activities::Activity>, "/activities/{}"> activity;

// GET "/activities/" + id + "/raw": the whole item the scraper returned, as the server keeps it;
// none when the server has no such activity.
inline constexpr Get<std::optional<nlohmann::ordered_json>, "/activities/{}/raw"> activity_item;

// PUT "/activities/" + id + "/importance" with {"importance": its word}, the answer read as the card.
Task<core::review::ActivityCard> set_importance(const cloud::Scope& scope, const std::string& activity_id,
                                                core::activities::Importance importance);
// PUT "/activities/" + id + "/tags" with {"tagIds": [...]}, the ids as given; the answer read as the card.
Task<core::review::ActivityCard> set_tags(const cloud::Scope& scope, const std::string& activity_id,
                                          std::vector<std::string> tag_ids);

// GET "/feed" with "kind", "leads", "importance", "from" and "limit", in this order.
Task<core::review::FeedPage> feed(const cloud::Scope& scope, const core::review::FeedQuery& query, std::uint32_t limit);
// GET "/review/counts" with "shelf": the shelf's activities by importance.
Task<core::review::ImportanceCounts> counts(const cloud::Scope& scope, core::review::Shelf shelf);

// GET "/feed/counts" with "kind" and "leads".
Task<core::review::ImportanceCounts> feed_counts(const cloud::Scope& scope,
                                                 std::optional<core::activities::Kind> kind,
                                                 const std::vector<std::string>& lead_ids);

}  // namespace quorvel::remote::review
