/*
 * Checks the look-up conversions from the outside: an item is given as JSON text, read into
 * details and written back as JSON, so a case names its detail by the key that is stored. Tables
 * of cases cover the conversions and the cost rule, with the failing input traced for each. Two
 * further tests look at whole results, one for items that are not objects and one for the body
 * that joins details, raw item and cost. A golden file pins that body's schema.
 */
#include "core/company_lookup.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::company_lookup;

// Going through json::write lets one table compare strings, numbers, lists and nulls alike.
json::Value details_of(const std::string& item) { return json::write(read_details(json::Value::parse(item))); }

TEST(CompanyLookup, pins_the_stored_bodys_schema) {
  json::Value all = json::Value::object();
  all["CompanyLookup"] = json::schema_for<CompanyLookup>();
  quorvel::testing::expect_golden("packages/core/golden/company_lookup.schemas.json", all.dump(2) + "\n");
}

TEST(CompanyLookup, reads_each_detail_by_its_conversion) {
  struct Case {
    const char* item;
    const char* key;
    // Parsed before it is compared, so an expected string needs its own quotes: "null" here means
    // a JSON null, not a text.
    const char* expected;  // the detail's JSON
  };
  // Each item holds just the key under test, and the details not named in a case are not looked
  // at. Several pairs sit on either side of a limit: 9223372036854775807 is kept as the largest
  // signed 64-bit value, and one more gives null, as a number or as a text.
  const std::vector<Case> cases{
      // texts: numbers as their JSON text, trimmed, blank as null
      {R"({"id":76543210})", "linkedinId", R"("76543210")"},
      {R"({"name":"  Veskand  "})", "name", R"("Veskand")"},
      {R"({"tagline":" \t "})", "tagline", "null"},
      {R"({"website":true})", "website", "null"},
      {R"({"description":null})", "description", "null"},
      {R"({"logo":{"url":"https://media.example/l.png"}})", "logoUrl", R"("https://media.example/l.png")"},
      {R"({"logo":"https://media.example/l.png"})", "logoUrl", R"("https://media.example/l.png")"},
      {R"({"phone":{"number":"+1 555 0100"}})", "phone", R"("+1 555 0100")"},
      {R"({"companyType":{"title":"Public Company"}})", "companyType", R"("Public Company")"},
      {R"({"companyType":{"name":null,"text":"Partnership"}})", "companyType", R"("Partnership")"},
      {R"({"companyType":"Privately Held"})", "companyType", R"("Privately Held")"},
      // lists: element texts in order, blank ones dropped
      {R"({"industries":["Software","   ",{"name":"AI"},7,{"url":"x"},null]})", "industries",
       R"(["Software","AI","7"])"},
      {R"({"specialities":"Software"})", "specialities", "[]"},
      // ranges
      {R"({"employeeCountRange":{"start":51,"end":200}})", "employeeRange", R"("51-200")"},
      {R"({"employeeCountRange":{"start":10001}})", "employeeRange", R"("10001+")"},
      {R"({"employeeCountRange":{"start":"51","end":"200"}})", "employeeRange", R"("51-200")"},
      {R"({"employeeCountRange":{"end":200}})", "employeeRange", "null"},
      {R"({"employeeCountRange":"11-50"})", "employeeRange", R"("11-50")"},
      // integers: whole numbers within 64 bits, or texts of one with a sign; below 0 as null
      {R"({"foundedOn":{"year":2014}})", "foundedYear", "2014"},
      {R"({"foundedOn":2014})", "foundedYear", "2014"},
      {R"({"foundedOn":{"month":3}})", "foundedYear", "null"},
      {R"({"followerCount":-3})", "followerCount", "null"},
      {R"({"followerCount":0})", "followerCount", "0"},
      {R"({"employeeCount":" 1200 "})", "employeeCount", "1200"},
      {R"({"employeeCount":"+1200"})", "employeeCount", "1200"},
      {R"({"employeeCount":"1,200"})", "employeeCount", "null"},
      {R"({"employeeCount":"+-1"})", "employeeCount", "null"},
      {R"({"employeeCount":12.5})", "employeeCount", "null"},
      {R"({"employeeCount":9223372036854775807})", "employeeCount", "9223372036854775807"},
      {R"({"employeeCount":9223372036854775808})", "employeeCount", "null"},
      {R"({"employeeCount":"9223372036854775808"})", "employeeCount", "null"},
      // headquarters
      {R"({"locations":[{"parsed":{"text":"Lyon, France"}},{"headquarter":true,"parsed":{"text":"Paris, France"}}]})",
       "headquarters", R"("Paris, France")"},
      {R"({"locations":[{"parsed":{"text":"Lyon, France"}},{"headquarter":"true","parsed":{"text":"Paris"}}]})",
       "headquarters", R"("Lyon, France")"},
      {R"({"locations":[{"city":" Lyon ","geographicArea":"  ","country":"FR"}]})", "headquarters",
       R"("Lyon, FR")"},
      {R"({"locations":[{"parsed":{"text":"  "},"city":"Lyon"}]})", "headquarters", "null"},
      {R"({"locations":[{"parsed":{"text":75001}}]})", "headquarters", R"("75001")"},
      {R"({"locations":[{"parsed":{},"country":"FR"}]})", "headquarters", R"("FR")"},
      {R"({"locations":["Paris",{"headquarter":false,"city":"Lyon"}]})", "headquarters", "null"},
      {R"({"locations":[]})", "headquarters", "null"},
      {R"({"locations":{"city":"Lyon"}})", "headquarters", "null"},
  };
  for (const auto& c : cases) {
    // Many cases share a key, so the item itself is what identifies a failing one.
    SCOPED_TRACE(c.item);
    // Indexing with a key the details lack also yields null, so a case that expects null proves
    // something only if its key is spelled as the record writes it.
    EXPECT_EQ(details_of(c.item)[c.key], json::Value::parse(c.expected));
  }
}

TEST(CompanyLookup, an_item_that_is_no_object_gives_every_key_empty) {
  // An array, a string and a null stand for the items without keys; looking up a key in them finds
  // nothing, and each detail falls back to its empty form.
  for (const char* item : {"[1,2]", "\"Veskand\"", "null"}) {
    SCOPED_TRACE(item);
    // Comparing the whole text also fixes the key order, and shows that the two lists come out as
    // [] where the other details are null.
    EXPECT_EQ(details_of(item).dump(),
              R"({"linkedinId":null,"name":null,"tagline":null,"description":null,"website":null,"logoUrl":null,)"
              R"("industries":[],"specialities":[],"employeeCount":null,"employeeRange":null,"followerCount":null,)"
              R"("foundedYear":null,"headquarters":null,"companyType":null,"phone":null})");
  }
}

TEST(CompanyLookup, costs_the_larger_of_the_usage_and_the_items) {
  struct Case {
    std::size_t items;
    std::optional<double> usage;
    std::optional<double> cost;
  };
  const double infinite = std::numeric_limits<double>::infinity();
  // Two items at 0.004 cost 0.008, which beats a usage of 0.001 but loses to 0.011. With no items
  // the cost is 0, and a usage of -1 can't pull it lower. An infinite usage leaves no cost at all.
  for (const auto& c : std::vector<Case>{{2, std::nullopt, 0.008},
                                         {2, 0.001, 0.008},
                                         {2, 0.011, 0.011},
                                         {0, std::nullopt, 0.0},
                                         {0, -1.0, 0.0},
                                         {1, infinite, std::nullopt}}) {
    SCOPED_TRACE(c.items);
    auto cost = cost_of(c.items, c.usage);
    // Stops here when only one side has a cost, so the values below are compared only if both
    // exist.
    ASSERT_EQ(cost.has_value(), c.cost.has_value());
    if (cost) {
      // The price has no exact binary form, so the comparison allows for a tiny rounding
      // difference.
      EXPECT_DOUBLE_EQ(*cost, *c.cost);
    }
  }
}

TEST(CompanyLookup, the_stored_body_keeps_the_item_whole_beside_its_details) {
  // The item has a key that no detail reads and a blank tagline that the details turn into null;
  // both must survive in raw.
  auto item = json::Value::parse(R"({"name":"Veskand","fundingData":{"rounds":2},"tagline":" "})");
  auto body = json::write(lookup_of(item, 2, std::nullopt));
  // The first 11 characters are exactly the opening brace, the quoted key and its colon, which
  // shows that details is written first.
  EXPECT_EQ(body.dump().substr(0, 11), R"({"details":)");
  EXPECT_EQ(body["details"]["name"], "Veskand");
  EXPECT_EQ(body["raw"], item);
  // The count of 2 is passed separately from the single item, so the cost is 2 times 0.004
  // although one item is stored.
  EXPECT_DOUBLE_EQ(body["costUsd"].get<double>(), 0.008);
}

}  // namespace
