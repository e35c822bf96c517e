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

// A handle's escapes are read as the bytes they name: a "%" that starts no escape is a character of
// its own, "+" is no space, and bytes that are no UTF-8 name nobody rather than a replacement.
TEST(Handles, read_escapes_as_their_bytes) {
  for (const auto& [given, canonical] : std::initializer_list<Row>{
           {"%41da", "ada"},
           {"%c3%9crgen", "%C3%BCrgen"},
           {"a+b", "a%2Bb"},
           {"a%00b", "a%00b"},
           {"%", "%25"},
           {"a%2", "a%252"},
           {"a%zz", "a%25zz"},
           {"%%41", "%25a"},
           {"%FF", std::nullopt},
           {"a%C3", std::nullopt},
           {"%ED%A0%80", std::nullopt},  // a surrogate
       })
    EXPECT_EQ(normalise_handle(given), canonical) << given;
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

struct WebRow {
  const char* given;
  std::optional<std::string> href;
};

TEST(WebAddresses, are_serialised_by_the_url_rules) {
  for (const auto& [given, href] : std::initializer_list<WebRow>{
           {"http://example.com", "http://example.com/"},
           {" \t\x01http://exa\tmp\nle.com/a\r\n ", "http://example.com/a"},
           {"HTTPS://Example.COM:443/", "https://example.com/"},
           {"http://example.com:80/", "http://example.com/"},
           {"http://example.com:0080/", "http://example.com/"},
           {"https://example.com:80/", "https://example.com:80/"},
           {"https://example.com:8443/x", "https://example.com:8443/x"},
           {"http://example.com:/", "http://example.com/"},
           {"http:\\\\example.com\\a\\b", "http://example.com/a/b"},
           {"http:example.com/", "http://example.com/"},
           {"http:////example.com", "http://example.com/"},
           {"http://example.com.", "http://example.com./"},
           // The user's part.
           {"http://user:pass@example.com/", "http://user:pass@example.com/"},
           {"http://user:@example.com", "http://user@example.com/"},
           {"http://:pass@example.com", "http://:pass@example.com/"},
           {"http://a@b@example.com/", "http://a%40b@example.com/"},
           {"http://us er:p:w@example.com/", "http://us%20er:p%3Aw@example.com/"},
           // Hosts: percent-decoded, mapped to ASCII, numbers read as IPv4.
           {"http://ex%41mple.com/", "http://example.com/"},
           {"http://Bücher.de/", "http://xn--bcher-kva.de/"},
           {"http://faß.de/", "http://xn--fa-hia.de/"},
           {"http://ＥＸＡＭＰＬＥ.com/", "http://example.com/"},
           {"http://XN--BCHER-KVA.de/", "http://xn--bcher-kva.de/"},
           {"http://192.168.0.1/", "http://192.168.0.1/"},
           {"http://0x7f.1/", "http://127.0.0.1/"},
           {"http://0300.0250.0.1/", "http://192.168.0.1/"},
           {"http://3232235521/", "http://192.168.0.1/"},
           {"http://0x7F000001/", "http://127.0.0.1/"},
           {"http://192.168.257/", "http://192.168.1.1/"},
           {"http://1.2.3.4./", "http://1.2.3.4/"},
           {"http://0x/", "http://0.0.0.0/"},
           {"http://[::1]/", "http://[::1]/"},
           {"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080/"},
           {"http://[2001:DB8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
           {"http://[::ffff:192.168.0.1]/", "http://[::ffff:c0a8:1]/"},
           {"http://[1:0::]/", "http://[1::]/"},
           {"http://[::]/", "http://[::]/"},
           {"http://[1:2:3:4:5:6:7:8]/", "http://[1:2:3:4:5:6:7:8]/"},
           // Paths: dot segments in both spellings, the path encode set.
           {"http://example.com/a/./b/../c", "http://example.com/a/c"},
           {"http://example.com/a/%2e%2E/b", "http://example.com/b"},
           {"http://example.com/a/.%2e", "http://example.com/"},
           {"http://example.com/a/.", "http://example.com/a/"},
           {"http://example.com/../../x", "http://example.com/x"},
           {"http://example.com/a/..?q", "http://example.com/?q"},
           {"http://example.com/a b/ü", "http://example.com/a%20b/%C3%BC"},
           {"http://example.com/{x}^`|\"<>", "http://example.com/%7Bx%7D%5E%60|%22%3C%3E"},
           {"http://example.com/%zz/a%2fb", "http://example.com/%zz/a%2fb"},
           // Queries and fragments keep their own sets.
           {"http://example.com?x", "http://example.com/?x"},
           {"http://example.com#f", "http://example.com/#f"},
           {"http://example.com/?#", "http://example.com/?#"},
           {"http://example.com/?a b'c\"<>`{}\\", "http://example.com/?a%20b%27c%22%3C%3E`{}\\"},
           {"http://example.com/#a b`'<>#", "http://example.com/#a%20b%60'%3C%3E#"},
           {"http://example.com/?é#é", "http://example.com/?%C3%A9#%C3%A9"},
       })
  {
    auto url = parse_web_url(given);
    EXPECT_EQ(url ? std::optional(url->href) : std::nullopt, href) << given;
  }
}

TEST(WebAddresses, refuse_what_the_url_rules_fail_and_other_schemes) {
  for (const char* given : {
           "", "example.com", "//example.com", "1http://example.com", "ftp://example.com/",
           "mailto:ada@example.com", "javascript:alert(1)", "file:///etc/passwd",
           "http://", "http:///", "http://user@/", "http://:80/", "http://exa mple.com/",
           "http://a<b.com/", "http://a^b.com/", "http://ex%ample.com/", "http://ex%00ample.com/",
           "http://ex%20ample.com/", "http://example.com:65536/", "http://example.com:8o/",
           "http://[::1/", "http://[::1]x/", "http://[1::2::3]/", "http://[1:2:3:4:5:6:7:8:9]/",
           "http://[::ffff:1.2.3]/", "http://[::ffff:1.2.3.04]/", "http://[g::1]/",
           "http://1.2.3.4.5/", "http://256.0.0.1/", "http://1.2.3.09/", "http://09/",
           "http://0x100000000/", "http://4294967296/", "http://example.1..2/",
           "http://example.com/\xff",
       })
    EXPECT_FALSE(parse_web_url(given).has_value()) << given;
}

TEST(WebAddresses, give_each_part_in_its_serialised_form) {
  auto url = parse_web_url("HTTPS://u%41:p w@Example.com:8443/a/../b c?q=1 2#f g");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "u%41");
  EXPECT_EQ(url->password, "p%20w");
  EXPECT_EQ(url->host, "example.com");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->path, "/b%20c");
  EXPECT_EQ(url->query, "q=1%202");
  EXPECT_EQ(url->fragment, "f%20g");
  EXPECT_EQ(url->href, "https://u%41:p%20w@example.com:8443/b%20c?q=1%202#f%20g");

  auto bare = parse_web_url("http://example.com");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->port, std::nullopt);
  EXPECT_EQ(bare->path, "/");
  EXPECT_EQ(bare->query, std::nullopt);
  EXPECT_EQ(bare->fragment, std::nullopt);
}
