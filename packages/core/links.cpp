#include "core/links.hpp"

#include <idn2.h>
#include <unicode/ucasemap.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/texts.hpp"

namespace quorvel::core::links {

namespace {

constexpr std::string_view domain = "linkedin.com";

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lower_ascii(s[i]) != prefix[i]) return false;
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" and two hexadecimal digits become their byte; any other "%" stays as it is.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

std::optional<std::string> lower_unicode(const std::string& s) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out(s.size() * 3 + 4, '\0');
  status = U_ZERO_ERROR;
  auto n = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<std::int32_t>(out.size()), s.data(),
                                static_cast<std::int32_t>(s.size()), &status);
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
  std::string decoded = percent_decode(raw);
  bool ascii = true;
  for (unsigned char c : decoded) ascii = ascii && c < 0x80;
  if (ascii) {
    for (char& c : decoded) c = lower_ascii(c);
    return decoded;
  }
  char* out = nullptr;
  if (idn2_to_ascii_8z(decoded.c_str(), &out, IDN2_NONTRANSITIONAL) != IDN2_OK) return std::nullopt;
  std::unique_ptr<char, decltype(&idn2_free)> owned(out, &idn2_free);
  std::string host(out);
  for (char& c : host) c = lower_ascii(c);
  return host;
}

// LinkedIn's domain itself, or under one label of two or three lower-case letters.
bool is_linkedin(std::string_view host) {
  if (host == domain) return true;
  if (host.size() <= domain.size() + 1 || !host.ends_with(domain)) return false;
  auto label = host.substr(0, host.size() - domain.size());
  if (label.back() != '.') return false;
  label.remove_suffix(1);
  if (label.size() < 2 || label.size() > 3) return false;
  for (char c : label)
    if (c < 'a' || c > 'z') return false;
  return true;
}

bool is_single_dot(std::string_view s) { return s == "." || s == "%2e" || s == "%2E"; }
bool is_double_dot(std::string_view s) {
  if (s.size() < 2 || s.size() > 6) return false;
  std::string lower(s);
  for (char& c : lower) c = lower_ascii(c);
  return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

// The path's segments after the leading "/", with "." and ".." resolved as a URL parser does.
std::vector<std::string> path_segments(std::string_view path) {
  std::vector<std::string> out;
  if (path.empty()) return out;
  path.remove_prefix(1);
  for (;;) {
    auto slash = path.find('/');
    auto segment = path.substr(0, slash);
    bool last = slash == std::string_view::npos;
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

std::optional<std::string> canonical(std::string_view text, std::string_view section) {
  std::string url;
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
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') return std::nullopt;
  if (auto colon = authority.find(':'); colon != std::string_view::npos) {
    auto port = authority.substr(colon + 1);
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
  return "https://www." + std::string(domain) + "/" + std::string(section) + "/" + *handle;
}

}  // namespace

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

std::optional<std::string> normalise_handle(std::string_view segment) {
  auto decoded = percent_decode(segment);
  if (!is_utf8(decoded)) return std::nullopt;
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

std::optional<std::string> normalise_profile_url(std::string_view text) { return canonical(text, "in"); }

std::optional<std::string> normalise_company_url(std::string_view text) { return canonical(text, "company"); }

}  // namespace quorvel::core::links
