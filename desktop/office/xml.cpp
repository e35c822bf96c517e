#include "office/xml.hpp"

#include <string>

namespace quorvel::office::xml {

namespace {

using core::fail;
using core::Result;

// Outside text nests to a fixed depth; real documents stay far below it.
constexpr std::size_t max_depth = 1000;
constexpr char32_t last_code_point = 0x10FFFF;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool ends_name(char c) { return is_space(c) || c == '/' || c == '>' || c == '='; }

// The UTF-8 form of a Unicode scalar value.
std::string_view encode(char32_t c, char (&out)[4]) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return {out, 1};
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return {out, 2};
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return {out, 3};
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return {out, 4};
}

// The character a numbered reference names ("#233", "#xE9"), or nothing.
std::optional<char32_t> numbered(std::string_view ref) {
  int base = 10;
  ref.remove_prefix(1);
  if (!ref.empty() && ref.front() == 'x') base = 16, ref.remove_prefix(1);
  if (ref.empty()) return std::nullopt;
  char32_t value = 0;
  for (char c : ref) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    value = value * base + digit;
    if (value > last_code_point) return std::nullopt;
  }
  if (value >= 0xD800 && value <= 0xDFFF) return std::nullopt;
  return value;
}

class Reader {
 public:
  Reader(std::string_view text, Events& events) : s_(text), events_(events) {}

  Result<void> run() {
    if (s_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    while (at_ < s_.size()) {
      auto mark = s_.find_first_of("<&", at_);
      if (mark == std::string_view::npos) mark = s_.size();
      if (mark > at_) {
        events_.text(s_.substr(at_, mark - at_));
        at_ = mark;
        continue;
      }
      if (s_[at_] == '&') {
        QV_CHECK(reference());
        continue;
      }
      auto rest = s_.substr(at_);
      if (rest.starts_with("<!--")) {
        QV_CHECK(skip_past("-->", 4, "a comment is not closed"));
      } else if (rest.starts_with("<![CDATA[")) {
        QV_CHECK(skip_past("]]>", 9, "a CDATA section is not closed"));
      } else if (rest.starts_with("<?")) {
        QV_CHECK(skip_past("?>", 2, "a processing instruction is not closed"));
      } else if (rest.starts_with("<!")) {
        QV_CHECK(skip_declaration());
      } else if (rest.starts_with("</")) {
        QV_CHECK(end_tag());
      } else {
        QV_CHECK(start_tag());
      }
    }
    if (!open_.empty()) return failure(s_.size(), "<" + std::string(open_.back()) + "> is not closed");
    return {};
  }

 private:
  core::Failure<core::Error> failure(std::size_t at, std::string what) const {
    return fail("at byte " + std::to_string(at) + ": " + what);
  }

  Result<void> skip_past(std::string_view end, std::size_t opening, const char* unclosed) {
    auto found = s_.find(end, at_ + opening);
    if (found == std::string_view::npos) return failure(at_, unclosed);
    at_ = found + end.size();
    return {};
  }

  // A document type declaration, its internal subset in brackets and quoted literals included.
  Result<void> skip_declaration() {
    std::size_t start = at_, depth = 0;
    char quote = 0;
    for (std::size_t i = at_ + 2; i < s_.size(); ++i) {
      char c = s_[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        ++depth;
      } else if (c == ']') {
        if (depth) --depth;
      } else if (c == '>' && depth == 0) {
        at_ = i + 1;
        return {};
      }
    }
    return failure(start, "a declaration is not closed");
  }

  Result<void> reference() {
    std::size_t start = at_, i = at_ + 1;
    while (i < s_.size() && s_[i] != ';' && s_[i] != '<' && s_[i] != '&' && !is_space(s_[i])) ++i;
    if (i >= s_.size() || s_[i] != ';') return failure(start, "a reference is not closed with \";\"");
    auto name = s_.substr(start + 1, i - start - 1);
    at_ = i + 1;
    if (name == "lt")
      events_.text("<");
    else if (name == "gt")
      events_.text(">");
    else if (name == "amp")
      events_.text("&");
    else if (name == "quot")
      events_.text("\"");
    else if (name == "apos")
      events_.text("'");
    else if (name.starts_with('#')) {
      if (auto c = numbered(name)) {
        char buffer[4];
        events_.text(encode(*c, buffer));
      }
    }
    return {};
  }

  std::string_view name_at() {
    std::size_t start = at_;
    while (at_ < s_.size() && !ends_name(s_[at_])) ++at_;
    return s_.substr(start, at_ - start);
  }

  void skip_spaces() {
    while (at_ < s_.size() && is_space(s_[at_])) ++at_;
  }

  Result<void> end_tag() {
    std::size_t start = at_;
    at_ += 2;
    auto name = name_at();
    skip_spaces();
    if (at_ >= s_.size() || s_[at_] != '>') return failure(start, "an end tag is not closed");
    ++at_;
    if (open_.empty()) return failure(start, "</" + std::string(name) + "> closes no element");
    if (open_.back() != name)
      return failure(start, "</" + std::string(name) + "> does not close <" + std::string(open_.back()) + ">");
    open_.pop_back();
    events_.end(local_name(name));
    return {};
  }

  Result<void> start_tag() {
    std::size_t start = at_;
    ++at_;
    auto name = name_at();
    if (name.empty()) return failure(start, "a tag has no name");
    tag_.local = local_name(name);
    tag_.attributes.clear();
    for (;;) {
      skip_spaces();
      if (at_ >= s_.size()) return failure(start, "<" + std::string(name) + "> is not closed with \">\"");
      if (s_[at_] == '>') {
        ++at_;
        if (open_.size() >= max_depth)
          return failure(start, "elements nest deeper than " + std::to_string(max_depth));
        open_.push_back(name);
        events_.start(tag_);
        return {};
      }
      if (s_.substr(at_).starts_with("/>")) {
        at_ += 2;
        events_.start(tag_);
        events_.end(tag_.local);
        return {};
      }
      std::size_t attribute_at = at_;
      auto key = name_at();
      skip_spaces();
      if (key.empty() || at_ >= s_.size() || s_[at_] != '=')
        return failure(attribute_at, "an attribute of <" + std::string(name) + "> has no value");
      ++at_;
      skip_spaces();
      if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\''))
        return failure(attribute_at, "an attribute value of <" + std::string(name) + "> is not quoted");
      char quote = s_[at_++];
      auto close = s_.find(quote, at_);
      if (close == std::string_view::npos)
        return failure(attribute_at, "an attribute value of <" + std::string(name) + "> is not closed");
      tag_.attributes.emplace_back(key, s_.substr(at_, close - at_));
      at_ = close + 1;
    }
  }

  std::string_view s_;
  Events& events_;
  std::size_t at_ = 0;
  std::vector<std::string_view> open_;
  Tag tag_;
};

}  // namespace

std::string_view local_name(std::string_view name) {
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::optional<std::string_view> Tag::attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes)
    if (key == name) return value;
  return std::nullopt;
}

Result<void> read(std::string_view text, Events& events) { return Reader(text, events).run(); }

}  // namespace quorvel::office::xml
