/*
 * Turns link text into canonical addresses, splits web addresses into their parts and takes the
 * ids out of comment URNs. Profile and company links go through canonical, which tolerates a
 * missing scheme, checks the host and rebuilds a fixed address from the section and the normalised
 * handle. parse_web_url is separate and stricter: it requires http or https, encodes the parts it
 * finds and joins them into href. The two paths share the dot-segment helpers. Failure is an empty
 * optional, and nothing is kept between calls.
 */
#include "core/links.hpp"

#include <idn2.h>
#include <unicode/ucasemap.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/texts.hpp"
#include "text/percent.hpp"
#include "text/utf8.hpp"

namespace quorvel::core::links {

namespace {

constexpr std::string_view domain = "linkedin.com";

// Empty text does not count as digits, so an empty port needs its own test before the call, and an
// empty id is refused.
bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Only s is lowered, so the prefix must be passed in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (ascii_lower(s[i]) != prefix[i]) return false;
  return true;
}

// Gives -1 for a character that is no hexadecimal digit; callers must test for it before they use
// the value as a number.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Lower-cases UTF-8 through ICU, because ASCII lowering would leave a letter such as "É" as it is.
// An ICU error gives an empty optional.
std::optional<std::string> lower_unicode(const std::string& s) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
  if (U_FAILURE(status)) return std::nullopt;
  // A letter can take more bytes once lowered, so the buffer starts at three times the input plus
  // four: 10 bytes get 34.
  std::string out(s.size() * 3 + 4, '\0');
  status = U_ZERO_ERROR;
  auto n = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<std::int32_t>(out.size()), s.data(),
                                static_cast<std::int32_t>(s.size()), &status);
  // On overflow ICU returns the length it needs. The status must be reset before the second call,
  // as ICU functions do nothing when handed a failed status.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(n), '\0');
    status = U_ZERO_ERROR;
    n = ucasemap_utf8ToLower(map.get(), out.data(), n, s.data(), static_cast<std::int32_t>(s.size()), &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The host as a URL parser leaves it: percent-decoded, mapped by IDNA and lower-cased.
std::optional<std::string> host_of(std::string_view raw) {
  std::string decoded = text::percent_decode_bytes(raw);
  bool ascii = true;
  for (unsigned char c : decoded) ascii = ascii && c < 0x80;
  // An ASCII host only needs lowering. Others go through libidn2, which also maps characters such
  // as full-width letters to ASCII, so the domain check sees the mapped name.
  if (ascii) {
    for (char& c : decoded) c = ascii_lower(c);
    return decoded;
  }
  char* out = nullptr;
  if (idn2_to_ascii_8z(decoded.c_str(), &out, IDN2_NONTRANSITIONAL) != IDN2_OK) return std::nullopt;
  // libidn2 allocates the result, so it is owned at once and released with idn2_free.
  std::unique_ptr<char, decltype(&idn2_free)> owned(out, &idn2_free);
  std::string host(out);
  for (char& c : host) c = ascii_lower(c);
  return host;
}

// LinkedIn's domain itself, or under one label of two or three lower-case letters.
bool is_linkedin(std::string_view host) {
  if (host == domain) return true;
  // The host must be longer than a dot plus the domain, so the label taken below has at least two
  // characters, its dot included.
  if (host.size() <= domain.size() + 1 || !host.ends_with(domain)) return false;
  auto label = host.substr(0, host.size() - domain.size());
  // The dot proves the label boundary: "notlinkedin.com" also ends with the domain but is refused
  // here.
  if (label.back() != '.') return false;
  label.remove_suffix(1);
  // "www" and "uk" fit, "mobile" is too long, and "a.b" fails below because a dot is no letter.
  if (label.size() < 2 || label.size() > 3) return false;
  for (char c : label)
    if (c < 'a' || c > 'z') return false;
  return true;
}

// The encoded spellings are listed because segments are compared before they are percent-decoded.
bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
bool is_double_dot(std::string_view s) {
  // The longest spelling, "%2e%2e", has six characters, so longer segments are turned away without
  // a copy.
  if (s.size() < 2 || s.size() > 6) return false;
  std::string lower(s);
  for (char& c : lower) c = ascii_lower(c);
  return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// The path's segments after the leading "/", with "." and ".." resolved as a URL parser does.
std::vector<std::string> path_segments(std::string_view path) {
  std::vector<std::string> out;
  if (path.empty()) return out;
  // Drops the first character without looking at it, so a path that is not empty must start with
  // "/". canonical ensures this by cutting the authority at the first "/", "?" or "#".
  path.remove_prefix(1);
  for (;;) {
    auto slash = path.find('/');
    auto segment = path.substr(0, slash);
    bool last = slash == std::string_view::npos;
    // At the root ".." removes nothing. A dot segment in last place leaves an empty one behind:
    // "/in/ada/.." gives "in" and "", which canonical then refuses for want of a handle.
    if (is_double_dot(segment)) {
      if (!out.empty()) out.pop_back();
      if (last) out.emplace_back();
    } else if (is_single_dot(segment)) {
      if (last) out.emplace_back();
    } else {
      out.emplace_back(segment);
    }
    if (last) return out;
    path.remove_prefix(slash + 1);
  }
}

// The section is compared exactly, so "/IN/ada" is refused. With section "in", the path "/in/Ada/"
// on an accepted host gives a result ending in "/in/ada"; segments after the handle are ignored.
std::optional<std::string> canonical(std::string_view text, std::string_view section) {
  std::string url;
  // Tabs and line breaks are dropped even from the middle, and backslashes become slashes, as URL
  // parsers treat them, so the steps below need to look for "/" only.
  for (char c : trim(text))
    if (c != '\t' && c != '\n' && c != '\r') url.push_back(c == '\\' ? '/' : c);
  std::string_view rest = url;
  if (starts_with_nocase(rest, "https://"))
    rest.remove_prefix(8);
  else if (starts_with_nocase(rest, "http://"))
    rest.remove_prefix(7);
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);

  auto authority_end = rest.find_first_of("/?#");
  auto authority = rest.substr(0, authority_end);
  rest = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
  // The last "@" ends the user part, so the host is what follows it, however much the text before
  // it resembles a host.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // A bracketed IPv6 address cannot be a LinkedIn host.
  if (!authority.empty() && authority.front() == '[') return std::nullopt;
  if (auto colon = authority.find(':'); colon != std::string_view::npos) {
    auto port = authority.substr(colon + 1);
    // The limit of five digits is tested before std::stoul, which would throw on a number too long
    // for it. A colon with nothing after it is accepted.
    if (!port.empty() && (!is_digits(port) || port.size() > 5 || std::stoul(std::string(port)) > 65535))
      return std::nullopt;
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return std::nullopt;
  auto host = host_of(authority);
  if (!host || !is_linkedin(*host)) return std::nullopt;

  auto path = rest.substr(0, rest.find_first_of("?#"));
  auto segments = path_segments(path);
  if (segments.size() < 2 || segments[0] != section) return std::nullopt;
  // An address that stops at "/in/" names nobody, so it is no profile either.
  if (segments[1].empty()) return std::nullopt;
  auto handle = normalise_handle(segments[1]);
  if (!handle) return std::nullopt;
  // The host is rebuilt from constants, so the user part, port, country label, query and fragment
  // do not survive, and different spellings of one link give the same text.
  return "https://www." + std::string(domain) + "/" + std::string(section) + "/" + *handle;
}

// The WHATWG URL rules for the special schemes http and https, on UTF-8 bytes: a byte at or above
// 0x80 belongs to a character above U+007E, which every encode set encodes.
namespace web {

// Plain ASCII ranges, so the answer does not depend on the C locale as std::isalpha does.
bool is_alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex(unsigned char c) { return hex_value(static_cast<char>(c)) >= 0; }

// The part of an address being encoded. Each has its own set of characters, so text encoded for
// the query may still hold characters that the path has to encode.
enum class Set : std::uint8_t { userinfo, path, query, fragment };

bool encodes(Set set, unsigned char c) {
  // "%" is in none of the sets below, so an existing "%20" passes through unchanged instead of
  // becoming "%2520".
  if (c < 0x20 || c > 0x7E) return true;
  auto in = [c](std::string_view chars) { return chars.find(static_cast<char>(c)) != std::string_view::npos; };
  switch (set) {
    case Set::fragment: return in(" \"<>`");
    case Set::query: return in(" \"#<>'");  // the special-query set: the query set and "'"
    case Set::path: return in(" \"#<>?^`{}");
    case Set::userinfo: return in(" \"#<>?^`{}/:;=@[\\]|");
  }
  return false;
}

// Encodes byte by byte, so a character of several bytes gives several escapes: "é" is C3 A9 and
// becomes "%C3%A9".
void encode_into(std::string& out, std::string_view text, Set set) {
  static constexpr char digits[] = "0123456789ABCDEF";
  for (unsigned char c : text) {
    if (encodes(set, c)) {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
}

std::string encoded(std::string_view text, Set set) {
  std::string out;
  encode_into(out, text, set);
  return out;
}

// One part of a dotted IPv4 address: decimal, "0x" hexadecimal or "0" octal. Values past 32 bits
// are kept as one more than the largest, which every caller refuses.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  unsigned radix = 10;
  // "0x7f" gives 127 and "010" gives 8. A lone "0" is too short for either prefix and stays
  // decimal, while "0x" with nothing after it counts as zero.
  if (part.size() >= 2 && (part.starts_with("0x") || part.starts_with("0X"))) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part.front() == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  constexpr std::uint64_t over = 1ull << 32;
  std::uint64_t value = 0;
  for (char c : part) {
    int digit = hex_value(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix || (radix == 10 && !is_digit(static_cast<unsigned char>(c))))
      return std::nullopt;
    // Capping at each step keeps the product at or below 2^36, so a number of any length cannot
    // overflow 64 bits.
    value = std::min(value * radix + static_cast<unsigned>(digit), over);
  }
  return value;
}

// Returns at least one part, even for empty text, so callers may use back() without a test.
// Neighbouring dots give an empty part.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    auto dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

// A host whose last label is a number is read as an IPv4 address or not at all.
bool ends_in_a_number(std::string_view host) {
  auto parts = split_dots(host);
  // One trailing dot is allowed and ignored when looking for the last label.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  auto last = parts.back();
  // A label of digits counts even where ipv4_number refuses it: "09" is not octal, so ipv4_host
  // rejects such a host instead of letting it pass as a name.
  if (!last.empty() && std::ranges::all_of(last, [](char c) { return is_digit(static_cast<unsigned char>(c)); }))
    return true;
  return ipv4_number(last).has_value();
}

std::optional<std::string> ipv4_host(std::string_view host) {
  auto parts = split_dots(host);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto n = ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  if (numbers.back() >= (1ull << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// Takes the text between the brackets. piece is the index of the next piece to fill, and compress
// holds the index just after a "::", if one was met.
std::optional<std::array<std::uint16_t, 8>> ipv6_pieces(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0, at = 0;
  std::optional<std::size_t> compress;
  // Looks ahead without moving and gives -1 past the end, which no byte value can equal.
  auto c = [&](std::size_t i = 0) -> int { return at + i < in.size() ? static_cast<unsigned char>(in[at + i]) : -1; };
  if (c() == ':') {
    if (c(1) != ':') return std::nullopt;
    at += 2;
    // Moving piece on leaves a zero piece in place, so "::" stands for at least one piece.
    compress = ++piece;
  }
  while (c() != -1) {
    if (piece == 8) return std::nullopt;
    // The colon after a piece has already been consumed, so one met here is the second of a "::",
    // which may occur only once.
    if (c() == ':') {
      if (compress) return std::nullopt;
      ++at;
      compress = ++piece;
      continue;
    }
    unsigned value = 0, length = 0;
    // Reads four digits at most; a fifth is then neither a colon nor the end, and the address is
    // refused below.
    while (length < 4 && c() != -1 && is_hex(static_cast<unsigned char>(c()))) {
      value = value * 16 + static_cast<unsigned>(hex_value(static_cast<char>(c())));
      ++at;
      ++length;
    }
    if (c() == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0 || piece > 6) return std::nullopt;
      // The digits just read as hexadecimal are the first decimal part, so they are read again
      // from their start.
      at -= length;
      int seen = 0;
      while (c() != -1) {
        std::optional<unsigned> part;
        if (seen > 0) {
          if (c() != '.' || seen >= 4) return std::nullopt;
          ++at;
        }
        if (c() == -1 || !is_digit(static_cast<unsigned char>(c()))) return std::nullopt;
        while (c() != -1 && is_digit(static_cast<unsigned char>(c()))) {
          unsigned digit = static_cast<unsigned>(c() - '0');
          // A zero followed by another digit is refused by the next branch, so "0" passes and "01"
          // does not.
          if (!part) part = digit;
          else if (*part == 0) return std::nullopt;
          else part = *part * 10 + digit;
          if (*part > 255) return std::nullopt;
          ++at;
        }
        // Two decimal parts share one piece: 192 and 168 give 192 * 256 + 168 = 49320, which is
        // c0a8.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *part);
        ++seen;
        if (seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return std::nullopt;
      break;
    }
    if (c() == ':') {
      ++at;
      // A single colon at the end is refused, while "1::" passes because a second colon follows
      // the first.
      if (c() == -1) return std::nullopt;
    } else if (c() != -1) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  // Moves the pieces written after "::" to the end. For "1::2" the 2 is at index 2, with piece 3
  // and compress 2, so one swap takes it to index 7 and leaves zeros between.
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

// Lower-case hexadecimal pieces, the first longest run of two or more zero pieces written "::".
std::string ipv6_text(const std::array<std::uint16_t, 8>& address) {
  // Starting at length 1 keeps a lone zero piece from being shortened, and the strict comparison
  // below keeps the first of equally long runs. An index of 8 means no run was found.
  std::size_t best = 8, best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best = i;
      best_length = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best) {
      // Past the start, the piece before has already written one colon, so one more completes
      // "::". The index then moves to the end of the run.
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    std::string piece;
    // The test for an empty piece lets a zero be written as "0"; other pieces come out without
    // leading zeros.
    for (unsigned v = address[i]; v > 0 || piece.empty(); v >>= 4) piece.insert(piece.begin(), digits[v & 15]);
    out += piece;
    if (i < 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

bool forbidden_in_domain(unsigned char c) {
  // "%" is on the list, so a host that still holds one after a single decoding is refused.
  return c <= 0x20 || c == 0x7F || std::string_view("#%/:<>?@[\\]^|").find(static_cast<char>(c)) != std::string_view::npos;
}

bool has_ace_label(std::string_view domain) {
  for (auto label : split_dots(domain))
    if (starts_with_nocase(label, "xn--")) return true;
  return false;
}

// Gives an IPv6 address in brackets, a dotted IPv4 address or a lower-case ASCII name; the caller
// has already turned away empty text.
std::optional<std::string> host(std::string_view raw) {
  if (raw.starts_with('[')) {
    if (!raw.ends_with(']')) return std::nullopt;
    auto pieces = ipv6_pieces(raw.substr(1, raw.size() - 2));
    if (!pieces) return std::nullopt;
    return ipv6_text(*pieces);
  }
  std::string domain = text::percent_decode_bytes(raw);
  if (!utf8::is_valid(domain)) return std::nullopt;
  std::string ascii;
  // ASCII names go round libidn2, unless a label starts with "xn--" and so has to be checked as an
  // encoded one.
  if (std::ranges::all_of(domain, [](unsigned char c) { return c < 0x80; }) && !has_ace_label(domain)) {
    ascii = domain;
  } else {
    char* out = nullptr;
    if (idn2_to_ascii_8z(domain.c_str(), &out, IDN2_NONTRANSITIONAL) != IDN2_OK) return std::nullopt;
    std::unique_ptr<char, decltype(&idn2_free)> owned(out, &idn2_free);
    ascii = out;
  }
  for (char& c : ascii) c = ascii_lower(c);
  // A NUL decoded from "%00" ends the text libidn2 reads, so the decoded text is checked as well.
  if (ascii.empty() || std::ranges::any_of(ascii, [](unsigned char c) { return forbidden_in_domain(c); }) ||
      domain.find('\0') != std::string::npos)
    return std::nullopt;
  // Tested after the mapping, so digits that IDNA turns into ASCII, such as full-width ones, are
  // recognised as an IPv4 address too.
  if (ends_in_a_number(ascii)) return ipv4_host(ascii);
  return ascii;
}

}  // namespace web

}  // namespace

// There is no base address to resolve against, so text without its own scheme is refused. The
// parts are taken from left to right, with rest holding what is still unread.
std::optional<WebUrl> parse_web_url(std::string_view input) {
  using namespace web;
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  std::string text;
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') text.push_back(c);
  if (!utf8::is_valid(text)) return std::nullopt;
  // rest and the views cut from it point into text, which must not change from here on.
  std::string_view rest = text;

  WebUrl url;
  auto colon = rest.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(static_cast<unsigned char>(rest[0])))
    return std::nullopt;
  for (char c : rest.substr(0, colon)) {
    auto u = static_cast<unsigned char>(c);
    if (!is_alpha(u) && !is_digit(u) && c != '+' && c != '-' && c != '.') return std::nullopt;
    url.scheme.push_back(ascii_lower(c));
  }
  if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
  rest.remove_prefix(colon + 1);
  // A special scheme takes any run of slashes and backslashes before its authority.
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);

  auto authority_end = rest.find_first_of("/\\?#");
  auto authority = rest.substr(0, authority_end);
  rest = authority_end == std::string_view::npos ? std::string_view{} : rest.substr(authority_end);
  if (auto at = authority.rfind('@'); at != std::string_view::npos) {
    // Every "@" but the last belongs to the user's part, written "%40".
    std::string userinfo;
    // The user's part of "a@b:c@host" becomes "a%40b:c", and the first colon then splits it into
    // the name "a%40b" and the password "c". Later colons stay in the password, encoded.
    for (char c : authority.substr(0, at)) userinfo += c == '@' ? std::string("%40") : std::string(1, c);
    auto split = userinfo.find(':');
    url.username = encoded(std::string_view(userinfo).substr(0, split), Set::userinfo);
    if (split != std::string::npos) url.password = encoded(std::string_view(userinfo).substr(split + 1), Set::userinfo);
    authority.remove_prefix(at + 1);
    // A user part must be followed by a host.
    if (authority.empty()) return std::nullopt;
  }
  std::size_t port_at = std::string_view::npos;
  bool in_brackets = false;
  // Colons inside brackets belong to an IPv6 address, so the port of "[::1]:8080" starts at the
  // colon at index 5.
  for (std::size_t i = 0; i < authority.size() && port_at == std::string_view::npos; ++i) {
    if (authority[i] == '[') in_brackets = true;
    if (authority[i] == ']') in_brackets = false;
    if (authority[i] == ':' && !in_brackets) port_at = i;
  }
  auto host_text = authority.substr(0, port_at);
  if (host_text.empty()) return std::nullopt;
  auto parsed_host = host(host_text);
  if (!parsed_host) return std::nullopt;
  url.host = std::move(*parsed_host);
  if (port_at != std::string_view::npos) {
    auto digits = authority.substr(port_at + 1);
    std::uint32_t port = 0;
    for (char c : digits) {
      if (!is_digit(static_cast<unsigned char>(c))) return std::nullopt;
      // Testing the limit after each digit keeps the number from overflowing, while leading zeros
      // are harmless: "0080" is 80.
      port = port * 10 + static_cast<std::uint32_t>(c - '0');
      if (port > 65535) return std::nullopt;
    }
    std::uint32_t default_port = url.scheme == "https" ? 443 : 80;
    // An empty port or the scheme's default one is left unset, so href comes out the same as
    // without it.
    if (!digits.empty() && port != default_port) url.port = static_cast<std::uint16_t>(port);
  }

  // The path: segments up to "?" or "#", "." and ".." (also written with "%2e") resolved.
  std::vector<std::string> segments;
  // The first slash goes because the path is rebuilt with one before each segment. An address
  // without a path still yields one empty segment, hence "/".
  if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  for (;;) {
    auto end = rest.find_first_of("/\\?#");
    // Encoding leaves "%" alone, so "%2e" is still recognised as a dot below.
    std::string segment = encoded(rest.substr(0, end), Set::path);
    bool more = end != std::string_view::npos && (rest[end] == '/' || rest[end] == '\\');
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      // A dot segment at the end stands for a directory: "/a/.." becomes "/", and "/a/b/." becomes
      // "/a/b/".
      if (!more) segments.emplace_back();
    } else if (is_single_dot(segment)) {
      if (!more) segments.emplace_back();
    } else {
      segments.push_back(std::move(segment));
    }
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    if (!more) break;
    rest.remove_prefix(1);
  }
  for (const auto& segment : segments) url.path += "/" + segment;
  if (rest.starts_with('?')) {
    auto end = rest.find('#');
    // The length is one less than the position of "#" because the "?" is cut off. A lone "?" sets
    // an empty query, which href writes as "?", whereas an unset one adds nothing.
    url.query = encoded(rest.substr(1, end == std::string_view::npos ? end : end - 1), Set::query);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  }
  if (rest.starts_with('#')) url.fragment = encoded(rest.substr(1), Set::fragment);

  // The parts are already encoded, so they are joined as they stand; encoding the whole again
  // would also escape the separators.
  url.href = url.scheme + "://";
  if (!url.username.empty() || !url.password.empty()) {
    url.href += url.username;
    if (!url.password.empty()) url.href += ":" + url.password;
    url.href += "@";
  }
  url.href += url.host;
  if (url.port) url.href += ":" + std::to_string(*url.port);
  url.href += url.path;
  if (url.query) url.href += "?" + *url.query;
  if (url.fragment) url.href += "#" + *url.fragment;
  return url;
}

// For "urn:li:comment:(urn:li:activity:12,34)" gives "12" and "34". The first id is what follows
// the last colon before the comma, so the kind of post does not matter. The ids stay text,
// whatever their length.
std::optional<std::pair<std::string, std::string>> comment_urn_ids(std::string_view urn) {
  constexpr std::string_view open = "urn:li:comment:(";
  if (!urn.starts_with(open) || !urn.ends_with(")") || urn.size() < open.size() + 1) return std::nullopt;
  auto inside = urn.substr(open.size(), urn.size() - open.size() - 1);
  auto comma = inside.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  auto before = inside.substr(0, comma);
  auto colon = before.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto post = before.substr(colon + 1);
  auto comment = inside.substr(comma + 1);
  if (!is_digits(post) || !is_digits(comment)) return std::nullopt;
  return std::pair{std::string(post), std::string(comment)};
}

// Decodes, lowers and encodes again, in that order: "É", "é" and "%C3%89" all become "%C3%A9",
// which lowering the encoded text would not achieve. A slash decoded from "%2F" is encoded again,
// so it cannot add a segment.
std::optional<std::string> normalise_handle(std::string_view segment) {
  auto decoded = text::percent_decode_bytes(segment);
  if (!utf8::is_valid(decoded)) return std::nullopt;
  auto lower = lower_unicode(decoded);
  if (!lower) return std::nullopt;
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : *lower) {
    if (is_unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// The first path segment must be exactly "in", so a company address gives nothing here, just as a
// profile address gives nothing in the next function.
std::optional<std::string> normalise_profile_url(std::string_view text) { return canonical(text, "in"); }

std::optional<std::string> normalise_company_url(std::string_view text) { return canonical(text, "company"); }

}  // namespace quorvel::core::links
