/*
 * Runs the "@" search through the app's own service against a fake API server and checks what
 * comes back and which requests were sent. The builders at the top write the JSON the fake answers
 * with, and the fixture starts an app signed in to organisation o1 and turns each search into a
 * plain result. Kept values last an hour by default here, so a test that wants a second fetch
 * first sets the life to zero. Routes can be set again in the middle of a test, and later requests
 * then get the new answer.
 */
#include "state/references.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::state {
namespace {

using json = nlohmann::ordered_json;
using references::Found;
using references::ReferencePage;
using core::messages::AttachmentKind;
using testing::Reply;

// Only the id and the body vary; the other fields are fixed filler. The empty lists are spelled
// json::array() because empty braces would become null.
std::string idea(const std::string& id, const std::string& body) {
  return json{{"id", id},   {"groupId", "g"}, {"position", 0},  {"body", body}, {"createdBy", "u"}, {"tags", json::array()},
              {"refIds", json::array()}, {"issues", json::array()}, {"createdAt", 1}, {"updatedAt", 2}}
      .dump();
}

std::string publication(const std::string& id, const std::string& content) {
  return json{{"id", id},     {"status", "draft"}, {"content", content}, {"channels", json::array()},
              {"media", 0},   {"createdAt", 1},    {"updatedAt", 2},     {"tags", json::array()}}
      .dump();
}

// The id also ends the profile address, so leads with different ids have different addresses as
// well.
std::string lead(const std::string& id, const std::string& name) {
  return json{{"id", id}, {"ownerId", "u1"}, {"linkedinUrl", "https://www.linkedin.com/in/" + id}, {"name", name},
              {"createdAt", 1}}
      .dump();
}

// The file name comes from the id, so a1 is named a1.png. That holds no i, yet a search for i
// still returns it: assets are matched by the server, and the fake answers the same whatever the
// search parameter says.
std::string asset(const std::string& id) {
  return json{{"id", id},           {"kind", "image"},  {"name", id + ".png"}, {"mime", "image/png"},
              {"bytes", 3},         {"purpose", "reference"}, {"source", "upload"}, {"tags", json::array()},
              {"createdBy", "u"},   {"createdAt", 1},   {"updatedAt", 2}}
      .dump();
}

std::string channel(const std::string& id, const std::string& name) {
  return json{{"platform", "linkedin"}, {"platformId", id}, {"displayName", name}, {"owner", {{"kind", "org"}}}}.dump();
}

// The id doubles as the name, so a title built from the email can be told apart from one built
// from the name.
std::string member(const std::string& id, const std::string& email) {
  return json{{"userId", id}, {"email", email}, {"name", id}, {"role", "member"}, {"createdAt", 1}}.dump();
}

// Builds one page of a list answer from items that are already JSON text. `next` is pasted in raw,
// so a cursor must bring its own quotes: "\"c2\"" gives "next":"c2", while the default gives a
// real null, the last page.
std::string listed(const std::string& key, const std::vector<std::string>& items, const std::string& next = "null") {
  std::string text = "{\"" + key + "\":[";
  for (std::size_t i = 0; i < items.size(); ++i) text += (i ? "," : "") + items[i];
  return text + "],\"next\":" + next + "}";
}

std::vector<std::string> ids(const ReferencePage& page) {
  std::vector<std::string> out;
  for (const auto& found : page.found) out.push_back(found.id);
  return out;
}

std::vector<AttachmentKind> kinds(const ReferencePage& page) {
  std::vector<AttachmentKind> out;
  for (const auto& found : page.found) out.push_back(found.kind);
  return out;
}

// The cache life is one value shared by the whole process, so the fixture saves it before changing
// it and puts it back after each test. Otherwise a test that sets it to zero would change the ones
// after it.
class ReferencesTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override {
    saved_life_ = reference_cache_life();
    // An hour outlasts any test, so a kept value goes stale when a test says so and not because
    // the machine was slow.
    reference_cache_life() = std::chrono::hours(1);
    start(R"({"token":"t1","org":"o1"})");
  }
  // Runs even when an ASSERT has ended the test early, so the saved life is restored on that path
  // too.
  void TearDown() override { reference_cache_life() = saved_life_; }

  // Runs the coroutine to its end on the app's executor and hands back its Result, so a failed
  // search is a value the tests can inspect.
  core::Result<ReferencePage> search(std::string query, std::optional<AttachmentKind> kind = std::nullopt,
                                     std::optional<std::string> from = std::nullopt) {
    return testing::run_task(state()->executor,
                             state()->service<state::References>().search_references(std::move(query), kind,
                                                                                     std::move(from)));
  }

  // Every kind's source, each holding more than a page of items that hold the letter i.
  void serve_every_kind() {
    // The route is the bare path, but it also answers requests with a query such as
    // ?search=i&limit=5.
    fake().route("GET", "/v1/orgs/o1/ideas", Reply::json(200, listed("ideas", {idea("i1", "Hiring"), idea("i2", "Pi")})));
    std::vector<std::string> posts;
    // Seven posts are more than the five a search without a kind may show. Each text holds both
    // "i" and "in", the two words the tests search for.
    for (int n = 1; n <= 7; ++n) posts.push_back(publication("p" + std::to_string(n), "Post " + std::to_string(n) + " is in"));
    fake().route("GET", "/v1/orgs/o1/publications", Reply::json(200, listed("publications", posts)));
    fake().route("GET", "/v1/orgs/o1/leads/all",
                 Reply::json(200, R"({"leads":[)" + lead("l1", "Iris") + "," + lead("l2", "Ida") + "," +
                                      lead("l3", "Ivo") + "," + lead("l4", "Ilse") + "]}"));
    fake().route("GET", "/v1/orgs/o1/runs/candidates", Reply::json(200, R"({"leads":[]})"));
    fake().route("GET", "/v1/orgs/o1/tags", Reply::json(200, R"({"tags":[]})"));
    fake().route("GET", "/v1/orgs/o1/assets", Reply::json(200, listed("assets", {asset("a1")})));
    // Names such as One and Two hold no i; in these channels the letter appears only in the
    // platform and its id, so a search for i has to match on one of those.
    fake().route("GET", "/v1/orgs/o1/channels",
                 Reply::json(200, R"({"channels":[)" + channel("linkedin-1", "One") + "," + channel("linkedin-2", "Two") +
                                      "," + channel("linkedin-3", "Three") + "," + channel("linkedin-4", "Four") + "]}"));
    // u1 has the id and email that /v1/me answers with, which makes it the signed-in user. The i
    // that all four share is in the .io of their emails.
    fake().route("GET", "/v1/orgs/o1/members",
                 Reply::json(200, R"({"members":[)" + member("u1", "me@x.io") + "," + member("u2", "ann@x.io") + "," +
                                      member("u3", "bo@x.io") + "," + member("u4", "cy@x.io") + "]}"));
    // Only pillars and voice are served, yet the strategy test finds positioning and designSystem
    // too, so the sections offered do not depend on the keys the server sent.
    fake().route("GET", "/v1/orgs/o1/strategy",
                 Reply::json(200, R"({"strategy":{"pillars":[],"voice":{"tone":{"serious":1}}},"version":null})"));
    fake().route("GET", "/v1/orgs/o1/me/strategy",
                 Reply::json(200, R"({"strategy":{"voice":{"tone":{"serious":-1}}},"version":null})"));
    fake().route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"me@x.io","name":"Me","pictureAt":null})"));
  }

 private:
  std::chrono::milliseconds saved_life_{};
};

// page_of works on a plain list, so this needs no app and no fixture.
TEST(ReferencePages, page_of_starts_at_the_item_named_and_names_the_next) {
  std::vector<Found> items;
  for (const char* id : {"a", "b", "c", "d", "e"}) items.push_back({AttachmentKind::setting, id, id, std::nullopt});
  struct Case {
    std::optional<std::string> from;
    std::size_t limit;
    std::vector<std::string> ids;
    std::optional<std::string> next;
  };
  // With five items, "c" and a limit of 2 takes c and d and names e as next. "d" takes d and e,
  // which reaches the end, so there is no next. A page that is exactly full, five of five, has
  // none either.
  const Case cases[] = {
      {std::nullopt, 2, {"a", "b"}, "c"},
      {"c", 2, {"c", "d"}, "e"},
      {"d", 2, {"d", "e"}, std::nullopt},
      {"e", 10, {"e"}, std::nullopt},
      {std::nullopt, 5, {"a", "b", "c", "d", "e"}, std::nullopt},
      {"x", 2, {}, std::nullopt},
      {"C", 2, {}, std::nullopt},  // ids compare exactly
  };
  for (const auto& c : cases) {
    auto page = references::page_of(items, c.from, c.limit);
    EXPECT_EQ(ids(page), c.ids) << c.from.value_or("(none)");
    EXPECT_EQ(page.next, c.next) << c.from.value_or("(none)");
  }
}

// The query holds a word, so all eight kinds are asked, each cut to its own size.
TEST_F(ReferencesTest, without_a_kind_every_kind_answers_a_few_in_the_fixed_order) {
  serve_every_kind();
  auto page = search("  i ");
  ASSERT_TRUE(page.ok()) << page.error().message;
  using enum AttachmentKind;
  // After `using enum`, names such as idea and lead mean the kinds here and hide the builders
  // above. Publications are cut from 7 to 5, and leads, channels and members from 4 to 3; the
  // ideas and the asset fit whole. 2 + 5 + 3 + 1 + 3 = 14 items come before the first member,
  // which is why it is found[14] below.
  std::vector<AttachmentKind> expected{idea,  idea,    publication, publication, publication, publication, publication,
                                       lead,  lead,    lead,        asset,       channel,     channel,     channel,
                                       member, member, member,      setting,     setting,     setting,     strategy,
                                       strategy, strategy};
  EXPECT_EQ(kinds(*page), expected);
  EXPECT_EQ(page->next, std::nullopt);
  // The server searches ideas and assets with the trimmed query and the kind's size.
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/ideas?search=i&limit=5"), 1u);
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/assets?search=i&limit=3"), 1u);
  // The signed-in member is offered as a member, but not as another member's strategy.
  EXPECT_EQ(page->found[14].id, "u1");
  auto strategy_ids = ids(*search("", strategy));
  EXPECT_EQ(std::count(strategy_ids.begin(), strategy_ids.end(), "member:u1"), 0);
}

TEST_F(ReferencesTest, a_blank_query_searches_ideas_and_publications_alone) {
  serve_every_kind();
  // Spaces and a tab trim to nothing, so this counts as blank.
  auto page = search(" \t ");
  ASSERT_TRUE(page.ok()) << page.error().message;
  EXPECT_EQ(ids(*page), (std::vector<std::string>{"i1", "i2", "p1", "p2", "p3", "p4", "p5"}));
  std::vector<std::string> targets;
  for (const auto& request : fake().requests()) targets.push_back(request.target);
  // The kinds are searched at once and their requests may arrive in either order, so they are
  // sorted before comparing. The ideas request carries no search parameter when the query is
  // blank.
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (std::vector<std::string>{"/v1/orgs/o1/ideas?limit=5", "/v1/orgs/o1/publications"}));
  // Without a kind, `from` plays no part.
  auto from = search("", std::nullopt, std::string("p3"));
  ASSERT_TRUE(from.ok());
  EXPECT_EQ(ids(*from), ids(*page));
}

TEST_F(ReferencesTest, with_a_kind_pages_of_ten_follow_each_other) {
  std::vector<std::string> posts;
  // Twelve posts make one full page of ten and a rest of two.
  for (int n = 1; n <= 12; ++n) posts.push_back(publication("p" + std::to_string(n), "Post"));
  fake().route("GET", "/v1/orgs/o1/publications", Reply::json(200, listed("publications", posts)));

  auto first = search("", AttachmentKind::publication);
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ(first->found.size(), 10u);
  EXPECT_EQ(first->found.front().id, "p1");
  ASSERT_EQ(first->next, "p11");
  // `next` is the id of the first item not yet shown, so passing it back unchanged starts the
  // second page at p11, with nothing skipped or repeated.
  auto second = search("", AttachmentKind::publication, first->next);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(ids(*second), (std::vector<std::string>{"p11", "p12"}));
  EXPECT_EQ(second->next, std::nullopt);
  // An id that is not in the list gives an empty page, not an error.
  auto unknown = search("", AttachmentKind::publication, std::string("p99"));
  ASSERT_TRUE(unknown.ok());
  EXPECT_TRUE(unknown->found.empty());
  EXPECT_EQ(unknown->next, std::nullopt);

  // The server's kinds take the page size and the cursor as they are.
  fake().route("GET", "/v1/orgs/o1/ideas", Reply::json(200, listed("ideas", {idea("i3", "x")}, "\"c9\"")));
  auto ideas = search(" hire ", AttachmentKind::idea, std::string("c2"));
  ASSERT_TRUE(ideas.ok());
  // For ideas the cursor is the server's own c9, passed through, and not the id of an item as it
  // is for publications.
  EXPECT_EQ(ideas->next, "c9");
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/ideas?search=hire&from=c2&limit=10"), 1u);
}

TEST_F(ReferencesTest, settings_match_every_word_in_any_order_and_case) {
  struct Case {
    std::string query;
    std::vector<std::string> ids;
  };
  // The double space yields no empty word, and the accented í is not folded to i. "ai" appears in
  // neither the id engine nor limits, so other text of a setting is matched as well. A blank query
  // lists all five in their fixed order.
  const Case cases[] = {
      {"zone  TIME", {"time-zone"}},
      {"tíme", {}},
      {"ai", {"engine", "limits"}},
      {"", {"importance", "instructions", "engine", "limits", "time-zone"}},
  };
  for (const auto& c : cases) {
    auto page = search(c.query, AttachmentKind::setting);
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(ids(*page), c.ids) << c.query;
  }
}

TEST_F(ReferencesTest, a_kind_that_fails_is_left_out_with_its_line_and_fails_a_search_of_that_kind) {
  serve_every_kind();
  // Replaces the ideas route set just above; the other kinds still answer.
  fake().route("GET", "/v1/orgs/o1/ideas", Reply::refusal(400, "no ideas today"));
  ::testing::internal::CaptureStderr();
  auto page = search("i");
  // Ends the capture before the first ASSERT, since one that fails returns at once and would leave
  // standard error captured.
  auto err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(page.ok()) << page.error().message;
  // The full answer has 23 items, and the 2 ideas are missing: 21.
  EXPECT_EQ(page->found.size(), 21u);
  EXPECT_EQ(page->found.front().kind, AttachmentKind::publication);
  auto with_kind = search("i", AttachmentKind::idea);
  ASSERT_FALSE(with_kind.ok());
  const std::string left_out = "\"@\" left out a kind it could not search: " + with_kind.error().message + "\n";
  EXPECT_NE(err.find(left_out), std::string::npos) << err;
  // Looks again from one character past the first match, so a second copy of the line would be
  // found.
  EXPECT_EQ(err.find(left_out, err.find(left_out) + 1), std::string::npos) << "one line for the one kind: " << err;
}

TEST_F(ReferencesTest, signed_out_only_the_settings_answer) {
  ASSERT_TRUE(cloud().forget_session().ok());
  ::testing::internal::CaptureStderr();
  auto page = search("time");
  auto err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(ids(*page), std::vector<std::string>{"time-zone"});
  // Eight kinds are asked and the settings need no session, so the other seven each leave one
  // line.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 7) << err;
  auto ideas = search("time", AttachmentKind::idea);
  ASSERT_FALSE(ideas.ok());
  EXPECT_EQ(ideas.error().message, "You're signed out. Sign in again.");
  // The searches fail before anything is sent: no request reached the server.
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(ReferencesTest, kept_values_are_fetched_again_only_once_stale_or_for_another_org) {
  serve_every_kind();
  // One address for each of the six kept values. The counts are of exact targets, so the
  // organisation's strategy and the user's own are counted apart.
  const std::vector<std::string> kept{"/v1/orgs/o1/publications", "/v1/orgs/o1/channels", "/v1/orgs/o1/members",
                                      "/v1/orgs/o1/strategy",     "/v1/orgs/o1/me/strategy", "/v1/me"};
  auto counts = [&] {
    std::vector<std::size_t> out;
    for (const auto& target : kept) out.push_back(fake().count("GET", target));
    return out;
  };
  ASSERT_TRUE(search("i").ok());
  ASSERT_TRUE(search("in").ok());
  ASSERT_TRUE(search("", AttachmentKind::member).ok());
  // The first search fills all six values and the next two reuse them. The parentheses matter: (6,
  // 1) is six ones, while braces would make a list of 6 and 1.
  EXPECT_EQ(counts(), std::vector<std::size_t>(6, 1));

  // Once stale, each kind that needs a value fetches it again (members once, with the strategy).
  reference_cache_life() = std::chrono::milliseconds(0);
  // These three kinds cover all six values: publications and channels take one each, and strategy
  // takes four, namely both documents, the members and the account.
  for (auto kind : {AttachmentKind::publication, AttachmentKind::channel, AttachmentKind::strategy})
    ASSERT_TRUE(search("", kind).ok());
  EXPECT_EQ(counts(), std::vector<std::size_t>(6, 2));

  // Another organisation's values are never offered, however fresh.
  reference_cache_life() = std::chrono::hours(1);
  ASSERT_TRUE(cloud().choose_org(std::string("o2")).ok());
  // The o1 channels were fetched a moment ago and would still be fresh by age, so linkedin-9 can
  // only come from asking again for o2.
  fake().route("GET", "/v1/orgs/o2/channels", Reply::json(200, R"({"channels":[)" + channel("linkedin-9", "Nine") + "]}"));
  auto page = search("", AttachmentKind::channel);
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(ids(*page), std::vector<std::string>{"linkedin-9"});
}

TEST_F(ReferencesTest, the_latest_publications_are_at_most_three_pages) {
  fake().route("GET", "/v1/orgs/o1/publications", Reply::json(200, listed("publications", {publication("p1", "a")}, "\"c2\"")));
  // This route names its query, and a request for from=c2 gets this answer rather than the first
  // page from the bare path.
  fake().route("GET", "/v1/orgs/o1/publications?from=c2",
               Reply::json(200, listed("publications", {publication("p2", "b")}, "\"c3\"")));
  fake().route("GET", "/v1/orgs/o1/publications?from=c3",
               Reply::json(200, listed("publications", {publication("p3", "c")}, "\"c4\"")));
  auto page = search("", AttachmentKind::publication);
  ASSERT_TRUE(page.ok()) << page.error().message;
  EXPECT_EQ(ids(*page), (std::vector<std::string>{"p1", "p2", "p3"}));
  // The third page still names c4, but reading stops there: three pages, three requests.
  EXPECT_EQ(fake().requests().size(), 3u);

  // A failed page stores nothing: the next search reads from the first page again.
  reference_cache_life() = std::chrono::milliseconds(0);
  fake().route("GET", "/v1/orgs/o1/publications?from=c2", Reply::refusal(400, "later"));
  EXPECT_FALSE(search("", AttachmentKind::publication).ok());
  // The one count is from the first search; the second stopped at the refused c2 page and never
  // asked for c3.
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/publications?from=c3"), 1u);

  // A cursor given again is an answer of an unexpected shape, not a page read twice.
  fake().route("GET", "/v1/orgs/o1/publications?from=c2",
               Reply::json(200, listed("publications", {publication("p2", "b")}, "\"c2\"")));
  // The first page leads to c2, and c2 names itself as next. Following it would read the same page
  // again, so the whole search fails instead.
  auto repeated = search("", AttachmentKind::publication);
  ASSERT_FALSE(repeated.ok());
  EXPECT_EQ(repeated.error().message, "the server answered 200 OK in an unexpected shape");
}

TEST_F(ReferencesTest, strategy_candidates_are_the_orgs_then_the_own_then_other_members) {
  serve_every_kind();
  // A document is written whole, so every section is offered, each followed by its members.
  std::vector<std::pair<std::string, std::string>> got;
  std::optional<std::string> from;
  // Follows `next` from page to page until there is none. The cap of 20 ends the loop even if the
  // cursors never ran out.
  for (int pages = 0; pages < 20; ++pages) {
    auto page = search("", AttachmentKind::strategy, from);
    ASSERT_TRUE(page.ok()) << page.error().message;
    if (pages == 0) {
      ASSERT_EQ(page->found.size(), 10u);
      EXPECT_EQ(page->found.front().detail, "Strategy");
    }
    for (const auto& found : page->found) got.emplace_back(found.id, found.title);
    from = page->next;
    if (!from) break;
  }
  // The position of the first item with this id, or got.size() when there is none.
  auto at = [&](const std::string& id) {
    return std::find_if(got.begin(), got.end(), [&](const auto& item) { return item.first == id; }) - got.begin();
  };
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), (std::pair<std::string, std::string>{"strategy", "The strategy"}));
  // A section's members come right after it, with ids joined by a dot and titles by ›; oneLiner is
  // shown as "One liner".
  EXPECT_EQ(got[at("positioning") + 1], (std::pair<std::string, std::string>{"positioning.oneLiner", "Positioning › One liner"}));
  EXPECT_EQ(got[at("voice") + 2], (std::pair<std::string, std::string>{"voice.tone", "Voice › Tone"}));
  EXPECT_LT(at("designSystem"), at("mine"));
  // The user's own sections carry the prefix mine/, which keeps their ids apart from the
  // organisation's, since both documents can have a section such as voice.
  EXPECT_EQ(got[at("mine") + 1], (std::pair<std::string, std::string>{"mine/role", "My strategy › Role"}));
  EXPECT_LT(at("mine/instructions"), at("member:u2"));
  // Four members less the signed-in u1 leave three, and they close the list. Their titles use the
  // email, although each member also has a name.
  const std::vector<std::pair<std::string, std::string>> members(got.end() - 3, got.end());
  EXPECT_EQ(members, (std::vector<std::pair<std::string, std::string>>{
                         {"member:u2", "ann@x.io's strategy"}, {"member:u3", "bo@x.io's strategy"}, {"member:u4", "cy@x.io's strategy"}}));

  // Any one of the four values failing fails the kind.
  reference_cache_life() = std::chrono::milliseconds(0);
  // The other three values can still be fetched, but the zero life rules out the kept account, so
  // this one refusal decides the result.
  fake().route("GET", "/v1/me", Reply::refusal(400, "no account"));
  EXPECT_FALSE(search("", AttachmentKind::strategy).ok());
}

}  // namespace
}  // namespace quorvel::state
