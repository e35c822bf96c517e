/*
 * Holds the company records to their JSON form: a golden file pins the schemas, and literal texts
 * pin which keys are required, how absent ones are written and which inputs are refused. Most
 * cases go in through json::read, whose result is checked before it is dereferenced, and come out
 * through json::write_text, whose text is compared whole, so key order counts too. One bare answer
 * serves as the base that several tests parse and alter. The last test leaves JSON aside and
 * checks the two numeric limits.
 */
#include "core/companies.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::companies;

// The schemas are gathered under their record names into one object and compared as indented text,
// so a change to one record's schema shows up as a difference in the golden file.
TEST(CompanyRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Company"] = json::schema_for<Company>();
  all["Companies"] = json::schema_for<Companies>();
  all["NewCompany"] = json::schema_for<NewCompany>();
  all["Followed"] = json::schema_for<Followed>();
  all["CompanyFilter"] = json::schema_for<CompanyFilter>();
  all["CompanyPage"] = json::schema_for<CompanyPage>();
  all["CompanyLeads"] = json::schema_for<CompanyLeads>();
  all["Linked"] = json::schema_for<Linked>();
  all["Unlinked"] = json::schema_for<Unlinked>();
  all["CompanyDetails"] = json::schema_for<CompanyDetails>();
  quorvel::testing::expect_golden("packages/core/golden/companies.schemas.json", all.dump(2) + "\n");
}

TEST(CompanyRecords, require_the_nine_keys_the_server_always_sends) {
  auto schema = json::schema_for<Company>();
  // Arrays compare in order, so the required keys must also come in this sequence. With 24
  // properties in all, the other 15 may be missing.
  EXPECT_EQ(schema["required"], json::Value::parse(R"(["id","linkedinUrl","industries","specialities","createdBy",)"
                                                   R"("leadCount","tagIds","createdAt","updatedAt"])"));
  EXPECT_EQ(schema["properties"].size(), 24u);
}

// Carries the required keys and nothing else, because the next test expects null for each of the
// others. The two times differ, so a mix-up between them would show.
constexpr const char* bare_company =
    R"({"id":"c1","linkedinUrl":"https://www.linkedin.com/company/veskand","industries":[],"specialities":[],)"
    R"("createdBy":"u1","leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2})";

TEST(CompanyRecords, write_all_24_keys_in_order_with_absent_ones_as_null) {
  auto company = json::read<Company>(bare_company);
  ASSERT_TRUE(company) << company.error().message;
  EXPECT_EQ(json::write_text(*company),
            R"({"id":"c1","linkedinUrl":"https://www.linkedin.com/company/veskand","linkedinId":null,"name":null,)"
            R"("tagline":null,"description":null,"website":null,"logoUrl":null,"industries":[],"specialities":[],)"
            R"("employeeCount":null,"employeeRange":null,"followerCount":null,"foundedYear":null,)"
            R"("headquarters":null,"companyType":null,"phone":null,"assigneeId":null,"createdBy":"u1",)"
            R"("lookedUpAt":null,"leadCount":0,"tagIds":[],"createdAt":1,"updatedAt":2})");
}

TEST(CompanyRecords, a_company_holds_the_details_a_look_up_reads_under_the_same_keys) {
  json::Value answer = json::Value::parse(bare_company);
  const json::Value details = json::Value::parse(
      R"({"linkedinId":"76543210","name":"Veskand","tagline":"Tools","description":"About","website":"https://x.test",)"
      R"("logoUrl":"https://x.test/l.png","industries":["Software"],"specialities":["Tools","Tests"],)"
      R"("employeeCount":42,"employeeRange":"11-50","followerCount":900,"foundedYear":2019,)"
      R"("headquarters":"Lyon, FR","companyType":"Privately Held","phone":"+33 1"})");
  // Replaces the two empty lists of the bare answer and adds the other 13 details, so both reads
  // below start from the same values.
  for (const auto& [key, value] : details.items()) answer[key] = value;
  auto company = json::read<Company>(answer.dump());
  ASSERT_TRUE(company) << company.error().message;
  auto read = json::read<CompanyDetails>(details.dump());
  ASSERT_TRUE(read) << read.error().message;
  // Binding the company to this type is what lets one comparison cover all the details at once.
  const CompanyDetails& held = *company;
  EXPECT_EQ(held, *read);
  EXPECT_EQ(json::write_text(held), details.dump());
  // The company's own text puts them between its link and its assignee.
  const auto text = json::write_text(*company);
  // Cutting the first and last character removes the braces, which leaves the bare members to be
  // matched inside the company's longer text.
  const auto members = details.dump().substr(1, details.dump().size() - 2);
  EXPECT_EQ(text.substr(0, text.find(R"(,"assigneeId")")),
            R"({"id":"c1","linkedinUrl":"https://www.linkedin.com/company/veskand",)" + members);
}

// Each case changes one key of a valid answer; a null value with erase set leaves the key out.
struct Case {
  const char* key;
  json::Value value;
  bool erase;
  bool reads;
};

TEST(CompanyRecords, read_a_server_answer_by_its_rules) {
  const json::Value company = json::Value::parse(bare_company);
  // Missing and null are different cases: industries must be a list, so null is refused, while
  // employeeCount may be null. 9223372036854775808 is one more than a signed 64-bit integer holds.
  // An unknown key is accepted, so the server can add keys without breaking the reader.
  const std::vector<Case> cases = {
      {"tagIds", nullptr, true, false},
      {"id", nullptr, true, false},
      {"createdBy", nullptr, true, false},
      {"updatedAt", nullptr, true, false},
      {"industries", nullptr, false, false},
      {"employeeCount", 12.5, false, false},
      {"employeeCount", "1200", false, false},
      {"employeeCount", std::uint64_t{9223372036854775808u}, false, false},
      {"employeeCount", nullptr, false, true},
      {"employeeCount", 1200, false, true},
      {"lookedUpAt", nullptr, false, true},
      {"name", 7, false, false},
      {"assigneeId", nullptr, false, true},
      {"somethingNew", json::Value::parse(R"({"a":[1]})"), false, true},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one change from carrying over into the next.
    json::Value changed = company;
    if (c.erase)
      changed.erase(c.key);
    else
      changed[c.key] = c.value;
    // Several cases share a key, so the failure message prints the value as well.
    EXPECT_EQ(bool(json::read<Company>(changed.dump())), c.reads) << c.key << " " << c.value;
  }
  EXPECT_FALSE(json::read<Company>(R"({"id":"a","id":"b"})"));
}

TEST(CompanyRecords, drop_keys_beyond_the_table_when_written_back) {
  json::Value answer = json::Value::parse(bare_company);
  // Reading accepts the extra key but the record has no place for it, so a read followed by a
  // write loses it.
  answer["raw"] = json::Value::parse(R"({"logo":"x"})");
  auto company = json::read<Company>(answer.dump());
  ASSERT_TRUE(company) << company.error().message;
  EXPECT_EQ(json::write_text(*company).find("raw"), std::string::npos);
}

TEST(CompanyRecords, read_a_lead_companies_envelope) {
  auto empty = json::read<Companies>(R"({"companies":[],"extra":1})");
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_TRUE(empty->companies.empty());
  EXPECT_EQ(json::write_any_text(empty->companies), "[]");
  EXPECT_FALSE(json::read<Companies>(R"({})"));
}

TEST(CompanyRecords, refuse_what_the_caller_sends_beyond_their_keys) {
  // Records that a caller fills in are stricter than server answers: here an unknown key is an
  // error. The page alone is enough, and the optional keys left out read as empty.
  auto page = json::read<NewCompany>(R"({"page":"linkedin.com/company/veskand"})");
  ASSERT_TRUE(page) << page.error().message;
  EXPECT_FALSE(page->name || page->logo_url);
  EXPECT_FALSE(json::read<NewCompany>(R"({"page":"p","url":"u"})"));
  EXPECT_FALSE(json::read<NewCompany>(R"({"name":"n"})"));
  EXPECT_TRUE(json::read<CompanyFilter>(R"({"search":null,"assignee":"me"})"));
  EXPECT_FALSE(json::read<CompanyFilter>(R"({"owner":"me"})"));
}

TEST(CompanyRecords, read_pages_whose_last_next_is_missing) {
  auto page = json::read<CompanyPage>(R"({"companies":[],"total":0})");
  ASSERT_TRUE(page) << page.error().message;
  EXPECT_EQ(json::write_text(*page), R"({"companies":[],"total":0,"next":null})");
  auto leads = json::read<CompanyLeads>(R"({"leads":[],"total":3,"more":true})");
  ASSERT_TRUE(leads) << leads.error().message;
  // The unknown "more" is dropped, the missing next becomes null, and a total of 3 beside an empty
  // list is accepted as it stands.
  EXPECT_EQ(json::write_text(*leads), R"({"leads":[],"total":3,"next":null})");
  EXPECT_FALSE(json::read<CompanyLeads>(R"({"leads":[],"next":null})"));
  EXPECT_FALSE(json::read<Followed>(R"({"added":true})"));
}

TEST(CompanyRules, bound_the_leads_of_one_call_and_the_size_of_a_page) {
  // 500 is the last count accepted and 501 the first refused.
  EXPECT_TRUE(check_leads_at_a_time(500));
  auto refused = check_leads_at_a_time(501);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "at most 500 leads at a time: send the rest after");
  // Sizes are held within 1 to 100, so 0 becomes 1 and 101 becomes 100. The largest 32-bit value
  // must give 100; taken as a signed number it would be -1 and end up as 1.
  for (auto [given, kept] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}, {1, 1}, {100, 100},
                                                                                 {101, 100}, {4294967295u, 100}})
    EXPECT_EQ(page_size(given), kept) << given;
}

}  // namespace
