#include "core/links.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace quorvel::core::links;

struct Row {
  const char* given;
  std::optional<std::string> canonical;
};

TEST(ProfileAddresses, come_back_in_one_canonical_form) {
  const std::string ada = "https://www.linkedin.com/in/ada-lovelace";
  for (const auto& [given, canonical] : std::initializer_list<Row>{
           {"https://www.linkedin.com/in/ada-lovelace", ada},
           {"linkedin.com/in/ada-lovelace", ada},
           {"www.linkedin.com/in/ada-lovelace/", ada},
           {"HTTPS://www.linkedin.com/in/ada-lovelace", ada},
           {"Http://WWW.LinkedIn.COM/in/ada-lovelace", ada},
           {"http://de.linkedin.com/in/ada-lovelace", ada},
           {"https://uk.linkedin.com/in/ada-lovelace?trk=public_profile", ada},
           {"https://www.linkedin.com/in/ada-lovelace#about", ada},
           {"https://www.linkedin.com/in/ada-lovelace/details/experience/", ada},
           {"  https://www.linkedin.com/in/ada-lovelace \n", ada},
           {"https://user:pw@www.linkedin.com:443/in/ada-lovelace", ada},
           {"https://www.linkedin.com/in/Ada-Lovelace", ada},
           {"https://www.linkedin.com/in/ADA%2DLOVELACE", ada},
           {"https://www.linkedin.com/in/ada%20lovelace", "https://www.linkedin.com/in/ada%20lovelace"},
           {"https://www.linkedin.com/in/ada lovelace", "https://www.linkedin.com/in/ada%20lovelace"},
           // Non-ASCII handles are lower-cased by the full rules and written as escapes.
           {"https://www.linkedin.com/in/J%C3%9CRGEN", "https://www.linkedin.com/in/j%C3%BCrgen"},
           {"https://www.linkedin.com/in/jürgen", "https://www.linkedin.com/in/j%C3%BCrgen"},
           // The host is mapped as a URL parser maps it: full-width letters are plain ones.
           {"https://ｗｗｗ.ｌｉｎｋｅｄｉｎ.ｃｏｍ/in/ada-lovelace", ada},
           {"https://www.linkedin.com/in/someone/../ada-lovelace", ada},
           {"https://www.linkedin.com/company/../in/ada-lovelace", ada},
       })
    EXPECT_EQ(normalise_profile_url(given), canonical) << given;
}

TEST(ProfileAddresses, are_none_off_linkedin_or_off_a_profile) {
  for (const char* given : {
           "https://w.linkedin.com/in/ada",          // a one-letter label
           "https://wwww.linkedin.com/in/ada",       // a four-letter label
           "https://www.de.linkedin.com/in/ada",     // two labels
           "https://w2.linkedin.com/in/ada",         // a digit in the label
           "https://w-w.linkedin.com/in/ada",        // a hyphen in the label
           "https://notlinkedin.com/in/ada",         // ends in the domain without a dot
           "https://linkedin.com.evil.io/in/ada",
           "https://www.linkedin.com/IN/ada",        // the first segment in capitals
           "https://www.linkedin.com/in",            // no second segment
           "https://www.linkedin.com/in/",           // an empty handle names nobody
           "https://www.linkedin.com//in/ada",
           "https://www.linkedin.com/pub/ada",
           "https://www.linkedin.com/company/veskand",
           "https://www.linkedin.com/in/%FF%FE",     // escapes that are not UTF-8
           "https://www.linkedin.com:99999/in/ada",  // a port out of range
           "ftp://www.linkedin.com/in/ada",
           "",
           "   ",
       })
    EXPECT_EQ(normalise_profile_url(given), std::nullopt) << given;
}

TEST(CompanyAddresses, come_back_in_one_canonical_form_or_none) {
  const std::string veskand = "https://www.linkedin.com/company/veskand";
  for (const auto& [given, canonical] : std::initializer_list<Row>{
           {"linkedin.com/company/veskand", veskand},
           {"https://www.linkedin.com/company/Veskand/posts/?feedView=all", veskand},
           {"http://fr.linkedin.com/company/veskand/people", veskand},
           {"https://www.linkedin.com/in/veskand", std::nullopt},
           {"https://www.linkedin.com/Company/veskand", std::nullopt},
           {"https://www.linkedin.com/company", std::nullopt},
       })
    EXPECT_EQ(normalise_company_url(given), canonical) << given;
}

TEST(CommentUrns, give_the_post_and_comment_numbers) {
  using Ids = std::optional<std::pair<std::string, std::string>>;
  struct Case {
    const char* urn;
    Ids ids;
  };
  for (const auto& [urn, ids] : std::initializer_list<Case>{
           {"urn:li:comment:(activity:7254391836542640128,7254400000000000001)",
            Ids{{"7254391836542640128", "7254400000000000001"}}},
           {"urn:li:comment:(urn:li:activity:123,456)", Ids{{"123", "456"}}},
           {"urn:li:comment:(ugcPost:1,2)", Ids{{"1", "2"}}},
           {"urn:li:comment:(activity123,456)", std::nullopt},  // no ":" before the post's number
           {"urn:li:comment:(activity:123,)", std::nullopt},
           {"urn:li:comment:(activity:12a3,456)", std::nullopt},
           {"urn:li:comment:(activity:123,45b)", std::nullopt},
           {"urn:li:comment:()", std::nullopt},
           {"urn:li:comment:(activity:123)", std::nullopt},
           {"urn:li:comment:(activity:123,456", std::nullopt},
           {"urn:li:comment:activity:123,456)", std::nullopt},
       })
    EXPECT_EQ(comment_urn_ids(urn), ids) << urn;
}

}  // namespace
