#pragma once
// The lead query: which of the organisation's leads match these filters, in which order, one page
// at a time, and how many match by tier and band. The query is the application's own argument
// record, read strictly; the matching runs in memory over the run-order snapshot.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/json/record.hpp"
#include "core/leads.hpp"
#include "core/priority.hpp"
#include "core/result.hpp"

namespace re2 {
class RE2;
}

namespace quorvel::core::search {

using leads::Lead;
using priority::Band;
using priority::Tier;
using stages::stage::Stage;

enum class Order : std::uint8_t { added, run };
constexpr auto describe(Order) {
  using enum Order;
  return json::enumeration<Order>("The order of a lead list.",
                                  json::word(added, "added", "As the server lists them, oldest first."),
                                  json::word(run, "run", "As a monitor run checks them."));
}
QV_JSON(Order);

inline constexpr std::uint32_t default_limit = 50;
inline constexpr std::uint32_t max_limit = 100;

struct Query {
  std::optional<std::vector<std::string>> profiles;
  std::optional<std::string> search;
  std::optional<std::string> regex;
  std::vector<Tier> tiers;
  std::vector<Band> importance;
  std::vector<std::string> owners;
  std::vector<std::string> lead_tags;
  std::vector<std::string> company_tags;
  std::vector<Stage> stages;
  std::optional<Order> order;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;

  static constexpr auto describe() {
    return json::record<Query>(
               "Which leads to list: every filter given must hold; a list filter keeps a lead matching any of its "
               "values, and an empty one keeps every lead (except profiles).",
               json::field<&Query::profiles>("profiles",
                                             "Only these LinkedIn profiles, in any form; an empty list, or one with "
                                             "no profile, keeps no lead."),
               json::field<&Query::search>("search",
                                           "Words that must each occur in the name, headline, location or "
                                           "profile address, whatever the case."),
               json::field<&Query::regex>("regex",
                                          "A regular expression that must match one of the same fields; "
                                          "case-sensitive unless it starts with (?i)."),
               json::field<&Query::tiers>("tiers", "Only leads of these tiers.").or_default(),
               json::field<&Query::importance>("importance", "Only leads of these bands.").or_default(),
               json::field<&Query::owners>("owners", "Only leads owned by these members, by user id.").or_default(),
               json::field<&Query::lead_tags>("leadTags", "Only leads carrying one of these lead tags.").or_default(),
               json::field<&Query::company_tags>("companyTags", "Only leads with one of these company tags.")
                   .or_default(),
               json::field<&Query::stages>("stages", "Only leads in these stages.").or_default(),
               json::field<&Query::order>("order", "The order of the list; added when left out."),
               json::field<&Query::cursor>("cursor", "The previous page's next: the id of the lead the page starts at."),
               json::field<&Query::limit>("limit", "Leads to a page: 50 when left out, 0 counts as 1, at most 100."))
        .closed();
  }
};
QV_JSON(Query);

struct Page {
  std::vector<Lead> leads;
  std::uint32_t total = 0;
  std::optional<std::string> next;

  static constexpr auto describe() {
    return json::record<Page>(
        "One page of a lead list.", json::field<&Page::leads>("leads", "The page's leads, in order."),
        json::field<&Page::total>("total", "How many leads match, across every page."),
        json::field<&Page::next>("next", "The id of the lead the next page starts at, to pass as cursor; null after "
                                         "the last page."));
  }
  friend bool operator==(const Page&, const Page&) = default;
};
QV_JSON(Page);

// A page whose leads are the listing's own, not copies: what an answer is written from. It lives no
// longer than the leads it points at.
struct PageView {
  std::vector<const Lead*> leads;
  std::uint32_t total = 0;
  const std::string* next = nullptr;  // none after the last page

  Page copy() const;
};
// The text and value that Page's own writers write for the page it stands for.
void write_text(const PageView& page, json::TextWriter& out);
void write_value(const PageView& page, json::Value& out);

struct Bands {
  std::uint32_t all = 0;
  std::uint32_t high = 0;
  std::uint32_t medium = 0;
  std::uint32_t other = 0;

  static constexpr auto describe() {
    return json::record<Bands>("One tier's matching leads, all of them and by band.",
                               json::field<&Bands::all>("all"), json::field<&Bands::high>("high"),
                               json::field<&Bands::medium>("medium"), json::field<&Bands::other>("other"));
  }
  friend bool operator==(const Bands&, const Bands&) = default;
};
QV_JSON(Bands);

struct Counts {
  std::uint32_t all = 0;
  std::uint32_t fresh = 0;
  Bands active;
  Bands quiet;
  std::uint32_t dormant = 0;

  static constexpr auto describe() {
    return json::record<Counts>(
        "How many leads match a query's filters other than tiers and importance, by tier and band.",
        json::field<&Counts::all>("all", "Every matching lead, with a place in run order or not."),
        json::field<&Counts::fresh>("fresh"), json::field<&Counts::active>("active"),
        json::field<&Counts::quiet>("quiet"), json::field<&Counts::dormant>("dormant"));
  }
  friend bool operator==(const Counts&, const Counts&) = default;
};
QV_JSON(Counts);

// A lead's place in run order: its position, counted from 0, and its entry.
struct Place {
  std::size_t position = 0;
  const priority::RunOrderEntry* entry = nullptr;
};
// By lead id; the keys point into the entries, which must outlive the index.
using PlaceIndex = std::unordered_map<std::string_view, Place>;

// A repeated lead id takes its later place.
PlaceIndex index_by_id(std::span<const priority::RunOrderEntry> order);

// A query's filters, prepared once for every lead it tests.
struct Matcher {
  std::vector<std::string> words;  // lower-cased
  std::shared_ptr<const re2::RE2> regex;
  std::optional<std::unordered_set<std::string>> profiles;  // canonical addresses
  std::vector<Tier> tiers;
  std::vector<Band> importance;
  std::vector<std::string> owners;
  std::vector<std::string> lead_tags;
  std::vector<std::string> company_tags;
  std::vector<Stage> stages;

  // Whether no filter asks anything, so that every lead passes: kept beside the fields, as a field
  // added without it would pass every lead unasked.
  bool asks_nothing() const {
    return words.empty() && !regex && !profiles && tiers.empty() && importance.empty() && owners.empty() &&
           lead_tags.empty() && company_tags.empty() && stages.empty();
  }
};

// Fails only for a regex the engine refuses: "not a valid regular expression: …".
Result<Matcher> filter_matcher(const Query& query);

// Whether the lead passes every filter, tested with its place in run order or with none.
bool matches(const Matcher& matcher, const Lead& lead, const Place* place);

// Whether the query's matches need the leads' places in run order: its order is the run's, or it
// keeps some tiers or bands.
bool reads_places(const Query& query);

// The pages and counts of one snapshot's leads (in the server's order) and run order, which must
// outlive it. A query's matches, in its order, are computed once and kept for its later pages, so a
// page costs what it returns; the run order's places are computed with the listing, once for every
// query that needs them. Safe to use from several threads at once.
class Listing {
 public:
  Listing(std::span<const Lead> leads, std::span<const priority::RunOrderEntry> order);
  // The run order asked for only when the places are first needed, once.
  Listing(std::span<const Lead> leads, std::function<std::span<const priority::RunOrderEntry>()> order);
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  Result<Page> page(const Query& query) const;
  // The same page, its leads read in place.
  Result<PageView> view(const Query& query) const;
  // The same page when the query's matches are kept already, and indexed for its cursor, so that it
  // costs no more than its slice; none when either would have to be computed first.
  std::optional<Result<PageView>> kept_view(const Query& query) const;
  // How many leads match the query's other filters, by tier and band; its tiers and importance play no part.
  Result<Counts> count(Query query) const;

  // How many queries' matches were computed so far: one for each query and order, whatever the cursor
  // and limit.
  std::size_t lists_computed() const;

  // Computes the leads' places in run order now, if no query has yet: a listing answers a query in
  // the order added and filtered by neither tier nor band without them.
  void place() const;

  struct Matches;

 private:
  struct Places;
  Result<std::shared_ptr<const Matches>> matches_of(const Query& query) const;
  std::shared_ptr<const Matches> kept_matches(const std::string& key) const;
  Result<PageView> view_of(const Matches& matches, const Query& query) const;

  std::span<const Lead> leads_;
  std::function<std::span<const priority::RunOrderEntry>()> order_;
  mutable std::once_flag placed_;
  mutable std::shared_ptr<const Places> places_;  // computed once a query needs them, or places() asks
  mutable std::mutex lock_;  // guards what follows, never held while a list is computed
  mutable std::vector<std::pair<std::string, std::shared_ptr<const Matches>>> recent_;  // newest last
  mutable std::size_t computed_ = 0;
};

// One page of the leads that match, from the snapshot's leads (in the server's order) and its
// run order, computed afresh.
Result<Page> page_of(std::span<const Lead> leads, std::span<const priority::RunOrderEntry> order,
                     const Query& query);

// How many leads match the query's other filters, by tier and band; its tiers and importance play no part.
Result<Counts> count(std::span<const Lead> leads, std::span<const priority::RunOrderEntry> order, Query query);

}  // namespace quorvel::core::search
