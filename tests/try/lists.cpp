/*
 * Answers list requests over records handed in as vectors, one function for each kind of list. A
 * paged list reads its query first, turning a bad value into a 400 refusal, then drops the records
 * that fail a condition, sorts the rest where the given order isn't the one wanted, and has
 * page_of cut out one page to write as JSON. The small readers return an optional Reply, where an
 * empty one means "go on" and a full one must be returned at once. Nothing is kept between
 * requests: the cursor is the id of the next page's first record, so a follow-up request must
 * repeat the same conditions to land in the same order.
 */
#include "try/lists.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <ranges>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "state/referable.hpp"

namespace quorvel::testing::sample {

namespace {

namespace json = core::json;

// An absent name gives nullopt, while a name given with empty text gives an empty string; callers
// treat the first as "no condition" and the second as a condition.
std::optional<std::string> value_of(const Query& query, const std::string& name) {
  auto at = query.find(name);
  if (at == query.end()) return std::nullopt;
  return at->second;
}

// The words of a list value, as the application joins them: with ",".
std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> out;
  // Empty pieces between commas are kept: "a,,b" gives "a", "" and "b", and "a," gives "a" and "".
  // Empty text gives no words at all.
  for (auto piece : std::views::split(text, ',')) out.emplace_back(piece.begin(), piece.end());
  return out;
}

Reply unknown(const std::string& name, const std::string& word) {
  return Reply::refusal(400, "unknown " + name + ": \"" + word + "\"");
}

// Reads the values a query's list of words names, when the query gives one; a refusal for the first
// word that names none.
template <class E>
std::optional<Reply> read_words(const Query& query, const std::string& name, std::optional<std::vector<E>>& out) {
  // The Reply returned is the refusal, not the result: nullopt means the query was fine, whether
  // or not it gave the name. What was read is in out.
  auto text = value_of(query, name);
  if (!text) return std::nullopt;
  // Made before the loop so that a name given with empty text leaves an empty list rather than no
  // list. An empty list lets no record through, where no list lets every record through.
  out.emplace();
  for (const auto& word : words_of(*text)) {
    auto value = json::from_word<E>(word);
    if (!value) return unknown(name, word);
    out->push_back(*value);
  }
  return std::nullopt;
}

// Reads the value a query's word names, when the query gives one; a refusal for a word that names none.
template <class E>
std::optional<Reply> read_word(const Query& query, const std::string& name, std::optional<E>& out) {
  auto text = value_of(query, name);
  if (!text) return std::nullopt;
  // An unknown word leaves out empty, which a caller would take for "no condition", so the refusal
  // below must be returned before out is used.
  out = json::from_word<E>(*text);
  if (!out) return unknown(name, *text);
  return std::nullopt;
}

// A page size asked for, within what the server gives; none when the text is no whole number.
std::optional<std::size_t> limit_of(const Query& query, std::size_t given) {
  // Without a limit the caller's default is returned as it is; only a limit from the query is
  // clamped.
  auto text = value_of(query, "limit");
  if (!text) return given;
  // At most nine digits, so the number is no more than 999999999 and std::stoul can't overflow. A
  // sign, a space or a decimal point is refused too, as is empty text.
  if (text->empty() || text->size() > 9 || !std::ranges::all_of(*text, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // A number out of range is moved to the nearest end instead of refused: "0" gives 1 and "250"
  // gives 100.
  return std::clamp<std::size_t>(std::stoul(*text), 1, 100);
}

Reply bad_limit() { return Reply::refusal(400, "limit must be a whole number"); }

template <class T>
struct Page {
  std::vector<T> items;
  // Empty when no record follows this page, which is how the reader knows to stop.
  std::optional<std::string> next;
};

// The page that starts at the record the cursor names (the first of the next page, as `next` gives
// it) and holds at most limit records; a cursor that names no record listed starts past the end.
template <class T, class IdOf>
Page<T> page_of(std::vector<T> kept, const Query& query, std::size_t limit, IdOf id_of) {
  // The order of kept decides what a page holds, so callers filter and sort before calling. The
  // ids must be unique, since the cursor stops at the first match.
  auto start = kept.begin();
  if (auto from = value_of(query, "from"))
    start = std::ranges::find_if(kept, [&](const T& item) { return id_of(item) == *from; });
  Page<T> page;
  // Taking the lesser of what is left and the limit keeps end inside the vector. Of five records
  // with a limit of 2, the first page holds the first two and next is the third's id; from the
  // fifth, left is 1, end is the vector's end and next stays empty. An unknown cursor makes left
  // 0, so the page is empty with no next.
  const auto left = static_cast<std::size_t>(kept.end() - start);
  const auto end = start + static_cast<std::ptrdiff_t>(std::min(left, limit));
  if (end != kept.end()) page.next = id_of(*end);
  page.items.assign(std::make_move_iterator(start), std::make_move_iterator(end));
  return page;
}

// The most pressing first, no priority last.
int urgency(core::issues::priority::Priority priority) {
  using enum core::issues::priority::Priority;
  // The other priorities rank by their enumerators' values, so 5 has to stay above all of those
  // for none to come last.
  return priority == none ? 5 : static_cast<int>(priority);
}

// Whether what a record names meets a condition naming one: "none" keeps a record that names none.
template <class T, class Named>
bool meets(const std::optional<std::string>& condition, const std::optional<T>& held, Named named) {
  if (!condition) return true;
  // Tested before named is called, so "none" is never compared with an id. Any other condition
  // fails a record that holds nothing.
  if (*condition == "none") return !held;
  return held && named(*held, *condition);
}

}  // namespace

// Takes its own copy of the records, since they are erased, sorted and moved from below. me is the
// id that an assignee of "me" stands for.
Reply issue_page(std::vector<core::issues::issue::Issue> held, const Query& query, const std::string& me) {
  using core::issues::issue::Issue;
  std::optional<std::vector<core::issues::status::Status>> statuses;
  if (auto refused = read_words(query, "status", statuses)) return *refused;
  std::optional<std::vector<core::issues::priority::Priority>> priorities;
  if (auto refused = read_words(query, "priority", priorities)) return *refused;
  const auto limit = limit_of(query, 50);
  if (!limit) return bad_limit();
  auto assignee = value_of(query, "assignee");
  // Replaced before the filter runs, so meets compares ids only. An absent assignee doesn't equal
  // "me" and stays absent.
  if (assignee == "me") assignee = me;
  const auto label = value_of(query, "label");
  const auto parent = value_of(query, "parent");
  const auto project = value_of(query, "project");
  const auto search = value_of(query, "search");

  // The conditions are joined by "and", and one that the query leaves out is passed over. Within
  // status or priority, matching one of the listed words is enough.
  auto kept = [&](const Issue& issue) {
    if (statuses && std::ranges::find(*statuses, issue.status) == statuses->end()) return false;
    if (priorities && std::ranges::find(*priorities, issue.priority) == priorities->end()) return false;
    if (!meets(assignee, issue.assignee_id, std::equal_to<>{})) return false;
    // A label is matched by id alone, without the "none" that assignee, parent and project accept.
    if (label && std::ranges::none_of(issue.labels, [&](const auto& l) { return l.id == *label; })) return false;
    // A parent is named by its id or its number.
    if (!meets(parent, issue.parent, [](const auto& p, const std::string& key) { return p.id == key || std::to_string(p.number) == key; }))
      return false;
    if (!meets(project, issue.project, [](const auto& p, const std::string& id) { return p.id == id; })) return false;
    // The line break keeps the title's last word from running into the description's first, and
    // the words searched for may be spread over both.
    if (search && !state::referable::holds_every_word(issue.title + "\n" + issue.description.value_or(""), *search))
      return false;
    return true;
  };
  std::erase_if(held, [&](const Issue& issue) { return !kept(issue); });
  // By status, then priority, then newest first.
  std::ranges::stable_sort(held, [](const Issue& a, const Issue& b) {
    // Statuses sort in the order their enumerators are declared with, so reordering the enum
    // reorders this list. Issues made at the same time keep the order they were held in.
    if (a.status != b.status) return a.status < b.status;
    if (a.priority != b.priority) return urgency(a.priority) < urgency(b.priority);
    return a.created_at > b.created_at;
  });
  auto page = page_of(std::move(held), query, *limit, [](const Issue& issue) { return issue.id; });
  return Reply::json(200, json::write_text(core::issues::issue::IssuePage{.issues = std::move(page.items), .next = page.next}));
}

// Pages hold 50 publications whatever the query says, as no limit is read here.
Reply publication_page(std::vector<core::publications::Listed> held, const Query& query) {
  using core::publications::Listed;
  using core::publications::Status;
  std::optional<Status> status;
  if (auto refused = read_word(query, "status", status)) return *refused;
  // A period names both its ends or neither; a publication is in it when it goes (or went) out
  // within it, both ends in.
  const auto after = value_of(query, "after");
  const auto before = value_of(query, "before");
  if (after.has_value() != before.has_value()) return Reply::refusal(400, "a period needs both after and before");
  std::optional<std::pair<std::int64_t, std::int64_t>> span;
  if (after) {
    // std::stoll throws when there are no digits or the number is too large, and both end in the
    // refusal below. It also stops quietly at the first character that isn't a digit, so a and b
    // count what was read: for "12x" a is 2 but the size is 3, which is thrown into the same
    // refusal.
    try {
      std::size_t a = 0, b = 0;
      span.emplace(std::stoll(*after, &a), std::stoll(*before, &b));
      if (a != after->size() || b != before->size()) throw std::invalid_argument("trailing");
    } catch (const std::exception&) {
      return Reply::refusal(400, "after and before must be whole numbers");
    }
  }
  std::erase_if(held, [&](const Listed& p) {
    if (status && p.status != *status) return true;
    // A publication without a scheduled time is in no period. If after is later than before,
    // nothing is, and the page is empty.
    if (span && (!p.scheduled_at || *p.scheduled_at < span->first || *p.scheduled_at > span->second)) return true;
    return false;
  });
  // The latest made first; scheduled ones soonest first.
  if (status == Status::scheduled)
    std::ranges::stable_sort(held, {}, [](const Listed& p) { return p.scheduled_at.value_or(0); });
  else
    std::ranges::stable_sort(held, std::greater<>{}, &Listed::created_at);
  auto page = page_of(std::move(held), query, 50, [](const Listed& p) { return p.id; });
  return Reply::json(200, json::write_text(core::publications::PublicationPage{.publications = std::move(page.items),
                                                                              .next = page.next}));
}

namespace {

// The feed's filter but its importance: of a kind, of one of the leads.
std::optional<Reply> feed_filter(const Query& query, std::optional<core::activities::Kind>& kind,
                                 std::optional<std::vector<std::string>>& leads) {
  // Leads are taken as plain ids and not checked against known ones: an unknown lead matches no
  // activity and brings no refusal.
  if (auto text = value_of(query, "leads")) leads = words_of(*text);
  return read_word(query, "kind", kind);
}

// Shared by feed_page and feed_counts so that both select the same activities. Importance is left
// to the callers, because the counts need every importance.
bool in_feed(const core::activities::Activity& activity, const std::optional<core::activities::Kind>& kind,
             const std::optional<std::vector<std::string>>& leads) {
  if (kind && activity.kind != *kind) return false;
  return !leads || std::ranges::find(*leads, activity.lead_id) != leads->end();
}

// Those not ranked count as medium.
core::activities::Importance ranked(const core::activities::Activity& activity) {
  return activity.importance.value_or(core::activities::Importance::medium);
}

}  // namespace

// The shelf is required, and the cards keep the order they are held in.
Reply card_page(const std::vector<core::review::ActivityCard>& held, const Query& query) {
  using core::review::ActivityCard;
  std::optional<core::review::Shelf> shelf;
  if (auto refused = read_word(query, "shelf", shelf)) return *refused;
  if (!shelf) return Reply::refusal(400, "a shelf is needed");
  std::optional<core::activities::Importance> importance;
  if (auto refused = read_word(query, "importance", importance)) return *refused;
  const auto limit = limit_of(query, 50);
  if (!limit) return bad_limit();
  std::vector<ActivityCard> kept;
  // Only the waiting shelf is filled from held; any other known shelf answers with an empty page,
  // not a refusal.
  if (*shelf == core::review::Shelf::waiting)
    for (const auto& card : held)
      if (!importance || ranked(card.activity) == *importance) kept.push_back(card);
  auto page = page_of(std::move(kept), query, *limit, [](const ActivityCard& card) { return card.activity.id; });
  return Reply::json(200, json::write_text(core::review::ReviewCards{.cards = std::move(page.items), .next = page.next}));
}

Reply feed_page(const std::vector<core::review::ActivityCard>& held, const Query& query) {
  using core::activities::Activity;
  std::optional<core::activities::Kind> kind;
  std::optional<std::vector<std::string>> leads;
  if (auto refused = feed_filter(query, kind, leads)) return *refused;
  std::optional<core::activities::Importance> importance;
  if (auto refused = read_word(query, "importance", importance)) return *refused;
  const auto limit = limit_of(query, 50);
  if (!limit) return bad_limit();
  std::vector<Activity> kept;
  for (const auto& card : held)
    if (in_feed(card.activity, kind, leads) && (!importance || ranked(card.activity) == *importance))
      kept.push_back(card.activity);
  // Newest first; activities made at the same time keep their held order, so pages don't shift
  // between requests over the same records.
  std::ranges::stable_sort(kept, std::greater<>{}, &Activity::created_at);
  auto page = page_of(std::move(kept), query, *limit, [](const Activity& activity) { return activity.id; });
  return Reply::json(200, json::write_text(core::review::FeedPage{.activities = std::move(page.items), .next = page.next}));
}

// An importance in the query is not read: the counts cover all three, under the same kind and
// leads as the feed.
Reply feed_counts(const std::vector<core::review::ActivityCard>& held, const Query& query) {
  using core::activities::Importance;
  std::optional<core::activities::Kind> kind;
  std::optional<std::vector<std::string>> leads;
  if (auto refused = feed_filter(query, kind, leads)) return *refused;
  core::review::ImportanceCounts counts;
  for (const auto& card : held) {
    if (!in_feed(card.activity, kind, leads)) continue;
    switch (ranked(card.activity)) {
      case Importance::high: ++counts.high; break;
      case Importance::medium: ++counts.medium; break;
      case Importance::low: ++counts.low; break;
    }
  }
  return Reply::json(200, json::write_text(counts));
}

// Answers with two lists that run in parallel, the activity at an index being the one its proposal
// belongs to.
Reply proposal_page(const std::vector<core::review::ActivityCard>& held, const Query& query) {
  std::optional<core::proposals::Status> status;
  if (auto refused = read_word(query, "status", status)) return *refused;
  if (!status) return Reply::refusal(400, "a status is needed");
  const auto limit = limit_of(query, 50);
  if (!limit) return bad_limit();
  std::vector<core::review::ActivityCard> kept;
  for (const auto& card : held)
    if (card.proposal && card.proposal->status == *status) kept.push_back(card);
  // The proposal is dereferenced here and in the loop below without a check, which holds because
  // only cards with a proposal were kept. The cursor is the proposal's id, not the activity's.
  auto page = page_of(std::move(kept), query, *limit, [](const core::review::ActivityCard& card) { return card.proposal->id; });
  core::review::ServerProposalPage answer;
  for (auto& card : page.items) {
    answer.proposals.push_back(std::move(*card.proposal));
    answer.activities.push_back(std::move(card.activity));
  }
  answer.next = page.next;
  return Reply::json(200, json::write_text(answer));
}

Reply cards_of(const std::vector<core::review::ActivityCard>& held, const std::string& body) {
  // With exceptions turned off, malformed text parses to a discarded value, which is no object and
  // so gets the same refusal as a body of the wrong shape.
  const auto asked = nlohmann::json::parse(body, nullptr, false);
  if (!asked.is_object() || !asked.contains("ids") || !asked["ids"].is_array())
    return Reply::refusal(400, "the body needs the activities' ids");
  core::review::Cards cards;
  for (const auto& id : asked["ids"]) {
    if (!id.is_string()) return Reply::refusal(400, "an activity's id is a string");
    // Cards come back in the order asked. An id that matches no card is skipped, so the answer may
    // be shorter than the request, and an id asked twice gives its card twice.
    auto card = std::ranges::find_if(held, [&](const auto& c) { return c.activity.id == id.get<std::string>(); });
    if (card != held.end()) cards.cards.push_back(*card);
  }
  return Reply::json(200, json::write_text(cards));
}

Reply idea_page(std::vector<core::ideas::Idea> held, const Query& query) {
  using core::ideas::Idea;
  const auto limit = limit_of(query, 50);
  if (!limit) return bad_limit();
  const auto group = value_of(query, "group");
  const auto tag = value_of(query, "tag");
  const auto search = value_of(query, "search");
  // Held in the board's order, which the page keeps.
  std::erase_if(held, [&](const Idea& idea) {
    // Unlike the issue filter, this one answers true for an idea to be dropped.
    if (group && idea.group_id != *group) return true;
    if (tag && std::ranges::none_of(idea.tags, [&](const auto& t) { return t.id == *tag; })) return true;
    return search && !state::referable::holds_every_word(idea.body, *search);
  });
  auto page = page_of(std::move(held), query, *limit, [](const Idea& idea) { return idea.id; });
  return Reply::json(200, json::write_text(core::ideas::IdeaPage{.ideas = std::move(page.items), .next = page.next}));
}

Reply project_page(std::vector<core::issues::project::Project> held, const Query& query) {
  using core::issues::project::Project;
  std::optional<std::vector<core::issues::project::ProjectStatus>> statuses;
  if (auto refused = read_words(query, "status", statuses)) return *refused;
  const auto limit = limit_of(query, 50);
  if (!limit) return bad_limit();
  std::erase_if(held, [&](const Project& p) { return statuses && std::ranges::find(*statuses, p.status) == statuses->end(); });
  // By status, then name, which is unique whatever its case.
  const auto folded = [](std::string name) {
    // Folds the letters A to Z only and leaves other bytes alone, so "apple" sorts before
    // "Banana"; compared unfolded, the capital would come first.
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return name;
  };
  std::ranges::stable_sort(held, [&](const Project& a, const Project& b) {
    if (a.status != b.status) return a.status < b.status;
    return folded(a.name) < folded(b.name);
  });
  auto page = page_of(std::move(held), query, *limit, [](const Project& p) { return p.id; });
  return Reply::json(200, json::write_text(core::issues::project::ProjectPage{.projects = std::move(page.items), .next = page.next}));
}

// Reads only limit and from out of the query. A lead with no activities, or an unknown one, gets
// an empty page.
Reply lead_activity_page(const std::vector<core::review::ActivityCard>& held, const std::string& lead_id, const Query& query) {
  using core::activities::Activity;
  const auto limit = limit_of(query, 50);
  if (!limit) return bad_limit();
  std::vector<Activity> kept;
  for (const auto& card : held)
    if (card.activity.lead_id == lead_id) kept.push_back(card.activity);
  std::ranges::stable_sort(kept, std::greater<>{}, &Activity::created_at);
  auto page = page_of(std::move(kept), query, *limit, [](const Activity& activity) { return activity.id; });
  return Reply::json(200, json::write_text(core::review::FeedPage{.activities = std::move(page.items), .next = page.next}));
}

}  // namespace quorvel::testing::sample
