/*
 * Answers one request of the scheme: the path is parsed into an id, the sources are looked up, the
 * file is fetched, and its status and header values are checked before the answer is put together.
 * The order shows in the result, since a bad path gives 404 even while the sources are missing,
 * which gives 503. Failures return early with a sentence as the body and no headers.
 */
#include "integrations/protocol.hpp"

#include <algorithm>
#include <string_view>

namespace quorvel::protocol {

namespace {

constexpr std::string_view nothing_there = "nothing at that address";
constexpr std::string_view still_opening = "Quorvel is still opening";
constexpr std::string_view unreadable = "the file came back unreadable";

struct Target {
  enum class Kind { asset, picture } kind;
  std::string id;
};

// An empty string is no id. Nothing is percent-decoded, so "a%20b" fails on its '%', and a slash
// or a dot fails as well.
bool is_id(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// "//pictures/u-1?x=1" loses its query and leading slashes and names the picture "u-1". A single
// segment is an asset, even "pictures" itself; "abc/" has a slash after another name and gives
// nothing.
std::optional<Target> target_of(std::string_view path) {
  path = path.substr(0, path.find_first_of("?#"));
  while (path.starts_with('/')) path.remove_prefix(1);
  auto slash = path.find('/');
  if (slash == std::string_view::npos) {
    if (!is_id(path)) return std::nullopt;
    return Target{Target::Kind::asset, std::string(path)};
  }
  if (path.substr(0, slash) != "pictures") return std::nullopt;
  std::string_view member = path.substr(slash + 1);
  if (!is_id(member)) return std::nullopt;
  return Target{Target::Kind::picture, std::string(member)};
}

// A range counts when it is visible ASCII and tabs only; anything else is as if none was sent.
std::optional<std::string> usable_range(const std::optional<std::string>& raw) {
  if (!raw) return std::nullopt;
  // An empty value passes, as all_of holds for no characters, so it goes on as an empty range and
  // not as none.
  bool visible = std::all_of(raw->begin(), raw->end(),
                             [](unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); });
  if (!visible) return std::nullopt;
  return raw;
}

Answer plain(std::uint16_t status, std::string_view body) { return Answer{status, {}, std::string(body)}; }

bool is_header_value(std::string_view v) {
  return std::none_of(v.begin(), v.end(), [](unsigned char c) { return c == '\r' || c == '\n' || c == 0; });
}

}  // namespace

awaitable<Answer> serve(Request request, SourcesLookup lookup) {
  auto target = target_of(request.path);
  if (!target) co_return plain(404, nothing_there);
  // An empty lookup function counts the same as one that returns null.
  auto sources = lookup ? lookup() : nullptr;
  if (!sources) co_return plain(503, still_opening);

  quorvel::core::Result<Fetched> fetched = quorvel::core::fail("");
  if (target->kind == Target::Kind::asset) {
    fetched = co_await sources->asset_bytes(target->id, usable_range(request.range));
  } else {
    // The picture call takes no range, so one sent with the request is dropped here.
    fetched = co_await sources->member_picture(target->id);
  }
  if (!fetched) co_return plain(404, fetched.error().message);

  Fetched& file = fetched.value();
  // An HTTP status has three digits, so 99 and 1000 are both turned away.
  if (file.status < 100 || file.status > 999) co_return plain(502, unreadable);
  // A line break inside a value could end its header and begin another, so the whole answer is
  // refused rather than the one header left out.
  if ((file.content_type && !is_header_value(*file.content_type)) ||
      (file.content_range && !is_header_value(*file.content_range))) {
    co_return plain(502, unreadable);
  }
  Answer answer;
  answer.status = file.status;
  answer.headers = {
      {"access-control-allow-origin", "*"},
      {"accept-ranges", "bytes"},
      {"cache-control", "private, max-age=31536000, immutable"},
  };
  if (file.content_type) answer.headers.emplace_back("content-type", *file.content_type);
  if (file.content_range) answer.headers.emplace_back("content-range", *file.content_range);
  // Moves the bytes out of fetched, which is not read again after this.
  answer.body = std::move(file.bytes);
  co_return answer;
}

}  // namespace quorvel::protocol
