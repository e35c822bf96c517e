#pragma once
// The member's web pages as knowledge: the reading of a typed address, the fetch of a page with its
// own HTTP client (never the API client's connections), its body made Markdown or kept as a PDF,
// saved on the server and then in the store's "links" folder. Fetches for the assistant may reach
// only public addresses, checked for every connection of every redirect.

#include <array>
#include <chrono>
#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/knowledge.hpp"
#include "core/links.hpp"
#include "core/result.hpp"
#include "knowledge/asker.hpp"
#include "runtime/asio.hpp"

struct sockaddr;

namespace quorvel::cloud {
struct Scope;
namespace http {
struct Request;
}
}  // namespace quorvel::cloud

namespace quorvel::knowledge {

class Store;

inline constexpr std::string_view page_agent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 "
    "Safari/605.1.15 Quorvel";
inline constexpr std::size_t largest_page = 10'485'760;
inline constexpr long most_redirects = 10;
// A web page with less readable text than this is taken for a sign-in or a script-drawn page.
inline constexpr std::size_t least_page_text = 200;

// The fetch's time limit, in one place so that tests can shorten it.
struct FetchTiming {
  std::chrono::milliseconds whole{std::chrono::seconds(30)};  // connecting, the head and the whole body
};
FetchTiming& fetch_timing();

// The typed address, trimmed and given "https://" when it names no scheme, as an http or https
// address whose host holds a "."; else "{} is not a web address".
quorvel::core::Result<core::links::WebUrl> parse_link(std::string_view text);

// Whether the address's path, in any letter case, holds "authwall", "login", "signin" or "sign-in".
bool looks_like_login_wall(const core::links::WebUrl& address);

// Whether the address is globally reachable: the ranges that are not (RFC 6890's rows: loopback,
// link-local, private, shared, unspecified, documentation, benchmarking, protocol assignments,
// reserved and broadcast) are refused with multicast, IPv4 and IPv6 alike, and IPv4 addresses written
// in IPv6 (mapped, NAT64's well-known prefix, 6to4) as the IPv4 address they reach. IPv6 outside
// 2000::/3 is reserved.
bool is_public_address(const sockaddr* address);

// This computer's own addresses, each in IPv6 form (IPv4 ones as ::ffff:a.b.c.d).
using OwnAddresses = std::vector<std::array<std::uint8_t, 16>>;
// As its interfaces hold them now (getifaddrs), loopback interfaces left out as their range is
// refused anyway; those of testing::set_own_addresses instead while set.
OwnAddresses own_addresses();
bool is_own_address(const sockaddr* address, const OwnAddresses& own);
// Whether a fetch for the assistant may connect to the address: a public one, not this computer's.
bool may_fetch(const sockaddr* address, const OwnAddresses& own);
// Whether the address is this computer's own (127/8 or ::1): the only one a test seam lets a fetch reach.
bool is_loopback_address(const sockaddr* address);

// Why a fetch for the assistant stopped at an address of this computer or its network.
std::string not_fetched(std::string_view hop);

// Lets the request connect only to public addresses that are not this computer's own (read now),
// checked for every connection of every redirect, as the assistant's fetches do (under the test
// seam, as the seam says).
void guard_public(cloud::http::Request& request);

// Fetches the page, saves it on the server and then in the store, keeps its link first, and answers
// the server's record. `address` is sent as the link's url exactly as given.
Task<core::knowledge::Link> fetch_link(Store& store, const cloud::Scope& scope, std::string address, Asker asker);

namespace testing {

// For tests only, process-wide: names answered without DNS ("host:port:address", as libcurl's
// resolve list) and the one loopback address and port that a fetch for the assistant may reach.
// While a seam is set, no fetch connects to an address off this computer, whoever asks.
struct FetchSeam {
  std::vector<std::string> resolve;
  std::optional<std::string> passed;  // "127.0.0.1:8123"
};
void set_fetch_seam(std::optional<FetchSeam> seam);

// For tests only, process-wide: the addresses this computer is taken to have ("192.0.2.2", "::1"),
// in place of its interfaces'; none to read the interfaces again. An own address is refused before
// the seam's passed one is let through.
void set_own_addresses(std::optional<std::vector<std::string>> addresses);

}  // namespace testing

}  // namespace quorvel::knowledge
