#include "knowledge/fetch.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace quorvel::knowledge;

struct LinkRow {
  const char* typed;
  std::optional<std::string> href;  // none: refused
};

TEST(ParseLink, trims_adds_https_and_wants_a_dotted_host) {
  for (const auto& [typed, href] : std::initializer_list<LinkRow>{
           {"  Example.COM  ", "https://example.com/"},
           {"\u00A0example.com/a b\u2003", "https://example.com/a%20b"},
           {"http://example.com:8080/x?y#z", "http://example.com:8080/x?y#z"},
           {"HTTPS://WWW.Example.com/Path", "https://www.example.com/Path"},
           {"93.184.216.34", "https://93.184.216.34/"},
           {"http://127.0.0.1:8123/page", "http://127.0.0.1:8123/page"},
           {"localhost", std::nullopt},
           {"localhost:8080", std::nullopt},
           {"http://intranet/", std::nullopt},
           {"http://[::1]/", std::nullopt},
           {"http://[::ffff:1.2.3.4]/", std::nullopt},
           {"ftp://example.com/", std::nullopt},
           {"file:///etc/passwd", std::nullopt},
           {"javascript://example.com/%0Aalert(1)", std::nullopt},
           {"exa mple.com", std::nullopt},
           {"", std::nullopt},
       }) {
    auto parsed = parse_link(typed);
    if (href) {
      ASSERT_TRUE(parsed.ok()) << typed << ": " << parsed.error().message;
      EXPECT_EQ(parsed->href, *href) << typed;
    } else {
      ASSERT_FALSE(parsed.ok()) << typed;
    }
  }
  EXPECT_EQ(parse_link("  localhost:8080 \n").error().message, "localhost:8080 is not a web address");
}

TEST(LoginWall, is_read_from_the_path_alone) {
  for (const auto& [address, wall] : std::initializer_list<std::pair<const char*, bool>>{
           {"https://www.linkedin.com/authwall?trk=x", true},
           {"https://example.com/LOGIN", true},
           {"https://example.com/help/login-problems", true},
           {"https://example.com/users/SignIn/", true},
           {"https://example.com/account/sign-in", true},
           {"https://login.example.com/", false},
           {"https://example.com/?next=login", false},
           {"https://example.com/#signin", false},
           {"https://example.com/sign_in", false},
       }) {
    auto url = quorvel::core::links::parse_web_url(address);
    ASSERT_TRUE(url.has_value()) << address;
    EXPECT_EQ(looks_like_login_wall(*url), wall) << address;
  }
}

bool is_public(const char* text) {
  sockaddr_storage storage{};
  if (std::string_view(text).find(':') == std::string_view::npos) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    EXPECT_EQ(::inet_pton(AF_INET, text, &v4->sin_addr), 1) << text;
  } else {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    v6->sin6_family = AF_INET6;
    EXPECT_EQ(::inet_pton(AF_INET6, text, &v6->sin6_addr), 1) << text;
  }
  return is_public_address(reinterpret_cast<const sockaddr*>(&storage));
}

TEST(AssistantFetches, connect_to_public_addresses_only) {
  for (const char* inside : {"127.0.0.1", "127.255.0.9", "10.0.0.5", "172.16.0.1", "172.31.255.255",
                             "192.168.1.1", "169.254.169.254", "100.64.0.1", "0.0.0.0", "0.1.2.3", "::1", "::",
                             "fe80::1", "febf::1", "fc00::1", "fd12:3456::1", "::ffff:127.0.0.1",
                             "::ffff:10.0.0.5", "::ffff:169.254.169.254", "::ffff:0.0.0.0"})
    EXPECT_FALSE(is_public(inside)) << inside;
  for (const char* outside : {"93.184.216.34", "8.8.8.8", "172.15.255.255", "172.32.0.1", "100.128.0.1",
                              "169.253.1.1", "192.169.0.1", "11.0.0.1", "2606:2800:220:1::1", "fec0::1",
                              "fe00::1", "::ffff:8.8.8.8"})
    EXPECT_TRUE(is_public(outside)) << outside;
}

}  // namespace
