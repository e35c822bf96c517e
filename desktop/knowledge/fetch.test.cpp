/*
 * Checks which typed addresses the page fetch accepts and which socket addresses it may connect
 * to, without opening a connection. The tables pair inputs with expected answers, and a failing
 * row names itself in the message. Address texts pass through address_of into a sockaddr, which
 * is_public judges by range alone and fetched by range and a list of own addresses. The source of
 * that list is process-wide state: one test replaces it and must restore it, because the last test
 * reads the real interfaces.
 */
#include "knowledge/fetch.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
      // ASSERT rather than EXPECT, as the next line reads the value and an error result has none.
      ASSERT_TRUE(parsed.ok()) << typed << ": " << parsed.error().message;
      EXPECT_EQ(parsed->href, *href) << typed;
    } else {
      ASSERT_FALSE(parsed.ok()) << typed;
    }
  }
  EXPECT_EQ(parse_link("  localhost:8080 \n").error().message, "localhost:8080 is not a web address");
}

TEST(LoginWall, is_read_from_the_path_alone) {
  // The words match anywhere in the path, so "/help/login-problems" counts as a wall too. The same
  // words in the host, query or fragment do not, and "sign_in" with an underscore is none of them.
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

sockaddr_storage address_of(const char* text) {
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
  return storage;
}

bool is_public(const char* text) {
  auto storage = address_of(text);
  return is_public_address(reinterpret_cast<const sockaddr*>(&storage));
}

// Connects to nothing: it only asks whether a connection would be allowed, given the own addresses
// passed in.
bool fetched(const char* text, const OwnAddresses& own) {
  auto storage = address_of(text);
  return may_fetch(reinterpret_cast<const sockaddr*>(&storage), own);
}

TEST(AssistantFetches, connect_to_public_addresses_only) {
  for (const char* inside : {"127.0.0.1", "127.255.0.9", "10.0.0.5", "172.16.0.1", "172.31.255.255",
                             "192.168.1.1", "169.254.169.254", "100.64.0.1", "0.0.0.0", "0.1.2.3", "::1", "::",
                             "fe80::1", "febf::1", "fc00::1", "fd12:3456::1", "::ffff:127.0.0.1",
                             "::ffff:10.0.0.5", "::ffff:169.254.169.254", "::ffff:0.0.0.0"})
    EXPECT_FALSE(is_public(inside)) << inside;
  for (const char* outside : {"93.184.216.34", "8.8.8.8", "172.15.255.255", "172.32.0.1", "100.128.0.1",
                              "169.253.1.1", "192.169.0.1", "11.0.0.1", "2606:2800:220:1::1", "::ffff:8.8.8.8"})
    EXPECT_TRUE(is_public(outside)) << outside;
}

// RFC 6890's rows that are not globally reachable, multicast, and the IPv4 addresses IPv6 spells.
TEST(AssistantFetches, refuse_documentation_benchmarking_multicast_broadcast_and_reserved_ranges) {
  for (const char* inside : {
           "192.0.0.8", "192.0.0.255",                 // IETF protocol assignments
           "192.0.2.2", "198.51.100.7", "203.0.113.9",  // documentation
           "198.18.0.1", "198.19.255.255",              // benchmarking
           "224.0.0.1", "239.255.255.250",              // multicast
           "240.0.0.1", "255.255.255.254", "255.255.255.255",  // reserved and the broadcast address
           "::ffff:192.0.2.2", "::ffff:224.0.0.1",
           "64:ff9b::10.0.0.5", "64:ff9b::192.0.2.1", "64:ff9b::127.0.0.1",  // through NAT64's well-known prefix
           "64:ff9b:1::1",                                                   // local NAT64
           "2002:7f00:1::1", "2002:c000:0201::1", "2002:0a00:0005::",        // 6to4 of refused IPv4 addresses
           "2001::1", "2001:0:4136:e378:8000:63bf:3fff:fdd2",                 // Teredo
           "2001:2::1", "2001:10::1", "2001:1ff:ffff::1",                     // benchmarking, ORCHID, the rest of 2001::/23
           "2001:db8::1", "2001:db8:ffff::1", "3fff::1", "3fff:fff:ffff::1",  // documentation
           "100::1", "5f00::1", "::2", "::10.0.0.1", "fec0::1", "fe00::1", "4000::1", "e000::1",  // reserved
           "ff02::1", "ff0e::1", "ff05::1:3",                                                      // multicast
       })
    EXPECT_FALSE(is_public(inside)) << inside;
  // The same embedding lets 2002:0808:0808::1 through as 8.8.8.8. 2001:200::1 is the first block
  // past 2001::/23, and 3fff:1000::1 lies just past 3fff::/20.
  for (const char* outside : {"192.0.1.255", "192.0.3.1", "198.17.255.255", "198.20.0.1", "198.51.99.1",
                              "203.0.112.1", "223.255.255.255", "64:ff9b::8.8.8.8", "2002:0808:0808::1",
                              "2001:200::1", "2001:db9::1", "2001:4860:4860::8888", "3fff:1000::1", "2c0f:f248::1"})
    EXPECT_TRUE(is_public(outside)) << outside;
}

// The interfaces' list comes from the seam here: this computer is told it has these addresses.
TEST(AssistantFetches, refuse_this_computers_own_addresses_in_either_spelling) {
  quorvel::knowledge::testing::set_own_addresses(
      std::vector<std::string>{"93.184.216.34", "2606:2800:220:1::1", "192.0.2.2", "bogus"});
  const auto own = own_addresses();
  quorvel::knowledge::testing::set_own_addresses(std::nullopt);
  // Four texts went in and three addresses come out: "bogus" is dropped without failing the rest.
  ASSERT_EQ(own.size(), 3u);
  for (const char* mine : {"93.184.216.34", "::ffff:93.184.216.34", "2606:2800:220:1::1", "192.0.2.2"})
    EXPECT_FALSE(fetched(mine, own)) << mine;
  // Own addresses match exactly, not by network: a neighbour one higher is still allowed.
  for (const char* other : {"93.184.216.35", "8.8.8.8", "2606:2800:220:1::2"}) EXPECT_TRUE(fetched(other, own)) << other;
  // With an empty list the same address passes, so the refusal above came from the list and not
  // from its range.
  EXPECT_TRUE(fetched("93.184.216.34", {}));
}

// The real interfaces: none of their addresses may be fetched for the assistant. Nothing connects.
TEST(AssistantFetches, refuse_every_address_of_this_computers_interfaces) {
  const auto own = own_addresses();
  ifaddrs* list = nullptr;
  ASSERT_EQ(::getifaddrs(&list), 0);
  // Counts the addresses checked, so that an empty list cannot pass the test by skipping the loop.
  int seen = 0;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, and other families, such as link-layer
    // entries, have no IP address to judge.
    if (!entry->ifa_addr || (entry->ifa_addr->sa_family != AF_INET && entry->ifa_addr->sa_family != AF_INET6)) continue;
    ++seen;
    char text[INET6_ADDRSTRLEN] = {};
    // inet_ntop wants the bare address bytes, which lie at a different place in each family's
    // struct.
    const void* raw = entry->ifa_addr->sa_family == AF_INET
                          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr)
                          : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr);
    ::inet_ntop(entry->ifa_addr->sa_family, raw, text, sizeof text);
    // EXPECT keeps the loop going to freeifaddrs; an ASSERT would return and leak the list.
    EXPECT_FALSE(may_fetch(entry->ifa_addr, own)) << entry->ifa_name << " " << text;
    // Whatever its range, a non-loopback interface's address is among this computer's own.
    if (!(entry->ifa_flags & IFF_LOOPBACK)) {
      EXPECT_TRUE(is_own_address(entry->ifa_addr, own)) << text;
    }
  }
  ::freeifaddrs(list);
  EXPECT_GT(seen, 0);
}

}  // namespace
