#include "core/tags.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/codec.hpp"
#include "core/tagging.hpp"

namespace {

using quorvel::core::tagging::Subject;

std::string said(quorvel::core::Result<void> r) { return r ? "ok" : r.error().message; }

TEST(TagChecks, test_the_name_then_the_description) {
  const std::string forty(40, 'x');
  const std::string forty_accented = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "é";
    return s;
  }();
  struct Case {
    std::string name;
    std::string description;
    const char* activity;
    const char* lead;
  };
  const char* long_name = "a tag's name is at most 40 characters; say more in its description";
  for (const auto& c : std::initializer_list<Case>{
           {"Hiring", "Posts about hiring", "ok", "ok"},
           {forty, "d", "ok", "ok"},
           {forty_accented, "d", "ok", "ok"},
           {"  " + forty + "\u3000", "d", "ok", "ok"},
           {forty + "x", "d", long_name, long_name},
           {"", "d", "a tag needs a name", "a tag needs a name"},
           {" \t\u00a0", "d", "a tag needs a name", "a tag needs a name"},
           {"", "", "a tag needs a name", "a tag needs a name"},
           {"Hiring", "  \n", "a tag needs a description: what an activity must be about to get it",
            "a tag needs a description: what a lead must be to get it"},
       }) {
    EXPECT_EQ(said(quorvel::core::tags::check_new(c.name, c.description)), c.activity) << c.name;
    EXPECT_EQ(said(quorvel::core::tagging::check_tag(Subject::lead, c.name, c.description)), c.lead) << c.name;
  }
  EXPECT_EQ(said(quorvel::core::tagging::check_tag(Subject::company, "Agencies", "")),
            "a tag needs a description: what a company must be to get it");
}

TEST(TagSubjects, read_their_two_words_exactly) {
  namespace json = quorvel::core::json;
  EXPECT_EQ(json::read_any<Subject>(std::string_view(R"("company")")).value(), Subject::company);
  EXPECT_EQ(json::read_any<Subject>(std::string_view(R"("Lead")")).error().message,
            "unknown variant `Lead`, expected `lead` or `company`");
}

}  // namespace
