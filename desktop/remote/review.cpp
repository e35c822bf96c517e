/*
 * Turns the review's operations into requests and reads their answers as cards, activities, pages
 * or counts. The look-up by ids splits them into chunks of at most 100, asks for a few chunks at
 * once and joins the answers in chunk order; the single card, a write's named activities and a
 * page's activities go through it. The actions on one activity share a path made of its id and a
 * word. The larger reads count what they hold in a `Kept` from the caller, and the shorter
 * overloads make one of their own.
 */
#include "remote/review.hpp"

#include <algorithm>
#include <map>

#include "remote/walk.hpp"
#include "runtime/at_once.hpp"

namespace quorvel::cloud {

std::optional<remote::review::NamedActivities> Reader<remote::review::NamedActivities>::read(std::string_view text) {
  // The strict reading turns away a member given twice and text after the answer, neither of which
  // could be seen once the text has become a JSON value.
  auto answer = read_answer_strictly(text);
  // The records kernel would also take a record as the array of its values; an answer is an object.
  if (!answer || !answer->is_object()) return std::nullopt;
  // Whole activities are read although only their ids are kept, so one activity that does not
  // read, such as one of an unknown kind, fails the answer instead of leaving an id out.
  auto read = core::json::read<core::review::Activities>(*answer);
  if (!read.ok()) return std::nullopt;
  remote::review::NamedActivities named;
  named.ids.reserve(read.value().activities.size());
  for (auto& activity : read.value().activities) named.ids.push_back(std::move(activity.id));
  return named;
}

}  // namespace quorvel::cloud

namespace quorvel::remote::review {

namespace records = quorvel::core::review;
namespace activities = quorvel::core::activities;
using json = nlohmann::ordered_json;

namespace {

constexpr std::string_view no_activity = "no activity with id ";

// For "a1" and "wake" this gives "/activities/a1/wake". Only the id is encoded, so the word must
// already be fit for a path.
std::string action_path(const std::string& activity_id, std::string_view word) {
  return "/activities/" + encode(activity_id) + "/" + std::string(word);
}

// A coroutine that takes its arguments by value: the ids come from a temporary that is gone once
// the calling lambda returns, so the frame needs its own copy.
Task<std::vector<records::ActivityCard>> chunk_cards(cloud::Scope scope, std::vector<std::string> ids) {
  json body = json::object();
  body["ids"] = std::move(ids);
  QV_CO_TRY(auto answered, co_await post<records::Cards>(scope, "/activities/cards", body));
  co_return std::move(answered.cards);
}

}  // namespace

// 0 becomes 1 and 500 becomes 100. The type is named because the plain 1 and 100 are ints, and
// clamp needs one type for its three arguments.
std::uint32_t page_limit(std::uint32_t limit) { return std::clamp<std::uint32_t>(limit, 1, 100); }

// The shelf and the limit are sent each time; an importance or a cursor that is not set is left
// out of the query.
Task<records::ReviewCards> cards_page(const cloud::Scope& scope, records::Shelf shelf,
                                      std::optional<activities::Importance> importance,
                                      const std::optional<std::string>& from, std::uint32_t limit) {
  return get<records::ReviewCards>(scope, path_with_query("/review/cards", {{"shelf", std::string(core::json::to_word(shelf))},
                                                                           {"importance", word_of(importance)},
                                                                           {"from", from},
                                                                           {"limit", std::to_string(page_limit(limit))}}));
}

Task<Held<records::ActivityCard>> cards(const cloud::Scope& scope, const std::vector<std::string>& ids,
                                        cloud::limits::Kept& kept) {
  using Chunk = std::vector<records::ActivityCard>;
  // Rounds up: 250 ids make (250 + 99) / 100 = 3 chunks and 100 make 1. No ids make 0 chunks, so
  // nothing is sent.
  const std::size_t count = (ids.size() + cards_chunk - 1) / cards_chunk;
  // Each chunk's cards in its place as they come; counted as they are, so a failure gives back what
  // the chunks that came held.
  Held<Chunk> chunks;
  // The places exist before the first answer comes, so a chunk that finishes early can be put at
  // its own index.
  chunks.items.resize(count);
  // Both lambdas hold this frame's locals by reference, so the task must be awaited here and not
  // handed on to outlive the call.
  auto asking = runtime::few_at_once<Chunk>(
      count,
      [&](std::size_t i) {
        const auto at = static_cast<std::ptrdiff_t>(i * cards_chunk);
        // The last chunk stops at the end of the ids: with 250 of them, chunk 2 runs from 200 to
        // min(250, 300) = 250.
        const auto end = static_cast<std::ptrdiff_t>(std::min(ids.size(), (i + 1) * cards_chunk));
        return chunk_cards(scope, std::vector<std::string>(ids.begin() + at, ids.begin() + end));
      },
      [&](std::size_t i, Chunk&& chunk) -> core::Result<void> {
        // Measured before the move on the next line, which would leave nothing in `chunk` to
        // measure.
        const std::size_t bytes = core::json::held_items(chunk.data(), chunk.data() + chunk.size());
        chunks.items[i] = std::move(chunk);
        // The count's outcome is the chunk's outcome, so passing the allowance ends the look-up
        // just as a failed request does.
        return chunks.count(bytes, kept);
      });
  QV_CO_CHECK(co_await std::move(asking));
  Held<records::ActivityCard> all;
  for (auto& chunk : chunks.items) {
    all.items.insert(all.items.end(), std::make_move_iterator(chunk.begin()), std::make_move_iterator(chunk.end()));
    // Swapping with an empty vector frees the chunk's storage at once, where clear() would keep
    // it; the joined list then does not grow beside the storage of chunks already emptied.
    Chunk().swap(chunk);
  }
  // The cards were counted on `chunks` as they came and are now in `all`, so the holding is passed
  // over without counting them in `kept` a second time.
  all.holds_what(chunks);
  co_return all;
}

Task<std::vector<records::ActivityCard>> cards(const cloud::Scope& scope, const std::vector<std::string>& ids) {
  cloud::limits::Kept kept(co_await asio::this_coro::executor);
  QV_CO_TRY(auto found, co_await cards(scope, ids, kept));
  // The cards leave as a plain vector, because `kept` ends with this call.
  co_return std::move(found).release();
}

Task<std::vector<records::ActivityCard>> answer_cards(const cloud::Scope& scope, const NamedActivities& answer) {
  // Awaited here: the look-up holds the ids by reference.
  co_return co_await cards(scope, answer.ids);
}

Task<records::ActivityCard> card(const cloud::Scope& scope, const std::string& activity_id) {
  // Built before the await: GCC 12 miscompiles a braced list inside a coroutine's await expression.
  const std::vector<std::string> one(1, activity_id);
  QV_CO_TRY(auto found, co_await cards(scope, one));
  // The server may answer cards of other ids; only the asked one's counts.
  for (auto it = found.rbegin(); it != found.rend(); ++it) {
    // The search runs from the end, so if the server sends two cards with this id the later one is
    // given back.
    if (it->activity.id == activity_id) co_return std::move(*it);
  }
  // An answer without the asked card is a failure naming the id, such as "no activity with id a7",
  // and not an empty value.
  co_return quorvel::core::fail(std::string(no_activity) + activity_id);
}

// Serves the actions that need no more than a word. The body is an empty object, and the answer is
// an `Acted` that is turned into its card.
Task<records::ActivityCard> act(const cloud::Scope& scope, const std::string& activity_id, std::string_view word) {
  QV_CO_TRY(auto acted, co_await post<records::Acted>(scope, action_path(activity_id, word), json::object()));
  co_return std::move(acted).card();
}

Task<std::variant<records::ActivityCard, Conflict>> settle(const cloud::Scope& scope, const std::string& activity_id) {
  using Answer = std::variant<records::Acted, Conflict>;
  // A conflict is read as one of the two expected answers, so it does not leave through the
  // failure path of this line and the caller can tell it from a real failure.
  QV_CO_TRY(auto acted, co_await post<Answer>(scope, action_path(activity_id, "settle"), json::object()));
  if (auto* conflict = std::get_if<Conflict>(&acted)) co_return std::move(*conflict);
  co_return std::get<records::Acted>(std::move(acted)).card();
}

// Apart from `act` because the body carries the time, which goes out as given.
Task<records::ActivityCard> snooze(const cloud::Scope& scope, const std::string& activity_id, std::int64_t until) {
  json body = json::object();
  body["until"] = until;
  QV_CO_TRY(auto acted, co_await post<records::Acted>(scope, action_path(activity_id, "snooze"), body));
  co_return std::move(acted).card();
}

Task<records::ActivityCard> wake(const cloud::Scope& scope, const std::string& activity_id) {
  return act(scope, activity_id, "wake");
}
Task<records::ActivityCard> archive(const cloud::Scope& scope, const std::string& activity_id) {
  return act(scope, activity_id, "archive");
}
Task<records::ActivityCard> unarchive(const cloud::Scope& scope, const std::string& activity_id) {
  return act(scope, activity_id, "unarchive");
}
Task<records::ActivityCard> remove(const cloud::Scope& scope, const std::string& activity_id) {
  return act(scope, activity_id, "remove");
}

Task<records::ActivityCard> set_importance(const cloud::Scope& scope, const std::string& activity_id,
                                           activities::Importance importance) {
  json body = json::object();
  body["importance"] = std::string(core::json::to_word(importance));
  // The answer here is the card itself, not the `Acted` that the POST actions read.
  return put<records::ActivityCard>(scope, action_path(activity_id, "importance"), body);
}

Task<records::ActivityCard> set_tags(const cloud::Scope& scope, const std::string& activity_id,
                                     std::vector<std::string> tag_ids) {
  json body = json::object();
  // No tags go out as an empty list, so the member is still in the body.
  body["tagIds"] = std::move(tag_ids);
  return put<records::ActivityCard>(scope, action_path(activity_id, "tags"), body);
}

Task<records::FeedPage> feed(const cloud::Scope& scope, const records::FeedQuery& query, std::uint32_t limit) {
  return get<records::FeedPage>(scope, path_with_query("/feed", {{"kind", word_of(query.kind)},
                                                               {"leads", joined(query.lead_ids)},
                                                               {"importance", word_of(query.importance)},
                                                               {"from", query.from},
                                                               {"limit", std::to_string(page_limit(limit))}}));
}

Task<records::ImportanceCounts> counts(const cloud::Scope& scope, records::Shelf shelf) {
  return get<records::ImportanceCounts>(
      scope, path_with_query("/review/counts", {{"shelf", std::string(core::json::to_word(shelf))}}));
}

Task<records::ImportanceCounts> feed_counts(const cloud::Scope& scope, std::optional<activities::Kind> kind,
                                            const std::vector<std::string>& lead_ids) {
  return get<records::ImportanceCounts>(
      scope, path_with_query("/feed/counts", {{"kind", word_of(kind)}, {"leads", joined(lead_ids)}}));
}

// Looks the cards up by id, then sorts them, since the look-up keeps the server's order within a
// chunk.
Task<Held<records::ActivityCard>> cards_of_page(const cloud::Scope& scope,
                                                const std::vector<activities::Activity>& activities,
                                                cloud::limits::Kept& kept) {
  std::vector<std::string> ids;
  ids.reserve(activities.size());
  std::map<std::string, std::size_t> place;
  for (const auto& activity : activities) {
    // Done before the push, while the size is still the index this id will get. A repeated id
    // keeps its first place: a, b, a gives a = 0 and b = 1, though all three are asked for.
    place.emplace(activity.id, ids.size());
    ids.push_back(activity.id);
  }
  // Awaited here: the look-up holds the ids by reference.
  QV_CO_TRY(auto found, co_await cards(scope, ids, kept));
  // In the page's order, whatever order the server answers in; a card of no activity asked for last.
  const auto rank = [&](const records::ActivityCard& card) {
    auto it = place.find(card.activity.id);
    // A card that was not asked for ranks one past the last index, behind those of the page.
    return it == place.end() ? ids.size() : it->second;
  };
  // Stable, so cards of equal rank, such as two of one id, stay in the order they came.
  std::stable_sort(found.items.begin(), found.items.end(),
                   [&](const records::ActivityCard& a, const records::ActivityCard& b) { return rank(a) < rank(b); });
  co_return found;
}

Task<std::vector<records::ActivityCard>> cards_of_page(const cloud::Scope& scope,
                                                       const std::vector<activities::Activity>& activities) {
  cloud::limits::Kept kept(co_await asio::this_coro::executor);
  QV_CO_TRY(auto found, co_await cards_of_page(scope, activities, kept));
  co_return std::move(found).release();
}

Task<records::FeedPage> lead_activities(const cloud::Scope& scope, const std::string& lead_id,
                                        const std::optional<std::string>& from, std::uint32_t limit) {
  return get<records::FeedPage>(scope, path_with_query("/leads/" + encode(lead_id) + "/activities",
                                                       {{"from", from}, {"limit", std::to_string(page_limit(limit))}}));
}

Task<Held<activities::Activity>> all_lead_activities(const cloud::Scope& scope, const std::string& lead_id,
                                                     cloud::limits::Kept& kept) {
  // The most that `page_limit` lets through; a larger number would be cut to it.
  constexpr std::uint32_t whole_page = 100;
  Held<activities::Activity> all;
  // Starts without a cursor, so the first request asks for the first page.
  Walk walk;
  for (;;) {
    QV_CO_TRY(auto page, co_await lead_activities(scope, lead_id, walk.from(), whole_page));
    // Read before `take` is handed the list, so the number does not depend on what `take` leaves
    // in it.
    const std::size_t items = page.activities.size();
    QV_CO_CHECK(all.take(page.activities, kept));
    // Called after the page is taken, so the last page, which has no next, is still part of the
    // result. A failure here or above ends the walk without handing back the pages read so far.
    QV_CO_TRY(const bool more, walk.went_on(std::move(page.next), items));
    if (!more) break;
  }
  co_return all;
}

}  // namespace quorvel::remote::review
