/*
 * Filters a snapshot's leads in memory and cuts pages and counts from the result. A query is
 * prepared into a matcher, leads are tested against it, with their places in run order when the
 * query reads them, and the matching indices become a list kept under the query's text less its
 * cursor and limit. Pages are slices of that list, pointing at the snapshot's leads until copied,
 * and counts walk such a list too. Places and cursor indexes are built once, on first need, while
 * the recent lists sit behind a mutex.
 */
#include "core/search.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <limits>

#include "core/json/codec.hpp"
#include "core/links.hpp"
#include "core/texts.hpp"
#include "core/patterns.hpp"

namespace quorvel::core::search {

QV_JSON_DEFINE(Order)
QV_JSON_DEFINE(Query)
QV_JSON_DEFINE(Page)
QV_JSON_DEFINE(Bands)
QV_JSON_DEFINE(Counts)

namespace {

template <class T>
bool holds(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// One common value is enough. An empty list on either side shares nothing, so callers must skip an
// empty filter before asking.
template <class T>
bool shares(const std::vector<T>& wanted, const std::vector<T>& had) {
  return std::any_of(had.begin(), had.end(), [&](const T& v) { return holds(wanted, v); });
}

// Stops at the largest value instead of wrapping round to 0.
void add_one(std::uint32_t& count) {
  if (count < std::numeric_limits<std::uint32_t>::max()) ++count;
}

std::uint32_t saturated(std::size_t n) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether a lower-cased word occurs in the field lower-cased; a field that is not ASCII comes
// already lower-cased, an ASCII one is lower-cased byte by byte as it is read.
bool holds_lowered(std::string_view field, std::string_view word) {
  // Only the field's bytes are lowered here, so a word with a capital left in it would not be
  // found.
  return std::search(field.begin(), field.end(), word.begin(), word.end(),
                     [](char f, char w) { return ascii_lower(f) == w; }) != field.end();
}

// Full Unicode lower-casing, with ASCII (most names and every address) done byte by byte.
std::string lower(std::string_view text) { return lowered(text); }

// The pieces between runs of Unicode White_Space.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::int32_t at = 0, start = 0;
  const auto size = static_cast<std::int32_t>(text.size());
  auto cut = [&](std::int32_t end) {
    // Two white-space characters in a row leave end equal to start, so no empty word is made.
    if (end > start) words.push_back(lower(text.substr(std::size_t(start), std::size_t(end - start))));
  };
  while (at < size) {
    // U8_NEXT moves at past the character it reads, so the position before it has to be saved:
    // that is where a word ends, while at is where the next one starts.
    std::int32_t before = at;
    UChar32 c;
    U8_NEXT(text.data(), at, size, c);
    // Ill-formed UTF-8 gives a negative c, which is kept as part of the word and not looked up as
    // a character.
    if (c >= 0 && u_isUWhiteSpace(c)) {
      cut(before);
      start = at;
    }
  }
  // The last word has no white space after it to cut it off.
  cut(size);
  return words;
}

// The searched fields of a lead, in their order.
template <class F>
bool any_field(const Lead& lead, F&& test) {
  return (lead.name && test(*lead.name)) || (lead.headline && test(*lead.headline)) ||
         (lead.location && test(*lead.location)) || test(lead.linkedin_url);
}

}  // namespace

PlaceIndex index_by_id(std::span<const priority::RunOrderEntry> order) {
  PlaceIndex index;
  index.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) index.insert_or_assign(order[i].lead_id, Place{i, &order[i]});
  return index;
}

Result<Matcher> filter_matcher(const Query& query) {
  Matcher m;
  if (query.regex) {
    QV_TRY(m.regex, patterns::compile(*query.regex, patterns::Case::sensitive));
  }
  if (query.profiles) {
    // The set is made even for an empty list, and addresses that do not normalise are left out of
    // it. An empty set keeps no lead, while no set at all keeps them all.
    m.profiles.emplace();
    for (const auto& given : *query.profiles)
      if (auto canonical = links::normalise_profile_url(given)) m.profiles->insert(std::move(*canonical));
  }
  // Text of nothing but white space gives no words, and so filters nothing.
  if (query.search) m.words = words_of(*query.search);
  m.tiers = query.tiers;
  m.importance = query.importance;
  m.owners = query.owners;
  m.lead_tags = query.lead_tags;
  m.company_tags = query.company_tags;
  m.stages = query.stages;
  return m;
}

// Runs the cheap comparisons first and the text searches last, leaving at the first filter that
// fails. An empty list filter is skipped, and a lead with no place fails as soon as a tier or band
// is asked for.
bool matches(const Matcher& m, const Lead& lead, const Place* place) {
  if (place) {
    if (!m.tiers.empty() && !holds(m.tiers, place->entry->tier)) return false;
    if (!m.importance.empty() && !holds(m.importance, place->entry->band)) return false;
  } else if (!m.tiers.empty() || !m.importance.empty()) {
    return false;
  }
  if (!m.owners.empty() && !holds(m.owners, lead.owner_id)) return false;
  if (!m.lead_tags.empty() && !shares(m.lead_tags, lead.tag_ids)) return false;
  if (!m.company_tags.empty() && !shares(m.company_tags, lead.company_tag_ids)) return false;
  if (!m.stages.empty() && !(lead.stage && holds(m.stages, *lead.stage))) return false;
  // The lead's address is compared as it stands, so it is found only when it is already in the
  // canonical form.
  if (m.profiles && !m.profiles->contains(lead.linkedin_url)) return false;
  if (!m.words.empty()) {
    // Fields are lower-cased at most once, and ASCII ones (most) not copied at all.
    std::string_view fields[4];
    // Owns the lowered copies that the views in fields point to, so it must live as long as they
    // are searched. Four slots are enough because any_field visits at most four fields.
    std::string lowered[4];
    std::size_t n = 0;
    any_field(lead, [&](const std::string& f) {
      if (is_ascii(f)) {
        fields[n++] = f;
      } else {
        lowered[n] = lower(f);
        fields[n] = lowered[n];
        ++n;
      }
      // Answering false keeps any_field going, so that the remaining fields are collected too.
      return false;
    });
    // Different words may be found in different fields: "recruiter cairo" passes a lead with one
    // in its headline and the other in its location.
    for (const auto& word : m.words)
      if (std::none_of(fields, fields + n, [&](std::string_view f) { return holds_lowered(f, word); })) return false;
  }
  // The pattern sees the fields one at a time and in their own case, so a match cannot run from
  // one field into the next.
  if (m.regex && !any_field(lead, [&](const std::string& f) { return patterns::finds(*m.regex, f); })) return false;
  return true;
}

struct Listing::Places {
  std::vector<Place> of_lead;       // by the lead's index; no entry when it has no place
  std::vector<std::uint32_t> run;   // the leads' indices in run order, those without a place last
};

// The list for one query and order, shared by its pages. kept is filled before the list is shared
// and must not change afterwards, as the cursor index stores offsets into it.
struct Listing::Matches {
  std::vector<std::uint32_t> kept;  // the matching leads' indices, in the query's order

  // Where the page of a cursor starts: at the lead's first place in the list, past the end when
  // it is not there (any more).
  std::size_t start_of(std::span<const Lead> leads, std::string_view id) const {
    std::call_once(keyed_once_, [&] {
      at_.reserve(kept.size());
      // try_emplace leaves an id already present alone, which gives a repeated lead its first
      // place. The keys are views of the leads' own ids, so the leads must outlive the list.
      for (std::size_t i = 0; i < kept.size(); ++i) at_.try_emplace(leads[kept[i]].id, std::uint32_t(i));
      // Set after the index is filled, so a thread that reads true knows that start_of has nothing
      // left to build.
      keyed_ = true;
    });
    auto found = at_.find(id);
    return found == at_.end() ? kept.size() : found->second;
  }
  // Whether start_of finds a cursor's place without first indexing the list.
  bool keyed() const { return keyed_; }

 private:
  mutable std::once_flag keyed_once_;
  mutable std::atomic<bool> keyed_ = false;
  mutable std::unordered_map<std::string_view, std::uint32_t> at_;
};

namespace {

// The lists a listing keeps: enough for a few views and the assistant paging at once.
constexpr std::size_t kept_lists = 8;

}  // namespace

// Wraps the span in a function, so both constructors lead to the same deferred call in place.
Listing::Listing(std::span<const Lead> leads, std::span<const priority::RunOrderEntry> order)
    : leads_(leads), order_([order] { return order; }) {}

Listing::Listing(std::span<const Lead> leads, std::function<std::span<const priority::RunOrderEntry>()> order)
    : leads_(leads), order_(std::move(order)) {}

void Listing::place() const {
  std::call_once(placed_, [&] {
    auto p = std::make_shared<Places>();
    const auto order = order_();
    const auto index = index_by_id(order);
    // A lead without an entry gets the position just past the last one. With four entries that is
    // 4, behind positions 0 to 3, so such leads sort last.
    p->of_lead.assign(leads_.size(), Place{order.size(), nullptr});
    for (std::size_t i = 0; i < leads_.size(); ++i)
      if (auto found = index.find(leads_[i].id); found != index.end()) p->of_lead[i] = found->second;
    p->run.resize(leads_.size());
    for (std::size_t i = 0; i < leads_.size(); ++i) p->run[i] = std::uint32_t(i);
    // Must be stable: leads without a place all have the same position and keep the server's order
    // among themselves.
    std::stable_sort(p->run.begin(), p->run.end(), [&](std::uint32_t a, std::uint32_t b) {
      return p->of_lead[a].position < p->of_lead[b].position;
    });
    // Published once complete; callers read places_ only after place has returned.
    places_ = std::move(p);
  });
}

namespace {

// What tells a query's matches from another's: the query without its cursor and limit.
std::string matches_key(const Query& query) {
  Query keyed = query;
  keyed.cursor.reset();
  keyed.limit.reset();
  // Added and no order at all give the same list, so they must give the same key.
  if (keyed.order != Order::run) keyed.order.reset();
  return json::write_text(keyed);
}

}  // namespace

bool reads_places(const Query& query) {
  // Only the run order and the tier and band filters read the places.
  return query.order == Order::run || !query.tiers.empty() || !query.importance.empty();
}

std::shared_ptr<const Listing::Matches> Listing::kept_matches(const std::string& key) const {
  std::lock_guard guard(lock_);
  auto found = std::find_if(recent_.begin(), recent_.end(), [&](const auto& r) { return r.first == key; });
  if (found == recent_.end()) return nullptr;
  // Copied before the rotation, after which found refers to another entry.
  auto matches = found->second;
  // Moves the entry to the end, as the most recently used; eviction takes from the front.
  std::rotate(found, found + 1, recent_.end());
  return matches;
}

// Gives the kept list when there is one, otherwise computes it outside the lock and stores it. A
// regex that is refused returns before anything is stored or counted.
Result<std::shared_ptr<const Listing::Matches>> Listing::matches_of(const Query& query) const {
  std::string key = matches_key(query);
  if (auto kept = kept_matches(key)) return kept;
  // Two callers asking the same new query at once may both compute it; the later one is kept.
  QV_TRY(auto matcher, filter_matcher(query));
  const bool placed = reads_places(query);
  if (placed) place();
  const Places* p = placed ? places_.get() : nullptr;
  auto list = std::make_shared<Matches>();
  auto test = [&](std::uint32_t i) {
    // A null entry marks a lead with no place, and matches expects a null pointer for that.
    const Place* place = p && p->of_lead[i].entry ? &p->of_lead[i] : nullptr;
    if (matches(matcher, leads_[i], place)) list->kept.push_back(i);
  };
  if (matcher.asks_nothing()) {
    // The whole list, most often asked, is its order itself.
    if (query.order == Order::run) {
      list->kept = p->run;
    } else {
      list->kept.resize(leads_.size());
      for (std::uint32_t i = 0; i < leads_.size(); ++i) list->kept[i] = i;
    }
  } else if (query.order == Order::run) {
    for (std::uint32_t i : p->run) test(i);
  } else {
    for (std::uint32_t i = 0; i < leads_.size(); ++i) test(i);
  }
  std::lock_guard guard(lock_);
  ++computed_;
  // Another thread may have stored the same key meanwhile. Removing it first keeps keys unique and
  // stops a mere replacement from pushing out a different query's list.
  std::erase_if(recent_, [&](const auto& r) { return r.first == key; });
  // Dropping the oldest list does not disturb a caller still reading it, who holds a shared
  // pointer of their own.
  if (recent_.size() == kept_lists) recent_.erase(recent_.begin());
  recent_.emplace_back(std::move(key), list);
  return std::shared_ptr<const Matches>(std::move(list));
}

std::size_t Listing::lists_computed() const {
  std::lock_guard guard(lock_);
  return computed_;
}

// The view stays good after the local list pointer goes, since it points at the leads and not into
// the list.
Result<PageView> Listing::view(const Query& query) const {
  QV_TRY(auto matches, matches_of(query));
  return view_of(*matches, query);
}

// Finding the list here counts as a use of it and moves it away from eviction, even when the
// unindexed cursor then makes the answer none.
std::optional<Result<PageView>> Listing::kept_view(const Query& query) const {
  const auto matches = kept_matches(matches_key(query));
  if (!matches || (query.cursor && !matches->keyed())) return std::nullopt;
  return view_of(*matches, query);
}

Result<PageView> Listing::view_of(const Matches& matches, const Query& query) const {
  const auto& kept = matches.kept;
  PageView page;
  page.total = saturated(kept.size());
  // A cursor that is not in the list starts at its end, which gives an empty page with no next but
  // the full total.
  const std::size_t start = query.cursor ? matches.start_of(leads_, *query.cursor) : 0;
  // A limit of 0 becomes 1, so that following next still moves forward; 500 becomes 100.
  const std::size_t size = std::clamp<std::uint32_t>(query.limit.value_or(default_limit), 1, max_limit);
  const std::size_t end = std::min(kept.size(), start + size);
  page.leads.reserve(end - start);
  for (std::size_t i = start; i < end; ++i) page.leads.push_back(&leads_[kept[i]]);
  // The next page starts at the first lead left off this one: with 126 matches and a page of 50
  // from 0, that is kept[50].
  if (end < kept.size()) page.next = &leads_[kept[end]].id;
  return page;
}

Result<Page> Listing::page(const Query& query) const {
  QV_TRY(auto view, this->view(query));
  return view.copy();
}

Page PageView::copy() const {
  Page page;
  page.leads.reserve(leads.size());
  for (const Lead* lead : leads) page.leads.push_back(*lead);
  page.total = total;
  if (next) page.next = *next;
  return page;
}

void write_text(const PageView& page, json::TextWriter& out) {
  // Page's members in their declared order.
  out.begin_object();
  out.key("leads");
  out.begin_array();
  for (const Lead* lead : page.leads) {
    out.item();
    // Writes each lead where it lies, without copying it into a Page.
    json::ops_of<Lead>().text(lead, out);
  }
  out.end_array();
  out.key("total");
  out.unsigned_integer(page.total);
  out.key("next");
  if (page.next)
    out.string(*page.next);
  else
    out.null();
  out.end_object();
}

void write_value(const PageView& page, json::Value& out) {
  const Page copied = page.copy();
  json::ops_of<Page>().write(&copied, out);
}

// Works on its own copy of the query, cleared of tiers, bands and order, so it shares the list of
// a page in the order added with the same other filters.
Result<Counts> Listing::count(Query query) const {
  query.tiers.clear();
  query.importance.clear();
  query.order.reset();
  QV_TRY(auto matches, matches_of(query));
  // The cleared query does not ask for places, so they have to be computed here before places_ is
  // read.
  place();
  const Places& p = *places_;
  Counts counts;
  auto add_band = [](Bands& bands, Band band) {
    add_one(bands.all);
    add_one(band == Band::high ? bands.high : band == Band::medium ? bands.medium : bands.other);
  };
  for (std::uint32_t i : matches->kept) {
    add_one(counts.all);
    const auto* entry = p.of_lead[i].entry;
    // A lead with no place counts in all and nowhere else, so the tiers may add up to less than
    // all.
    if (!entry) continue;
    switch (entry->tier) {
      case Tier::fresh: add_one(counts.fresh); break;
      case Tier::active: add_band(counts.active, entry->band); break;
      case Tier::quiet: add_band(counts.quiet, entry->band); break;
      case Tier::dormant: add_one(counts.dormant); break;
    }
  }
  return counts;
}

Result<Page> page_of(std::span<const Lead> leads, std::span<const priority::RunOrderEntry> order,
                     const Query& query) {
  // The listing is gone after this line, but page returns copies of the leads.
  return Listing(leads, order).page(query);
}

Result<Counts> count(std::span<const Lead> leads, std::span<const priority::RunOrderEntry> order, Query query) {
  return Listing(leads, order).count(std::move(query));
}

}  // namespace quorvel::core::search
