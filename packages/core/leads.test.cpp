/*
 * Holds the lead, search and priority types to their JSON form. One full lead text is the base of
 * the round-trip, array-form and range tests, so an edit to it reaches all three. The range tests
 * change one key of a valid record, serialise it again and see whether it still reads. The lead
 * records skip unknown keys, whereas the search query refuses them.
 */
#include "core/leads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "core/priority.hpp"
#include "core/search.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::leads;
namespace search = quorvel::core::search;
namespace priority = quorvel::core::priority;

// The search and priority types share this golden file, so a change to their schemas fails here as
// well.
TEST(LeadRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Lead"] = json::schema_for<Lead>();
  all["Candidate"] = json::schema_for<Candidate>();
  all["Query"] = json::schema_for<search::Query>();
  all["Page"] = json::schema_for<search::Page>();
  all["Counts"] = json::schema_for<search::Counts>();
  all["Tier"] = json::schema_for<priority::Tier>();
  all["Band"] = json::schema_for<priority::Band>();
  quorvel::testing::expect_golden("packages/core/golden/leads.schemas.json", all.dump(2) + "\n");
}

// The keys stand in declaration order without spaces, because the text is compared byte for byte
// with what the writer returns. Only removedAt is null; the other members carry values, so a lost
// member would show.
constexpr const char* full_lead =
    R"({"id":"l1","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/ada","name":"Ada","pictureUrl":"p",)"
    R"("headline":"Engineer","location":"Cairo","createdAt":1700000000000,"removedAt":null,"archivedAt":5,)"
    R"("tagIds":["t1"],"companyTagIds":["c1","c2"],"stage":"warm"})";

TEST(LeadRecords, write_compactly_in_declaration_order_with_nulls_and_empty_lists) {
  EXPECT_EQ(json::write_text(json::read<Lead>(full_lead).value()), full_lead);
  // Members not named keep their defaults, empty optionals and empty vectors, which must come out
  // as null and [] rather than vanish.
  Lead bare{.id = "l2", .owner_id = "u1", .linkedin_url = "https://www.linkedin.com/in/bo", .created_at = 7};
  EXPECT_EQ(json::write_text(bare),
            R"({"id":"l2","ownerId":"u1","linkedinUrl":"https://www.linkedin.com/in/bo","name":null,)"
            R"("pictureUrl":null,"headline":null,"location":null,"createdAt":7,"removedAt":null,)"
            R"("archivedAt":null,"tagIds":[],"companyTagIds":[],"stage":null})");
  search::Page page{.leads = {bare}, .total = 3};
  // Only the tail is compared: total follows the leads, and an unset next is written as null.
  EXPECT_TRUE(json::write_text(page).ends_with(R"("stage":null}],"total":3,"next":null})")) << json::write_text(page);
}

TEST(LeadRecords, read_the_array_form_as_the_object_form) {
  auto from_object = json::read<Lead>(full_lead).value();
  // Values are matched by position: the eighth is createdAt, the null after it removedAt, and the
  // 5 in tenth place archivedAt.
  auto from_array = json::read<Lead>(
      R"(["l1","u1","https://www.linkedin.com/in/ada","Ada","p","Engineer","Cairo",1700000000000,null,5,)"
      R"(["t1"],["c1","c2"],"warm"])");
  ASSERT_TRUE(from_array) << from_array.error().message;
  EXPECT_EQ(*from_array, from_object);
  // The fifth value is the largest an unsigned 32-bit count can hold, so a reader going through a
  // signed 32-bit integer would fail here.
  auto candidate = json::read<Candidate>(R"(["l1",null,3,true,4294967295,0,["t"],null])");
  ASSERT_TRUE(candidate) << candidate.error().message;
  EXPECT_EQ(candidate->high, 4294967295u);
  EXPECT_EQ(candidate->posted_at, 3);
  EXPECT_FALSE(candidate->stage);
}

TEST(LeadRecords, read_what_is_left_out_as_absent) {
  // The unknown key holds an object, so the reader has to skip a nested value and not just a
  // scalar.
  auto lead = json::read<Lead>(R"({"id":"l","ownerId":"u","linkedinUrl":"x","createdAt":1,"extra":{"a":1}})");
  ASSERT_TRUE(lead) << lead.error().message;
  EXPECT_TRUE(lead->tag_ids.empty() && lead->company_tag_ids.empty());
  EXPECT_FALSE(lead->stage || lead->name || lead->removed_at);
  // checkedAt and postedAt are missing while stage is an explicit null; both ways end as an empty
  // optional.
  auto candidate = json::read<Candidate>(
      R"({"leadId":"l","lookedUp":false,"high":0,"medium":2,"tags":[],"stage":null,"more":[1]})");
  ASSERT_TRUE(candidate) << candidate.error().message;
  EXPECT_FALSE(candidate->checked_at || candidate->posted_at || candidate->stage);
}

// Each case changes one member of a valid answer; null as the value means the member is left out.
struct Case {
  const char* key;
  json::Value value;
  bool reads;
};

// Works on its own copy of the record, so the cases do not affect one another. A null value erases
// the key, except for "stage", where the null itself is stored: the "stage" case tests an explicit
// null and the "createdAt" one a missing key.
template <class T>
bool reads_with(json::Value record, const Case& c) {
  // The key is wrapped in std::string so that its characters are compared and not two pointers.
  if (c.value.is_null() && std::string(c.key) != "stage")
    record.erase(c.key);
  else
    record[c.key] = c.value;
  return bool(json::read<T>(record.dump()));
}

TEST(LeadRecords, refuse_an_answer_out_of_their_ranges) {
  const json::Value lead = json::Value::parse(full_lead);
  // 9223372036854775808 is one more than the largest signed 64-bit integer and must fail instead
  // of turning negative, while the smallest one still reads.
  const std::vector<Case> lead_cases = {
      {"id", nullptr, false},
      {"ownerId", nullptr, false},
      {"linkedinUrl", nullptr, false},
      {"createdAt", nullptr, false},
      {"createdAt", 1.5, false},
      {"createdAt", "1", false},
      {"createdAt", std::numeric_limits<std::int64_t>::min(), true},
      {"createdAt", std::uint64_t{9223372036854775808u}, false},
      {"removedAt", -1, true},
      {"stage", nullptr, true},
      {"stage", "Warm", false},
      {"stage", "hot", false},
      {"stage", "new", true},
      {"stage", "abandoned", true},
      {"tagIds", nullptr, true},
      {"tagIds", "t1", false},
      {"name", 3, false},
  };
  for (const auto& c : lead_cases) EXPECT_EQ(reads_with<Lead>(lead, c), c.reads) << c.key << " " << c.value;

  const json::Value candidate = json::Value::parse(
      R"({"leadId":"l","checkedAt":1,"postedAt":2,"lookedUp":true,"high":1,"medium":1,"tags":["t"],"stage":"cold"})");
  // Only an optional member such as checkedAt may be missing; the flag, the counts and the tags
  // must be present.
  const std::vector<Case> candidate_cases = {
      {"leadId", nullptr, false},
      {"lookedUp", nullptr, false},
      {"high", nullptr, false},
      {"medium", nullptr, false},
      {"tags", nullptr, false},
      {"checkedAt", nullptr, true},
      {"high", std::uint64_t{4294967296u}, false},
      {"high", std::uint64_t{4294967295u}, true},
      {"medium", -1, false},
      {"medium", 2.5, false},
      {"postedAt", 1.25, false},
      {"stage", "Cold", false},
  };
  for (const auto& c : candidate_cases)
    EXPECT_EQ(reads_with<Candidate>(candidate, c), c.reads) << c.key << " " << c.value;
}

TEST(LeadRecords, refuse_a_whole_list_for_one_bad_record_or_a_repeated_key) {
  // The second entry lacks lookedUp, and the valid first entry does not save the list.
  EXPECT_FALSE(json::read<Candidates>(
      R"({"leads":[{"leadId":"a","lookedUp":true,"high":0,"medium":0,"tags":[]},{"leadId":"b","high":0,"medium":0,"tags":[]}]})"));
  EXPECT_FALSE(json::read<Leads>(R"({"leads":[{"id":"a","id":"b","ownerId":"u","linkedinUrl":"x","createdAt":1}]})"));
  // The two forms may be mixed by level: an object holds a list whose lead is written as an array.
  auto listed = json::read<Leads>(R"({"leads":[["a","u","x",null,null,null,null,1,null,null,[],[],null]]})");
  ASSERT_TRUE(listed) << listed.error().message;
  EXPECT_EQ(listed->leads.at(0).id, "a");
}

TEST(LeadQuery, reads_strictly) {
  struct QueryCase {
    const char* text;
    bool reads;
  };
  // A null is accepted for profiles and for single values such as limit, but not for tiers or
  // owners, where an unset filter has to be left out. An unknown key such as "page" or a repeated
  // key fails the read.
  const std::vector<QueryCase> cases = {
      {R"({})", true},
      {R"({"profiles":null,"search":null,"regex":null,"order":null,"cursor":null,"limit":null})", true},
      {R"({"profiles":[],"tiers":["fresh","dormant"],"importance":["other"],"stages":["new"],"order":"run"})", true},
      {R"({"limit":4294967295})", true},
      {R"({"limit":4294967296})", false},
      {R"({"limit":-1})", false},
      {R"({"limit":1.5})", false},
      {R"({"tiers":null})", false},
      {R"({"owners":null})", false},
      {R"({"stages":["Warm"]})", false},
      {R"({"importance":["low"]})", false},
      {R"({"order":"newest"})", false},
      {R"({"page":2})", false},
      {R"({"search":"a","search":"b"})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(bool(json::read<search::Query>(c.text)), c.reads) << c.text;
}

TEST(LeadCounts, write_compactly_in_declaration_order) {
  // The figures are consistent: 1 fresh, 2 active, 1 quiet and 1 dormant make 5, and within active
  // and quiet the three parts add up to that group's total.
  search::Counts counts{.all = 5, .fresh = 1, .active = {2, 1, 1, 0}, .quiet = {1, 0, 0, 1}, .dormant = 1};
  EXPECT_EQ(json::write_text(counts),
            R"({"all":5,"fresh":1,"active":{"all":2,"high":1,"medium":1,"other":0},)"
            R"("quiet":{"all":1,"high":0,"medium":0,"other":1},"dormant":1})");
}

}  // namespace
