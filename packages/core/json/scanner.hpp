#pragma once
// The strict reader's quick pass: a JSON text read once over its bytes, its values handed to a
// handler in the calls and the order nlohmann's SAX parser makes them, so that a text it reads is read
// as the library reads it. It says nothing of why a text is refused: at a fault it keeps where the
// library's parser can be set to read the rest and give its own reason (codec.cpp), since the
// library's lexer has run-on quirks (what it "last read", where it counts a column) no copy should
// chase.
//
// A handler may read an item straight into its record and give up on it part way: at a `{` it asks
// the scanner to keep its place (place_wanted), and when it says no it may ask to read that object
// again from its start (rewind), which it then reads the slow way.

#include <array>
#include <charconv>
#include <concepts>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/words.hpp"

namespace quorvel::core::json::detail {

// What the parser takes next.
enum class Expecting : std::uint8_t {
  value,
  key,          // a member's name, after `{` or `,`
  colon,        // after a member's name
  next_item,    // `,` or `]` after an array's item
  next_member,  // `,` or `}` after a member's value
  end,          // the end of the text, after the whole value
};

// The last string or number token before a fault, where the library's lexer began the token text
// its reason quotes, and what the parser took there.
struct Resume {
  static constexpr std::size_t start = std::size_t(-1);  // no such token: read from the text's start
  std::size_t from = start;
  std::size_t line = 0;    // line feeds before `from`
  std::size_t column = 0;  // bytes after the last of them
  Expecting expecting = Expecting::value;
  std::string open;  // the arrays `[` and objects `{` open there, outermost first
};

enum class Scanned : std::uint8_t { read, refused, fault };  // refused: by the handler

template <class Handler>
class Scanner {
 public:
  static constexpr std::size_t tell_every = std::size_t(1) << 20;

  // passed, when given, is told now and then how far the text has been read; neither the scanner nor
  // a reading again from its Resume reads before that offset.
  Scanner(std::string_view text, Handler& handler, const std::function<void(std::size_t)>* passed)
      : p_(reinterpret_cast<const unsigned char*>(text.data())), n_(text.size()), handler_(handler), passed_(passed) {}

  Scanned run() {
    if (n_ > 0 && p_[0] == 0xEF) {
      if (n_ < 3 || p_[1] != 0xBB || p_[2] != 0xBF) return Scanned::fault;
      at_ = 3;
    }
    Expecting expecting = Expecting::value;
    for (;;) {
      skip_space();
      switch (expecting) {
        case Expecting::value:
          if (at_ == n_) return fault(expecting);
          switch (p_[at_]) {
            case '{':
              if constexpr (rewinds) {
                if (handler_.place_wanted()) keep_place();
              }
              ++at_;
              if (!handler_.start_object(std::size_t(-1))) {
                if (rewound(expecting)) continue;
                return Scanned::refused;
              }
              open_.push_back('{');
              skip_space();
              if (at_ < n_ && p_[at_] == '}') {
                ++at_;
                if (!close()) {
                  if (rewound(expecting)) continue;
                  return Scanned::refused;
                }
                expecting = after();
              } else {
                expecting = Expecting::key;
              }
              continue;
            case '[':
              ++at_;
              if (!handler_.start_array(std::size_t(-1))) {
                if (rewound(expecting)) continue;
                return Scanned::refused;
              }
              open_.push_back('[');
              skip_space();
              if (at_ < n_ && p_[at_] == ']') {
                ++at_;
                if (!close()) {
                  if (rewound(expecting)) continue;
                  return Scanned::refused;
                }
                expecting = after();
              }
              continue;
            case '"':
              mark(expecting);
              if (!string()) return Scanned::fault;
              if (!handler_.string(buffer_)) {
                if (rewound(expecting)) continue;
                return Scanned::refused;
              }
              expecting = after();
              continue;
            case 't':
              if (!literal("true")) return fault(expecting);
              if (!handler_.boolean(true)) {
                if (rewound(expecting)) continue;
                return Scanned::refused;
              }
              expecting = after();
              continue;
            case 'f':
              if (!literal("false")) return fault(expecting);
              if (!handler_.boolean(false)) {
                if (rewound(expecting)) continue;
                return Scanned::refused;
              }
              expecting = after();
              continue;
            case 'n':
              if (!literal("null")) return fault(expecting);
              if (!handler_.null()) {
                if (rewound(expecting)) continue;
                return Scanned::refused;
              }
              expecting = after();
              continue;
            default: {
              if (!starts_number(p_[at_])) return fault(expecting);
              mark(expecting);
              const Scanned number = this->number();
              if (number == Scanned::refused && rewound(expecting)) continue;
              if (number != Scanned::read) return number;
              expecting = after();
              continue;
            }
          }
        case Expecting::key:
          if (at_ == n_ || p_[at_] != '"') return fault(expecting);
          mark(expecting);
          if (!string()) return Scanned::fault;
          if (!handler_.key(buffer_)) {
            if (rewound(expecting)) continue;
            return Scanned::refused;
          }
          expecting = Expecting::colon;
          continue;
        case Expecting::colon:
          if (at_ == n_ || p_[at_] != ':') return fault(expecting);
          ++at_;
          expecting = Expecting::value;
          continue;
        case Expecting::next_item:
        case Expecting::next_member: {
          const char closing = expecting == Expecting::next_item ? ']' : '}';
          if (at_ < n_ && p_[at_] == ',') {
            ++at_;
            expecting = expecting == Expecting::next_item ? Expecting::value : Expecting::key;
          } else if (at_ < n_ && p_[at_] == closing) {
            ++at_;
            if (!close()) {
              if (rewound(expecting)) continue;
              return Scanned::refused;
            }
            expecting = after();
          } else {
            return fault(expecting);
          }
          continue;
        }
        case Expecting::end:
          if (at_ == n_) return Scanned::read;
          return fault(expecting);
      }
    }
  }

  // Where to read again, after a fault.
  const Resume& resume() const { return last_; }

 private:
  static constexpr bool starts_number(unsigned char c) { return c == '-' || (c >= '0' && c <= '9'); }
  static constexpr bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

  // The bytes a string holds as they are: printable ASCII but the quote and the backslash.
  static constexpr std::array<bool, 256> plain = [] {
    std::array<bool, 256> out{};
    for (int c = 0x20; c < 0x80; ++c) out[std::size_t(c)] = c != '"' && c != '\\';
    return out;
  }();

  static constexpr bool rewinds = requires(Handler& h) {
    { h.place_wanted() } -> std::same_as<bool>;
    { h.rewind() } -> std::same_as<bool>;
  };

  // Where an object began that the handler may ask to read again.
  struct Place {
    std::size_t at = 0;
    std::size_t line = 0;
    std::size_t line_start = 0;
    std::size_t open = 0;
  };

  void keep_place() {
    place_ = Place{at_, line_, line_start_, open_.size()};
    holding_ = true;
  }

  // After a handler's no: the kept object is read again from its `{` when the handler asks.
  bool rewound(Expecting& expecting) {
    if constexpr (rewinds) {
      if (!holding_ || !handler_.rewind()) return false;
      holding_ = false;
      at_ = place_.at;
      line_ = place_.line;
      line_start_ = place_.line_start;
      open_.resize(place_.open);
      expecting = Expecting::value;
      return true;
    } else {
      return false;
    }
  }

  Expecting after() const {
    if (open_.empty()) return Expecting::end;
    return open_.back() == '[' ? Expecting::next_item : Expecting::next_member;
  }

  bool close() {
    const bool array = open_.back() == '[';
    open_.pop_back();
    const bool taken = array ? handler_.end_array() : handler_.end_object();
    if (taken && holding_ && open_.size() == place_.open) holding_ = false;
    return taken;
  }

  void skip_space() {
    while (at_ < n_) {
      const unsigned char c = p_[at_];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++at_;
      } else if (c == '\n') {
        ++at_;
        ++line_;
        line_start_ = at_;
      } else {
        return;
      }
    }
  }

  // A string or number token starts here: the library's lexer begins its token text again.
  void mark(Expecting expecting) {
    last_.from = at_;
    last_.line = line_;
    last_.column = at_ - line_start_;
    last_.expecting = expecting;
    last_.open = open_;
    // A kept place may be read again: nothing after it is told.
    if (passed_ && !holding_ && at_ - told_ >= tell_every) {
      told_ = at_;
      (*passed_)(at_);
    }
  }

  // The token here cannot be taken; a string or a number still begins the lexer's token text.
  Scanned fault(Expecting expecting) {
    if (at_ < n_ && (p_[at_] == '"' || starts_number(p_[at_]))) mark(expecting);
    return Scanned::fault;
  }

  bool literal(std::string_view word) {
    if (n_ - at_ < word.size() || std::string_view(reinterpret_cast<const char*>(p_ + at_), word.size()) != word)
      return false;
    at_ += word.size();
    return true;
  }

  // Bytes of UTF-8 as the library's lexer takes them: the length of the sequence at at_, or 0.
  std::size_t utf8() const {
    auto in = [&](std::size_t i, unsigned char low, unsigned char high) {
      return at_ + i < n_ && p_[at_ + i] >= low && p_[at_ + i] <= high;
    };
    const unsigned char c = p_[at_];
    if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
    if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
    if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
    return 0;
  }

  // Four hex digits after `\u`, or -1.
  int code_unit() {
    if (n_ - at_ < 4) return -1;
    int out = 0;
    for (int i = 0; i < 4; ++i) {
      const unsigned char c = p_[at_++];
      out <<= 4;
      if (c >= '0' && c <= '9') out |= c - '0';
      else if (c >= 'a' && c <= 'f') out |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') out |= c - 'A' + 10;
      else return -1;
    }
    return out;
  }

  bool escape() {
    if (at_ == n_) return false;
    const unsigned char c = p_[at_++];
    switch (c) {
      case '"': buffer_ += '"'; return true;
      case '\\': buffer_ += '\\'; return true;
      case '/': buffer_ += '/'; return true;
      case 'b': buffer_ += '\b'; return true;
      case 'f': buffer_ += '\f'; return true;
      case 'n': buffer_ += '\n'; return true;
      case 'r': buffer_ += '\r'; return true;
      case 't': buffer_ += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    int code = code_unit();
    if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (n_ - at_ < 2 || p_[at_] != '\\' || p_[at_ + 1] != 'u') return false;
      at_ += 2;
      const int low = code_unit();
      if (low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    const auto put = [this](int byte) { buffer_ += static_cast<char>(byte); };
    if (code < 0x80) {
      put(code);
    } else if (code < 0x800) {
      put(0xC0 | (code >> 6));
      put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      put(0xE0 | (code >> 12));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    } else {
      put(0xF0 | (code >> 18));
      put(0x80 | ((code >> 12) & 0x3F));
      put(0x80 | ((code >> 6) & 0x3F));
      put(0x80 | (code & 0x3F));
    }
    return true;
  }

  // Where the run of plain bytes from at ends: a word at a time while it can, as patches run long.
  std::size_t plain_run(std::size_t at) const {
    while (n_ - at >= 8) {
      if (!plain_word(word_at(p_ + at))) break;
      at += 8;
    }
    while (at < n_ && plain[p_[at]]) ++at;
    return at;
  }

  // The string at at_ into buffer_.
  bool string() {
    ++at_;
    buffer_.clear();
    std::size_t run = at_;
    for (;;) {
      at_ = plain_run(at_);
      if (at_ == n_) return false;
      const unsigned char c = p_[at_];
      if (c == '"') {
        buffer_.append(reinterpret_cast<const char*>(p_ + run), at_ - run);
        ++at_;
        return true;
      }
      if (c == '\\') {
        buffer_.append(reinterpret_cast<const char*>(p_ + run), at_ - run);
        ++at_;
        if (!escape()) return false;
        run = at_;
        continue;
      }
      if (c < 0x20) return false;
      const std::size_t length = utf8();
      if (length == 0) return false;
      at_ += length;
    }
  }

  // The number at at_, handed over as the library hands it: a whole number without a sign as unsigned,
  // with one as signed, and one too large for either, or with a fraction or exponent, as a double.
  Scanned number() {
    const std::size_t begin = at_;
    const bool negative = p_[at_] == '-';
    if (negative) ++at_;
    if (at_ == n_ || !digit(p_[at_])) return Scanned::fault;
    if (p_[at_++] != '0')
      while (at_ < n_ && digit(p_[at_])) ++at_;
    bool whole = true;
    if (at_ < n_ && p_[at_] == '.') {
      ++at_;
      if (at_ == n_ || !digit(p_[at_])) return Scanned::fault;
      while (at_ < n_ && digit(p_[at_])) ++at_;
      whole = false;
    }
    if (at_ < n_ && (p_[at_] == 'e' || p_[at_] == 'E')) {
      ++at_;
      if (at_ < n_ && (p_[at_] == '+' || p_[at_] == '-')) ++at_;
      if (at_ == n_ || !digit(p_[at_])) return Scanned::fault;
      while (at_ < n_ && digit(p_[at_])) ++at_;
      whole = false;
    }
    const char* first = reinterpret_cast<const char*>(p_ + begin);
    const char* last = reinterpret_cast<const char*>(p_ + at_);
    if (whole) {
      std::uint64_t magnitude = 0;
      const auto [end, ec] = std::from_chars(first + (negative ? 1 : 0), last, magnitude);
      if (ec == std::errc() && end == last) {
        if (!negative) return handler_.number_unsigned(magnitude) ? Scanned::read : Scanned::refused;
        if (magnitude <= std::uint64_t(1) << 63) {
          const auto value = magnitude == std::uint64_t(1) << 63 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
          return handler_.number_integer(value) ? Scanned::read : Scanned::refused;
        }
      }
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last) {
      // Out of a double's range: the library's own reading says whether it is taken (rounded to zero)
      // or refused (too large).
      const auto read = nlohmann::ordered_json::parse(first, last, nullptr, false);
      if (read.is_discarded() || !read.is_number()) return Scanned::fault;
      value = read.get<double>();
    }
    if (!std::isfinite(value)) return Scanned::fault;
    static const std::string unused;
    return handler_.number_float(value, unused) ? Scanned::read : Scanned::refused;
  }

  const unsigned char* p_;
  std::size_t n_;
  std::size_t at_ = 0;
  Handler& handler_;
  const std::function<void(std::size_t)>* passed_;
  std::size_t told_ = 0;
  std::string open_;
  std::size_t line_ = 0;
  std::size_t line_start_ = 0;
  Resume last_;
  std::string buffer_;
  Place place_;
  bool holding_ = false;
};

}  // namespace quorvel::core::json::detail
