/*
 * Fetches the page, text or PDF at an address, saves it with the server and records the link in
 * the store. fetch_link drives the chain: fetch_page downloads under limits and a check on each
 * connection, saved_page turns the answer into a body by its media type, and the upload, the local
 * copy and the store entry follow in that order, a failure ending the chain. The assistant's
 * requests may only connect to public addresses that are not this computer's. Seams for tests,
 * shared by the process under one mutex, can replace name resolution and this computer's
 * addresses.
 */
#include "knowledge/fetch.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "transport/cloud.hpp"
#include "core/texts.hpp"
#include "knowledge/error.hpp"
#include "knowledge/markdown.hpp"
#include "knowledge/names.hpp"
#include "knowledge/store.hpp"
#include "transport/api_error.hpp"
#include "transport/client.hpp"
#include "transport/http.hpp"
#include "remote/knowledge.hpp"
#include "runtime/blocking.hpp"
#include "text/utf8.hpp"

namespace quorvel::knowledge {

using quorvel::core::fail;

namespace {

// Guards both seam and own_seam: hold it for every read or write of either.
std::mutex seam_lock;
std::optional<testing::FetchSeam> seam;

// Returns a copy, so the caller works from one consistent seam after the lock is released.
std::optional<testing::FetchSeam> current_seam() {
  std::lock_guard held(seam_lock);
  return seam;
}

// When set, these texts stand in for the interfaces' addresses. An empty list differs from no
// value: it means this computer has no addresses of its own.
std::optional<std::vector<std::string>> own_seam;

bool is_public_v4(std::uint32_t a) {
  auto in = [a](std::uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
  return !(in(0x00000000, 8) ||    // 0/8, "this network", the unspecified address among it
           in(0x0A000000, 8) ||    // 10/8
           in(0x64400000, 10) ||   // 100.64/10, shared address space
           in(0x7F000000, 8) ||    // 127/8
           in(0xA9FE0000, 16) ||   // 169.254/16
           in(0xAC100000, 12) ||   // 172.16/12
           in(0xC0000000, 24) ||   // 192.0.0/24, IETF protocol assignments
           in(0xC0000200, 24) ||   // 192.0.2/24, documentation
           in(0xC0A80000, 16) ||   // 192.168/16
           in(0xC6120000, 15) ||   // 198.18/15, benchmarking
           in(0xC6336400, 24) ||   // 198.51.100/24, documentation
           in(0xCB007100, 24) ||   // 203.0.113/24, documentation
           in(0xE0000000, 4) ||    // 224/4, multicast
           in(0xF0000000, 4));     // 240/4, reserved, with the broadcast address 255.255.255.255
}

// Builds a host-order number from four bytes in network order, as is_public_v4 expects: 127, 0, 0,
// 1 gives 0x7F000001. Reading byte by byte needs no alignment.
std::uint32_t v4_at(const std::uint8_t* b) {
  return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

bool is_public_v6(const std::uint8_t* b) {
  static constexpr std::array<std::uint8_t, 12> mapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  static constexpr std::array<std::uint8_t, 12> nat64{0, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0};
  // ::ffff:a.b.c.d and 64:ff9b::a.b.c.d reach the IPv4 address they hold.
  if (std::memcmp(b, mapped.data(), 12) == 0 || std::memcmp(b, nat64.data(), 12) == 0) return is_public_v4(v4_at(b + 12));
  // Only 2000::/3 is global unicast: the rest is loopback, unspecified, unique and link local,
  // multicast, the other special prefixes (100::/64, 64:ff9b:1::/48, 5f00::/16) or reserved.
  if ((b[0] & 0xE0) != 0x20) return false;
  // Comparing the third byte with 2 covers 2001:0000 to 2001:01ff, which is what a 23-bit prefix
  // spans.
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] < 0x02) return false;  // 2001::/23, with Teredo, benchmarking and ORCHID
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0D && b[3] == 0xB8) return false;  // 2001:db8::/32, documentation
  if (b[0] == 0x3F && b[1] == 0xFF && (b[2] & 0xF0) == 0) return false;           // 3fff::/20, documentation
  if (b[0] == 0x20 && b[1] == 0x02) return is_public_v4(v4_at(b + 2));            // 2002::/16, 6to4
  return true;
}

// The address in IPv6 form, IPv4 as ::ffff:a.b.c.d, so that either spelling compares equal.
std::optional<std::array<std::uint8_t, 16>> as_v6(const sockaddr* address) {
  // Only the address bytes are copied, not the port or the IPv6 scope, so neither plays a part in
  // comparisons.
  std::array<std::uint8_t, 16> out{};
  if (address->sa_family == AF_INET) {
    out[10] = out[11] = 0xFF;
    std::memcpy(out.data() + 12, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
    return out;
  }
  if (address->sa_family == AF_INET6) {
    std::memcpy(out.data(), &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, 16);
    return out;
  }
  return std::nullopt;
}

// Tries IPv4 first, then IPv6, and sets the family only once a form has parsed, because as_v6
// chooses by it. Text that is neither gives no value.
std::optional<std::array<std::uint8_t, 16>> parsed_v6(const std::string& text) {
  sockaddr_storage storage{};
  if (::inet_pton(AF_INET, text.c_str(), &reinterpret_cast<sockaddr_in*>(&storage)->sin_addr) == 1) {
    storage.ss_family = AF_INET;
  } else if (::inet_pton(AF_INET6, text.c_str(), &reinterpret_cast<sockaddr_in6*>(&storage)->sin6_addr) == 1) {
    storage.ss_family = AF_INET6;
  } else {
    return std::nullopt;
  }
  return as_v6(reinterpret_cast<const sockaddr*>(&storage));
}

OwnAddresses interface_addresses() {
  OwnAddresses out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    // getifaddrs can list an interface without an address, so the null test must come before as_v6
    // reads the family. The search below keeps an address found twice from being listed twice.
    if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    if (auto address = as_v6(entry->ifa_addr); address && std::ranges::find(out, *address) == out.end())
      out.push_back(*address);
  }
  ::freeifaddrs(list);
  return out;
}

std::string address_text(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  unsigned port = 0;
  if (address->sa_family == AF_INET) {
    auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
    return std::string(text) + ":" + std::to_string(port);
  }
  auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
  ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
  port = ntohs(v6->sin6_port);
  return "[" + std::string(text) + "]:" + std::to_string(port);
}


std::string sign_in_advice(std::string_view address) {
  return std::string(address) + " needs a sign-in, so Quorvel cannot read it: save its text as a file and upload that instead";
}

// What came back from the page: the checks up to its body's size passed.
struct Page {
  std::string content_type;
  std::string body;
};

// The seam's names, and which addresses the request may connect to: public ones that are not this
// computer's only when asked, and under a seam nothing past this computer.
void guard(cloud::http::Request& request, bool public_only) {
  auto test_seam = current_seam();
  if (test_seam) request.resolve = test_seam->resolve;
  // Outside tests, a request that is not held to public addresses gets no connection check at all.
  if (!public_only && !test_seam) return;
  // Everything is captured by value, because the check runs after guard has returned. This
  // computer's addresses are gathered once for each guarded request, and only when they are
  // needed.
  request.may_connect = [public_only, passed = test_seam ? test_seam->passed : std::nullopt,
                         tested = test_seam.has_value(),
                         own = public_only ? own_addresses() : OwnAddresses{}](const sockaddr* a, std::string_view) {
    if (a->sa_family != AF_INET && a->sa_family != AF_INET6) return false;
    // The order matters: an address of this computer is refused even if the seam passes it, while
    // a passed address skips the public test below.
    if (public_only && is_own_address(a, own)) return false;
    if (passed && address_text(a) == *passed) return true;
    if (public_only && !is_public_address(a)) return false;
    // Tests never reach past this computer.
    return !tested || is_loopback_address(a);
  };
}

awaitable<quorvel::core::Result<Page>> fetch_page(const std::string& address, Asker asker) {
  cloud::http::Request request;
  request.method = "GET";
  request.url = address;
  request.headers = {"User-Agent: " + std::string(page_agent), "Accept:"};
  request.limit = fetch_timing().whole;
  request.connect_within_limit = true;
  request.redirects = most_redirects;
  request.max_body = largest_page;
  request.direct = true;
  // The guard has to be set before the request is moved into the engine. Only the assistant's
  // requests are held to public addresses.
  guard(request, asker == Asker::assistant);
  // A client of its own for each page: no connection of one page serves another.
  cloud::http::Engine engine(co_await asio::this_coro::executor);
  auto answer = co_await engine.perform(std::move(request));
  using Failure = cloud::http::Response::Failure;
  // Tested before the general failure below, so the assistant is told which address was refused
  // instead of a plain connection error.
  if (answer.refused_hop && asker == Asker::assistant && answer.failure == Failure::no_answer) co_return fail(not_fetched(*answer.refused_hop));
  if (answer.failure == Failure::no_answer)
    co_return fail("could not open " + address + ": " + cloud::error_text(answer.failure_texts));
  // Looks at the address the answer came from, so a redirect to a sign-in page is told as such
  // even when that page answers 200.
  auto reached = core::links::parse_web_url(answer.effective_url);
  if (reached && looks_like_login_wall(*reached)) co_return fail(sign_in_advice(address));
  // The status is judged before the body's failures, so an error answer whose body is also too
  // large or cut short is told by its status.
  if (answer.status < 200 || answer.status > 299)
    co_return fail(address + " answered " + cloud::status_text(answer.status) +
                   ": if it needs a sign-in, save its text as a file and upload that instead");
  if (answer.failure == Failure::too_large) co_return fail(address + " is larger than 10 MB");
  if (answer.failure == Failure::cut_short)
    co_return fail("could not open " + address + ": " + cloud::error_text(answer.failure_texts));
  // An answer without a content type is taken for HTML.
  co_return Page{answer.content_type.value_or("text/html"), std::move(answer.body)};
}

// Drops the parameters and the blanks around the type and lowers its case: "Text/HTML;
// charset=utf-8" gives "text/html". Without a semicolon the whole text is kept.
std::string media_type(std::string_view content_type) {
  auto type = content_type.substr(0, content_type.find(';'));
  while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
  while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
  return core::ascii_lowered(type);
}

std::size_t visible_chars(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = 0; at < text.size();) {
    auto d = utf8::decode(text, at);
    // Bytes that do not decode count as visible; only valid white space is left out.
    n += !(d.valid && utf8::is_white_space(d.code_point));
    at += d.length;
  }
  return n;
}

std::int64_t now_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before 1970 gives 0 instead of a negative time.
  if (since.count() < 0) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

// The saved body and what the server is told of it.
struct Saved {
  remote::knowledge::NewLink link;
  std::string body;
};

awaitable<quorvel::core::Result<Saved>> saved_page(const std::string& address, Page page) {
  const std::string type = media_type(page.content_type);
  Saved saved;
  saved.link.url = address;
  saved.link.extension = "md";
  if (type == "text/html" || type == "application/xhtml+xml") {
    // Read as UTF-8 whatever character set the page names.
    std::string text = utf8::lossy(page.body);
    page.body.clear();
    // The text is captured by reference, so it must stay in place and unchanged until the await
    // returns.
    auto converted = co_await runtime::run_blocking([&text] {
      return std::pair{page_title(text), html_to_markdown(text)};
    });
    auto& [title, markdown] = converted;
    if (!markdown) co_return fail(std::move(markdown).error());
    // Counted on the converted text alone, before the heading and the source line are added, since
    // those would count as well.
    if (visible_chars(*markdown) < least_page_text)
      co_return fail(address + " has almost no text Quorvel can read: it may need a sign-in, or show its content with "
                               "JavaScript; save its text as a file and upload that instead");
    // The title is copied here and moved on the next line, so the two must keep this order.
    // Without a title the heading falls back to the address, and the link's title stays unset.
    saved.body = "# " + title.value_or(address) + "\n\nSaved from " + address + "\n\n" + *markdown;
    saved.link.title = std::move(title);
  } else if (type == "text/plain" || type == "text/markdown") {
    saved.body = "Saved from " + address + "\n\n" + utf8::lossy(page.body);
  } else if (type == "application/pdf") {
    // A PDF is kept byte for byte, with no source line put before it as for text, and takes its
    // own extension.
    saved.body = std::move(page.body);
    saved.link.extension = "pdf";
  } else {
    co_return fail(address + " is not a web page, text or a PDF (" + type + "), so Quorvel cannot read it");
  }
  saved.link.fetched_at = now_ms();
  co_return saved;
}

}  // namespace

std::string not_fetched(std::string_view hop) {
  return std::string(hop) + " points into this computer or its local network, which Quorvel does not fetch for the assistant";
}

// One object serves the whole process and is handed out for changing. fetch_page reads it while
// setting up a request, so a change reaches later fetches and not one already running.
FetchTiming& fetch_timing() {
  static FetchTiming timing;
  return timing;
}

quorvel::core::Result<core::links::WebUrl> parse_link(std::string_view text) {
  const std::string trimmed(core::trim(text));
  const std::string full = trimmed.find("://") == std::string::npos ? "https://" + trimmed : trimmed;
  auto url = core::links::parse_web_url(full);
  // A host needs a dot, so a bare name such as localhost is refused. The sentence quotes the
  // trimmed text as typed, without the added scheme.
  if (!url || url->host.empty() || url->host.find('.') == std::string::npos)
    return fail(trimmed + " is not a web address");
  return std::move(*url);
}

// Searches the lowered path alone, so "/Account/SignIn" matches, while words in the host or the
// query play no part.
bool looks_like_login_wall(const core::links::WebUrl& address) {
  const std::string path = core::ascii_lowered(address.path);
  return std::ranges::any_of(std::initializer_list<std::string_view>{"authwall", "login", "signin", "sign-in"},
                             [&](std::string_view word) { return path.find(word) != std::string::npos; });
}

bool is_loopback_address(const sockaddr* address) {
  if (address->sa_family == AF_INET)
    return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
  if (address->sa_family == AF_INET6) {
    const auto* b = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr;
    // In IPv6 only ::1 is loopback: fifteen zero bytes and then a 1.
    return std::all_of(b, b + 15, [](std::uint8_t x) { return x == 0; }) && b[15] == 1;
  }
  return false;
}

// The IPv4 address is turned to host order for is_public_v4, while the IPv6 bytes are passed as
// they are. Any other family is not public.
bool is_public_address(const sockaddr* address) {
  if (address->sa_family == AF_INET)
    return is_public_v4(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
  if (address->sa_family == AF_INET6)
    return is_public_v6(reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr.s6_addr);
  return false;
}

OwnAddresses own_addresses() {
  {
    // The lock ends with this block, so it is not held while the system is asked for its
    // interfaces. Texts in the seam that do not parse are skipped.
    std::lock_guard held(seam_lock);
    if (own_seam) {
      OwnAddresses out;
      for (const auto& text : *own_seam)
        if (auto address = parsed_v6(text)) out.push_back(*address);
      return out;
    }
  }
  return interface_addresses();
}

bool is_own_address(const sockaddr* address, const OwnAddresses& own) {
  auto v6 = as_v6(address);
  return v6 && std::ranges::find(own, *v6) != own.end();
}

// Both tests are needed, since an interface of this computer can have a public address.
bool may_fetch(const sockaddr* address, const OwnAddresses& own) {
  return is_public_address(address) && !is_own_address(address, own);
}

void guard_public(cloud::http::Request& request) { guard(request, true); }

Task<core::knowledge::Link> fetch_link(Store& store, const cloud::Scope& scope, std::string address, Asker asker) {
  QV_CO_TRY(auto page, co_await fetch_page(address, asker));
  QV_CO_TRY(auto saved, co_await saved_page(address, std::move(page)));
  // The upload comes first because the local copy is named by the file the server returns.
  QV_CO_TRY(auto link, co_await remote::knowledge::save_link(scope, saved.link, saved.body));
  // The server's name must be accepted before it is used as a file name in the links folder. If it
  // is not, no local copy is written, but the link is still recorded.
  if (server_file_name(link.file, store.refused_names())) {
    auto held = co_await store.exclusive().lock();
    // A failed write returns here, before put_link_first, so the store does not list a link whose
    // copy failed. The store's lock covers the write alone and is released at the end of the
    // block.
    QV_CO_CHECK(write_body(store.folder() / "links", link.file, saved.body));
  }
  store.put_link_first(link);
  co_return link;
}

namespace testing {

// No value removes the seam. A request that has already been guarded keeps the values copied into
// it.
void set_fetch_seam(std::optional<FetchSeam> next) {
  std::lock_guard held(seam_lock);
  seam = std::move(next);
}

void set_own_addresses(std::optional<std::vector<std::string>> addresses) {
  std::lock_guard held(seam_lock);
  own_seam = std::move(addresses);
}

}  // namespace testing

}  // namespace quorvel::knowledge
