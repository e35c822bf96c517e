/*
 * Checks filtering, paging, keeping of lists and counting against one small snapshot of six leads,
 * extended where a test needs longer lists. Queries given as JSON go through the strict reader
 * first, while others are built in place. The search tests compute each answer afresh with page_of
 * and count; the listing tests hold one Listing and use lists_computed to tell kept lists from new
 * ones. As a listing refers to the snapshot's vectors, leads are added before it is made.
 */
#include "core/search.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/codec.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::search;
using quorvel::core::priority::RunOrderEntry;

// The address and the company tag are derived from the id: "a" gives an address ending in /in/a
// and the tag c-a, which the profile, regex and company-tag cases rely on.
Lead lead(std::string id, std::optional<std::string> name, std::optional<std::string> headline,
          std::optional<std::string> location, std::vector<std::string> tags = {}, std::optional<Stage> stage = {},
          std::string owner = "u1") {
  return Lead{.id = id,
              .owner_id = std::move(owner),
              .linkedin_url = "https://www.linkedin.com/in/" + id,
              .name = std::move(name),
              .headline = std::move(headline),
              .location = std::move(location),
              .created_at = 1,
              .tag_ids = std::move(tags),
              .company_tag_ids = {"c-" + id},
              .stage = stage};
}

// Six leads; the run order places four of them, "e" and "f" have no candidate.
struct Snapshot {
  std::vector<Lead> leads = {
      lead("a", "Ada Lovelace", "Recruiter at Fintech Co", "Cairo, Egypt", {"t1"}, Stage::warm),
      lead("b", "bob stone", "payments engineer", "London", {}, Stage::new_, "u2"),
      lead("c", "ÇAĞLA Şen", "Head of İnsights", "İstanbul", {"t2"}),
      lead("d", "Dana", "RECRUITER", "Paris", {"t1", "t2"}, Stage::cold),
      lead("e", std::nullopt, std::nullopt, std::nullopt),
      lead("f", "Fay", "recruiter", "cairo", {}, Stage::warm),
  };
  // Entries stand in run order, so d has position 0 and a has 3.
  std::vector<RunOrderEntry> order = {
      {"d", {}, {}, Tier::fresh, Band::other},   {"b", {}, {}, Tier::active, Band::high},
      {"c", {}, {}, Tier::active, Band::medium}, {"a", {}, {}, Tier::quiet, Band::other},
  };
};

std::string ids(const std::vector<Lead>& leads) {
  std::string out;
  for (const auto& l : leads) out += l.id;
  return out;
}

// A failed read or query is reported with its text. After a failed query an empty page is
// returned, so the remaining cases still run.
Page listed(const Snapshot& s, const char* query) {
  auto q = json::read<Query>(query);
  EXPECT_TRUE(q) << query;
  auto page = page_of(s.leads, s.order, *q);
  EXPECT_TRUE(page) << query << ": " << page.error().message;
  return page ? *page : Page{};
}

TEST(LeadSearch, keeps_the_leads_every_filter_passes) {
  const Snapshot s;
  struct Case {
    const char* query;
    const char* kept;
  };
  // Kept names the expected ids in list order. In run order the four placed leads come first, d b
  // c a, and then e and f as the snapshot lists them.
  const std::vector<Case> cases = {
      {R"({})", "abcdef"},
      {R"({"search":"  \u2003 "})", "abcdef"},
      {R"({"search":"RECRUITER cAiRo"})", "af"},
      {R"({"search":"linkedin.com/in"})", "abcdef"},
      {R"({"search":"çağla İnsights"})", "c"},   // full lower-casing of both sides
      {R"({"search":"i̇stanbul"})", "c"},        // "İ" lower-cases to "i" and a combining dot
      {R"({"search":"lovelace\u3000egypt"})", "a"},  // split at any Unicode white space
      {R"({"search":"ruit"})", "adf"},
      {R"({"regex":"fintech|payments"})", "b"},
      {R"({"regex":"(?i)fintech|payments"})", "ab"},
      {R"({"regex":"^Ada"})", "a"},
      {R"({"regex":"^ada"})", ""},
      {R"({"regex":"in/e$"})", "e"},
      {R"({"tiers":["active"]})", "bc"},
      {R"({"tiers":["fresh"]})", "d"},
      {R"({"importance":["other"]})", "ad"},
      {R"({"tiers":["active"],"importance":["medium"]})", "c"},
      {R"({"owners":["u2"]})", "b"},
      {R"({"owners":["nobody"]})", ""},
      {R"({"leadTags":["t1","t9"]})", "ad"},
      {R"({"companyTags":["c-e","c-f"]})", "ef"},
      {R"({"stages":["warm","cold"]})", "adf"},
      {R"({"stages":["new"]})", "b"},
      {R"({"profiles":[]})", ""},
      {R"({"profiles":["not a profile"]})", ""},
      {R"({"profiles":null})", "abcdef"},
      {R"({"profiles":["linkedin.com/in/c/","https://www.linkedin.com/in/f"]})", "cf"},
      {R"({"search":"recruiter","leadTags":["t1"],"owners":["u1"]})", "ad"},
      {R"({"order":"run"})", "dbcaef"},
      {R"({"order":"added"})", "abcdef"},
      {R"({"order":"run","search":"recruiter"})", "daf"},
  };
  for (const auto& c : cases) {
    auto page = listed(s, c.query);
    // Ids are single letters and all six leads fit on the default page, so the length of kept is
    // also the expected total.
    EXPECT_EQ(ids(page.leads), c.kept) << c.query;
    EXPECT_EQ(page.total, std::string(c.kept).size()) << c.query;
  }
}

TEST(LeadSearch, refuses_a_pattern_the_engine_refuses) {
  const Snapshot s;
  // The query is built directly, so the refusal comes from the regex engine and not from the JSON
  // reader.
  auto page = page_of(s.leads, s.order, Query{.regex = "("});
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().message, "not a valid regular expression: missing ): (");
  // Counting prepares the same matcher, so it fails on a bad pattern as paging does.
  EXPECT_FALSE(count(s.leads, s.order, Query{.regex = "a["}));
}

TEST(LeadSearch, pages_by_cursor_and_limit) {
  Snapshot s;
  // Makes 126 leads, with n0 at index 6, so n44 is at 50 and n94 at 100: the starts of the second
  // page for limits of 50 and 100.
  for (int i = 0; i < 120; ++i) s.leads.push_back(lead("n" + std::to_string(i), "N", std::nullopt, std::nullopt));
  struct Case {
    const char* query;
    std::size_t size;
    const char* first;
    std::optional<std::string> next;
  };
  // The page from n100 starts at index 106 and has 20 leads left, fewer than its limit of 30, so
  // there is no next.
  const std::vector<Case> cases = {
      {R"({})", 50, "a", "n44"},
      {R"({"limit":0})", 1, "a", "b"},
      {R"({"limit":500})", 100, "a", "n94"},
      {R"({"limit":4294967295})", 100, "a", "n94"},
      {R"({"cursor":"n100","limit":30})", 20, "n100", std::nullopt},
      {R"({"cursor":"a","regex":"^N$"})", 0, "", std::nullopt},  // "a" no longer matches
      {R"({"cursor":"gone"})", 0, "", std::nullopt},
      {R"({"order":"run","limit":3})", 3, "d", "a"},
  };
  for (const auto& c : cases) {
    auto page = listed(s, c.query);
    EXPECT_EQ(page.leads.size(), c.size) << c.query;
    EXPECT_EQ(page.leads.empty() ? "" : page.leads.front().id, c.first) << c.query;
    EXPECT_EQ(page.next, c.next) << c.query;
  }
  // An unknown cursor empties the page but leaves the total of matches alone.
  EXPECT_EQ(listed(s, R"({"cursor":"gone"})").total, 126u);

  // Following next visits every match once, in order, in either order.
  for (auto order : {Order::added, Order::run}) {
    // 126 leads make exactly 18 pages of 7, so this also checks that a full last page names no
    // next.
    Query q{.order = order, .limit = 7};
    std::vector<std::string> seen;
    for (;;) {
      auto page = page_of(s.leads, s.order, q).value();
      for (const auto& l : page.leads) seen.push_back(l.id);
      if (!page.next) break;
      q.cursor = page.next;
    }
    ASSERT_EQ(seen.size(), s.leads.size());
    EXPECT_EQ(seen.front(), order == Order::run ? "d" : "a");
    std::sort(seen.begin(), seen.end());
    // Once sorted, a lead seen twice would stand beside itself. With the sizes equal, no repeat
    // means no lead was missed.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  }
}

TEST(LeadListing, computes_a_querys_matches_once_for_all_its_pages) {
  Snapshot s;
  // Gives 306 leads, so pages of 7 end in a short one of 5 after 43 full ones.
  for (int i = 0; i < 300; ++i) s.leads.push_back(lead("n" + std::to_string(i), "N", std::nullopt, std::nullopt));
  const Listing listing(s.leads, s.order);
  for (auto order : {Order::added, Order::run}) {
    Query q{.search = "n", .order = order, .limit = 7};
    std::vector<std::string> paged;
    for (;;) {
      auto page = listing.page(q).value();
      // Each page is the one the listing made afresh would give.
      EXPECT_EQ(json::write_text(page), json::write_text(page_of(s.leads, s.order, q).value()));
      for (const auto& l : page.leads) paged.push_back(l.id);
      if (!page.next) break;
      q.cursor = page.next;
    }
    EXPECT_EQ(paged.size(), s.leads.size());  // every profile address holds an "n"
  }
  // One list for each of the two orders, however many pages were read from it.
  EXPECT_EQ(listing.lists_computed(), 2u);

  // Cursor and limit make no new list, nor "added" said or left out; a count shares a page's list.
  (void)listing.page(Query{.search = "n", .order = Order::added, .cursor = "n5", .limit = 3});
  (void)listing.count(Query{.search = "n", .tiers = {Tier::active}});
  // Count clears the tier filter before looking for a list, so it finds the one made for the order
  // added.
  EXPECT_EQ(listing.lists_computed(), 2u);
  (void)listing.page(Query{.search = "m"});
  // A different search text is a different key, so a list is computed.
  EXPECT_EQ(listing.lists_computed(), 3u);

  // A refused pattern is refused again, and makes no list.
  EXPECT_FALSE(listing.page(Query{.regex = "("}));
  // Nothing is kept for a refused pattern, so the second call compiles it again.
  EXPECT_FALSE(listing.page(Query{.regex = "("}));
  EXPECT_EQ(listing.lists_computed(), 3u);
}

// A kept view computes nothing: none until the query's list is kept and, for a page after a cursor,
// indexed by a cursor already; then the page view() gives.
TEST(LeadListing, a_kept_view_answers_only_from_a_list_already_computed) {
  Snapshot s;
  for (int i = 0; i < 30; ++i) s.leads.push_back(lead("n" + std::to_string(i), "N", std::nullopt, std::nullopt));
  const Listing listing(s.leads, s.order);
  const Query first{.search = "n", .limit = 4};
  Query later = first;
  later.cursor = "n8";
  // Nothing has been computed for this query yet, and asking must not compute it.
  EXPECT_FALSE(listing.kept_view(first));
  EXPECT_EQ(listing.lists_computed(), 0u);
  (void)listing.view(first);
  ASSERT_TRUE(listing.kept_view(first));
  // The list is there, but no cursor has been looked up in it, so its index would have to be built
  // first.
  EXPECT_FALSE(listing.kept_view(later));
  (void)listing.view(later);
  // Viewing the later page built the index on the same list, so both pages can now be answered
  // from it.
  for (const auto& q : {first, later}) {
    auto kept = listing.kept_view(q);
    // Two levels are checked: that there was an answer at all, and that the answer is not an
    // error.
    ASSERT_TRUE(kept && kept->ok());
    EXPECT_EQ(json::write_text(kept->value().copy()), json::write_text(listing.page(q).value()));
  }
  Query other = first;
  other.search = "n1";
  EXPECT_FALSE(listing.kept_view(other));
  // The later page reused the first page's list, and the unanswered query for other computed
  // nothing.
  EXPECT_EQ(listing.lists_computed(), 1u);
}

// The view is what an answer is written from: its text and value must be those of the page it
// stands for, byte for byte, on every kind of page.
TEST(LeadListing, views_a_page_in_place_as_its_copy_writes) {
  Snapshot s;
  // Quotes, backslashes, a tab, a control character and characters outside ASCII put the writer's
  // string escaping to the test.
  s.leads.push_back(lead("q\"uote\\", "Zo\u00eb \"Z\" \\ \u00dcnal", "tab\there\x01 \u2028 \U0001F600", std::nullopt));
  // Fills fields that the helper leaves unset, so they are written with values as well; the
  // negative time covers a signed number.
  s.leads.back().picture_url = "https://media.example/p.jpg";
  s.leads.back().removed_at = -2;
  const Listing listing(s.leads, s.order);
  // Covers first, middle and last pages, both orders, no match at all and a cursor that is not in
  // the list.
  const std::vector<const char*> queries = {
      R"({})",
      R"({"limit":2})",
      R"({"limit":2,"cursor":"c"})",
      R"({"order":"run","limit":3,"cursor":"a"})",
      R"({"search":"recruiter cairo"})",
      R"({"search":"nobody"})",
      R"({"cursor":"gone"})",
      R"({"regex":"\\\\","limit":1})",
  };
  for (const char* text : queries) {
    SCOPED_TRACE(text);
    const auto query = json::read<Query>(text).value();
    const auto view = listing.view(query).value();
    const auto page = listing.page(query).value();
    ASSERT_EQ(view.leads.size(), page.leads.size());
    for (std::size_t i = 0; i < view.leads.size(); ++i) {
      // The snapshot's own lead, not a copy of it.
      EXPECT_TRUE(view.leads[i] >= s.leads.data() && view.leads[i] < s.leads.data() + s.leads.size());
      EXPECT_EQ(*view.leads[i], page.leads[i]);
    }
    json::TextWriter written(json::Style::compact);
    write_text(view, written);
    EXPECT_EQ(written.take(), json::write_text(page));
    json::Value value;
    write_value(view, value);
    // The value path copies the page before writing it, so it is checked apart from the text path.
    EXPECT_EQ(value, json::write(page));
  }
  // The view passes on a refused pattern as an error.
  EXPECT_FALSE(listing.view(Query{.regex = "("}));
}

TEST(LeadListing, pages_a_repeated_lead_from_its_first_place) {
  Snapshot s;
  // The list now reads a b c d e f b. The cursor b must start at index 1, giving b and c with d
  // next; starting at the last b would give a page of one.
  s.leads.push_back(lead("b", "bob again", std::nullopt, std::nullopt));
  const Listing listing(s.leads, s.order);
  auto page = listing.page(Query{.cursor = "b", .limit = 2}).value();
  EXPECT_EQ(ids(page.leads), "bc");
  EXPECT_EQ(page.next, "d");
  EXPECT_EQ(json::write_text(page), json::write_text(page_of(s.leads, s.order, Query{.cursor = "b", .limit = 2}).value()));
}

TEST(LeadSearch, takes_a_repeated_lead_at_its_later_place) {
  Snapshot s;
  // With d at 0 and again at 4, the later entry wins, so d sorts behind b, c and a. The leads
  // without a place take position 5 and still come after it.
  s.order.push_back({"d", {}, {}, Tier::dormant, Band::high});
  auto index = index_by_id(s.order);
  EXPECT_EQ(index.at("d").position, 4u);
  EXPECT_EQ(index.at("d").entry->tier, Tier::dormant);
  EXPECT_EQ(ids(listed(s, R"({"order":"run"})").leads), "bcadef");
  // The later entry makes d dormant, so its earlier entry no longer counts it as fresh.
  EXPECT_EQ(ids(listed(s, R"({"tiers":["fresh"]})").leads), "");
}

TEST(LeadCounts, count_by_tier_and_band_ignoring_those_filters) {
  const Snapshot s;
  struct Case {
    Query query;
    Counts counts;
  };
  // Bands list all, high, medium and other in turn. One fresh, two active and one quiet make four
  // of the six, as e and f have no place. For recruiter, f is such a lead, so all is 3 while the
  // tiers add up to 2.
  const std::vector<Case> cases = {
      {{}, {.all = 6, .fresh = 1, .active = {2, 1, 1, 0}, .quiet = {1, 0, 0, 1}, .dormant = 0}},
      {{.tiers = {Tier::dormant}, .importance = {Band::high}},
       {.all = 6, .fresh = 1, .active = {2, 1, 1, 0}, .quiet = {1, 0, 0, 1}, .dormant = 0}},
      {{.search = "recruiter"}, {.all = 3, .fresh = 1, .active = {}, .quiet = {1, 0, 0, 1}, .dormant = 0}},
      {{.profiles = std::vector<std::string>{}}, {}},
  };
  for (const auto& c : cases) {
    auto counts = count(s.leads, s.order, c.query);
    ASSERT_TRUE(counts);
    // Compared as JSON text, which shows the differing counts when the check fails.
    EXPECT_EQ(json::write_text(*counts), json::write_text(c.counts)) << json::write_text(c.query);
  }
}

}  // namespace
