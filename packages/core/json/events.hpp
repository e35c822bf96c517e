#pragma once
// The strict reader's pass over a text, its common run read here and the rest by Boost.JSON's
// parser (QuickPass, below): the text's values handed to a handler as nlohmann's SAX parser would
// hand them (a whole number without a sign as unsigned, with one as signed, any other as a double
// read to the nearest), with a string's or a key's bytes only for the call. It says nothing of why a
// text is refused: a streamed reading keeps, now and then, where the library's parser can be set to
// read the rest and give its own reason (codec.cpp).
//
// Include it only from the reader's .cpp files: it brings in the parser.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <boost/json/basic_parser_impl.hpp>
#include <nlohmann/json.hpp>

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

// A string or number token where a reading again may begin, with what the parser took there.
struct Resume {
  static constexpr std::size_t start = std::size_t(-1);  // none: read from the text's start
  std::size_t from = start;
  std::size_t line = 0;    // line feeds before `from`
  std::size_t column = 0;  // bytes after the last of them
  Expecting expecting = Expecting::value;
  std::string open;  // the arrays `[` and objects `{` open there, outermost first
};

enum class Scanned : std::uint8_t { read, refused, fault };  // refused: by the handler

// Where a parser stands inside the arrays and objects open: before a value, just after one, or before
// a member's name. first: just after the innermost's `[` or `{`, where it may end at once.
enum class Standing : std::uint8_t { value, after, key };

// A made-up text that puts a fresh parser there: the arrays and objects open (outermost first), then
// the innermost up to that place. Read muted, the handler hears none of it. Empty before the first
// value, where a fresh parser stands already.
inline std::string made_up_text(std::string_view open, Standing at, bool first) {
  if (open.empty() && at == Standing::value) return {};
  std::string made_up;
  for (std::size_t i = 0; i + 1 < open.size(); ++i) made_up += open[i] == '[' ? "[" : "{\"\":";
  if (open.empty()) {
    made_up += "0";
  } else if (open.back() == '[') {
    made_up += at == Standing::after ? "[0" : first ? "[" : "[0,";
  } else {
    made_up += at == Standing::after ? "{\"\":0" : at == Standing::value ? "{\"\":" : first ? "{" : "{\"\":0,";
  }
  made_up += ' ';  // so that no number of its runs on into the text's
  return made_up;
}

// A handler has null(), boolean(b), number_integer(i), number_unsigned(u), number_float(d),
// string(sv), key(sv), start_object(), end_object(), start_array(), end_array(), each returning
// false to stop, and may_pass(): whether the text read so far may be let go.
template <class Handler>
class Events {
 public:
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);
  static constexpr std::size_t tell_every = std::size_t(1) << 20;

  Events(std::string_view text, Handler& handler, const std::function<void(std::size_t)>* passed)
      : base_(text.data()), size_(text.size()), handler_(handler), passed_(passed) {}

  bool on_document_begin(boost::json::error_code&) { return true; }
  bool on_document_end(boost::json::error_code&) { return true; }
  bool on_object_begin(boost::json::error_code& ec) {
    if (muted_) return true;
    open_.push_back('{');
    return taken(handler_.start_object(), ec);
  }
  bool on_object_end(std::size_t, boost::json::error_code& ec) {
    open_.pop_back();
    return taken(handler_.end_object(), ec);
  }
  bool on_array_begin(boost::json::error_code& ec) {
    if (muted_) return true;
    open_.push_back('[');
    return taken(handler_.start_array(), ec);
  }
  bool on_array_end(std::size_t, boost::json::error_code& ec) {
    open_.pop_back();
    return taken(handler_.end_array(), ec);
  }
  bool on_key_part(boost::json::string_view part, std::size_t, boost::json::error_code&) { return gather(part); }
  bool on_key(boost::json::string_view last, std::size_t, boost::json::error_code& ec) {
    if (muted_) return true;
    const std::string_view key = whole(last, Expecting::key, 1);
    const bool ok = handler_.key(key);
    parted_ = false;
    return taken(ok, ec);
  }
  bool on_string_part(boost::json::string_view part, std::size_t, boost::json::error_code&) { return gather(part); }
  bool on_string(boost::json::string_view last, std::size_t, boost::json::error_code& ec) {
    const std::string_view text = whole(last, Expecting::value, 1);
    const bool ok = handler_.string(text);
    parted_ = false;
    return taken(ok, ec);
  }
  bool on_number_part(boost::json::string_view part, boost::json::error_code&) { return gather(part); }
  bool on_int64(std::int64_t v, boost::json::string_view last, boost::json::error_code& ec) {
    if (muted_) return true;
    const std::string_view text = whole(last, Expecting::value, 0);
    parted_ = false;
    // The library's parser says signed for any whole number that fits; the sign says which it is.
    if (text.front() == '-') return taken(handler_.number_integer(v), ec);
    return taken(handler_.number_unsigned(static_cast<std::uint64_t>(v)), ec);
  }
  bool on_uint64(std::uint64_t v, boost::json::string_view last, boost::json::error_code& ec) {
    whole(last, Expecting::value, 0);
    parted_ = false;
    return taken(handler_.number_unsigned(v), ec);
  }
  // Its double is not always the nearest: the number is read again from its text.
  bool on_double(double, boost::json::string_view last, boost::json::error_code& ec) {
    const std::string_view text = whole(last, Expecting::value, 0);
    parted_ = false;
    return number(text, ec);
  }
  bool on_bool(bool v, boost::json::error_code& ec) { return taken(handler_.boolean(v), ec); }
  bool on_null(boost::json::error_code& ec) { return taken(handler_.null(), ec); }
  bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
  bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }

  bool refused() const { return refused_; }
  bool overflowed() const { return overflowed_; }
  const Resume& resume() const { return resume_; }

  // A number the library's parser gave up on at `at`, its exponent beyond what it holds: read here
  // as any other out of a double's range. Returns where it ends, or 0 when it is not such a number
  // or not taken.
  std::size_t overlong_number(std::size_t at, boost::json::error_code& ec) {
    auto digit = [&](std::size_t i) { return i < size_ && base_[i] >= '0' && base_[i] <= '9'; };
    auto in_number = [&](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; };
    // Nothing before the number's first byte is one of its bytes: it follows a bracket, a comma, a
    // colon or a space.
    std::size_t first = at;
    while (first > 0 && in_number(base_[first - 1])) --first;
    std::size_t end = first;
    if (end < size_ && base_[end] == '-') ++end;
    if (!digit(end)) return 0;
    while (digit(end)) ++end;
    if (end < size_ && base_[end] == '.') {
      if (!digit(++end)) return 0;
      while (digit(end)) ++end;
    }
    if (end >= size_ || (base_[end] != 'e' && base_[end] != 'E')) return 0;
    ++end;
    if (end < size_ && (base_[end] == '+' || base_[end] == '-')) ++end;
    if (!digit(end)) return 0;
    while (digit(end)) ++end;
    if (end < at) return 0;
    return number({base_ + first, end - first}, ec) ? end : 0;
  }

  // A made-up text that puts a fresh parser where this one stands just after a value.
  std::string after_value() const {
    return made_up_text({open_.data(), open_.size()}, Standing::after, false);
  }
  void mute(bool muted) { muted_ = muted; }
  // The arrays `[` and objects `{` open, outermost first.
  const std::vector<char>& open() const { return open_; }

  // At the first byte of a value the quick pass hands whole to the handler, which it then steps over:
  // a place to keep now and then, as at a token, since none of its tokens comes through here.
  void before_value(const char* at) {
    if (passed_ && std::size_t(at - base_) - told_ >= tell_every) [[unlikely]]
      checkpoint(std::size_t(at - base_), Expecting::value);
  }
  // Ready for another value from its start, after one left part way.
  void reset() {
    open_.clear();
    parted_ = false;
    refused_ = false;
    overflowed_ = false;
  }

 private:
  bool taken(bool ok, boost::json::error_code& ec) {
    if (ok) return true;
    refused_ = true;
    ec = boost::json::error::exception;
    return false;
  }

  bool gather(boost::json::string_view part) {
    if (!parted_) part_.clear();
    parted_ = true;
    part_.append(part.data(), part.size());
    return true;
  }

  // A token's text whole; one met in one piece of the text is where a reading again may begin,
  // `quote` bytes before its first.
  std::string_view whole(boost::json::string_view last, Expecting expecting, std::size_t quote) {
    if (parted_) {
      part_.append(last.data(), last.size());
      return part_;
    }
    // Most tokens are well short of the next place to keep: told apart here, with no call.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(last.data()) - reinterpret_cast<std::uintptr_t>(base_);
    if (passed_ && at - told_ >= tell_every + quote) [[unlikely]]
      keep_place(last, expecting, quote);
    return {last.data(), last.size()};
  }

  [[gnu::noinline]] void keep_place(boost::json::string_view last, Expecting expecting, std::size_t quote) {
    if (last.data() >= base_ + quote && last.data() + last.size() <= base_ + size_)
      checkpoint(static_cast<std::size_t>(last.data() - base_) - quote, expecting);
  }

  // Now and then, where a token begins: let the text before it go, and keep the place to read again.
  void checkpoint(std::size_t at, Expecting expecting) {
    if (at - told_ < tell_every || !handler_.may_pass()) return;
    const char* from = base_ + counted_;
    const std::size_t span = at - counted_;
    // Line feeds are few in an answer: memchr finds them far sooner than a count of every byte.
    const char* end = from + span;
    for (const char* feed = from; (feed = static_cast<const char*>(std::memchr(feed, '\n', std::size_t(end - feed)))); ++feed)
      ++lines_;
    if (const void* feed = ::memrchr(from, '\n', span))
      line_start_ = static_cast<std::size_t>(static_cast<const char*>(feed) - base_) + 1;
    counted_ = at;
    resume_.from = at;
    resume_.line = lines_;
    resume_.column = at - line_start_;
    resume_.expecting = expecting;
    resume_.open.assign(open_.begin(), open_.end());
    told_ = at;
    (*passed_)(at);
  }

  // A number as the library reads it: a whole one as unsigned or signed while it fits, any other a
  // double, refused out of a double's range.
  bool number(std::string_view text, boost::json::error_code& ec) {
    const char* first = text.data();
    const char* last = first + text.size();
    const bool negative = text.front() == '-';
    if (text.find_first_of(".eE") == std::string_view::npos) {
      std::uint64_t magnitude = 0;
      const auto [end, error] = std::from_chars(first + (negative ? 1 : 0), last, magnitude);
      if (error == std::errc() && end == last) {
        if (!negative) return taken(handler_.number_unsigned(magnitude), ec);
        if (magnitude <= std::uint64_t(1) << 63) {
          const auto value =
              magnitude == std::uint64_t(1) << 63 ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
          return taken(handler_.number_integer(value), ec);
        }
      }
    }
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) {
      // Out of a double's range: the library's own reading says whether it is taken (rounded to zero)
      // or refused (too large).
      const auto read = nlohmann::ordered_json::parse(first, last, nullptr, false);
      if (read.is_discarded() || !read.is_number()) return fault(ec);
      value = read.get<double>();
    }
    if (!std::isfinite(value)) return fault(ec);
    return taken(handler_.number_float(value), ec);
  }

  bool fault(boost::json::error_code& ec) {
    overflowed_ = true;
    ec = boost::json::error::exponent_overflow;
    return false;
  }

  const char* base_;
  std::size_t size_;
  Handler& handler_;
  const std::function<void(std::size_t)>* passed_;
  bool refused_ = false;
  bool overflowed_ = false;  // a number out of a double's range, refused here
  bool muted_ = false;
  std::vector<char> open_;  // a string's own growth is not inlined, and it grows at every container
  std::string part_;  // a token given in pieces
  bool parted_ = false;
  std::size_t told_ = 0;
  std::size_t counted_ = 0;  // lines are counted up to here
  std::size_t lines_ = 0;
  std::size_t line_start_ = 0;
  Resume resume_;
};

// The common run of a text, read here ahead of the library's parser and handed to the same events:
// strings of plain or simply escaped bytes, whole numbers without a sign, the three words, and a
// record's member names where the handler says which comes next. At anything else it stops at the
// last place between tokens and says what made-up text puts a fresh parser there; it never takes a
// text the library's parser would refuse.
template <class Handler>
class QuickPass {
 public:
  enum class Ended : std::uint8_t { read, refused, handed };

  QuickPass(Events<Handler>& events, Handler& handler, std::string_view text, std::size_t at, std::size_t deepest)
      : events_(events), handler_(handler), begin_(text.data()), end_(text.data() + text.size()), at_(at),
        deepest_(deepest) {}

  Ended run() { return walk(begin_ + at_); }

  // Reads the one value at p, an object or an array, and stops just after it; where, or none when it
  // stopped short of its end (refused, or unsure). Nothing is handed on to the library's parser.
  const char* one_value(const char* p) {
    one_ = true;
    const Ended ended = walk(p);
    one_ = false;
    return ended == Ended::read ? begin_ + at_ : nullptr;
  }

 private:
  Ended walk(const char* p) {
    Standing next = Standing::value;
    bool first = true;  // just after a `[` or `{`, where the list or object may end at once
    boost::json::error_code ec;
    for (;;) {
      switch (next) {
        case Standing::value: {
          p = blank(p);
          if (p == end_) return hand(p, next, first);
          const char c = *p;
          if (c == '"') {
            const char* after = string_token(p);
            if (!after) return hand(p, next, first);
            if (!events_.on_string(view_, view_.size(), ec)) return Ended::refused;
            p = after;
            next = Standing::after;
          } else if (c == '{' || c == '[') {
            // The library's parser refuses one level past the handler's; that is left to it.
            if (events_.open().size() > deepest_) return hand(p, next, first);
            // An object the handler reads whole at once is stepped over; else its tokens come one by one.
            if constexpr (requires { handler_.reads_whole_object(); handler_.read_object(p); }) {
              if (c == '{' && handler_.reads_whole_object()) {
                events_.before_value(p);
                if (const char* after = handler_.read_object(p)) {
                  p = after;
                  next = Standing::after;
                  break;
                }
              }
            }
            const bool object = c == '{';
            if (!(object ? events_.on_object_begin(ec) : events_.on_array_begin(ec))) return Ended::refused;
            p = blank(p + 1);
            if (p != end_ && *p == (object ? '}' : ']')) {
              ++p;
              if (!close(object, ec)) return Ended::refused;
              next = Standing::after;
            } else {
              next = object ? Standing::key : Standing::value;
              first = true;
            }
          } else if (c >= '0' && c <= '9') {
            // Up to 18 digits fit a signed word, as the library reads them; longer ones, fractions,
            // exponents and signs are its own.
            std::uint64_t v = 0;
            const char* q = p;
            if (c == '0') {
              ++q;
            } else {
              while (q != end_ && *q >= '0' && *q <= '9' && q - p < 18) v = v * 10 + std::uint64_t(*q++ - '0');
            }
            if (q != end_ && ((*q >= '0' && *q <= '9') || *q == '.' || *q == 'e' || *q == 'E'))
              return hand(p, next, first);
            if (!events_.on_int64(std::int64_t(v), {p, std::size_t(q - p)}, ec)) return Ended::refused;
            p = q;
            next = Standing::after;
          } else if (word(p, "true")) {
            if (!events_.on_bool(true, ec)) return Ended::refused;
            p += 4;
            next = Standing::after;
          } else if (word(p, "false")) {
            if (!events_.on_bool(false, ec)) return Ended::refused;
            p += 5;
            next = Standing::after;
          } else if (word(p, "null")) {
            if (!events_.on_null(ec)) return Ended::refused;
            p += 4;
            next = Standing::after;
          } else {
            return hand(p, next, first);
          }
          break;
        }
        case Standing::after: {
          p = blank(p);
          const std::vector<char>& open = events_.open();
          if (open.empty()) {
            if (one_) {
              at_ = std::size_t(p - begin_);
              return Ended::read;
            }
            if (p == end_) return Ended::read;
            return hand(p, next, false);
          }
          if (p == end_) return hand(p, next, false);
          const bool object = open.back() == '{';
          if (*p == ',') {
            ++p;
            first = false;
            next = object ? Standing::key : Standing::value;
          } else if (*p == (object ? '}' : ']')) {
            ++p;
            if (!close(object, ec)) return Ended::refused;
          } else {
            return hand(p, next, false);
          }
          break;
        }
        case Standing::key: {
          p = blank(p);
          if (p == end_ || *p != '"') return hand(p, next, first);
          const char* after = nullptr;
          if constexpr (requires { handler_.expected_key(p, end_); }) {
            if (const std::size_t size = handler_.expected_key(p + 1, end_)) {
              view_ = {p + 1, size};
              after = p + size + 2;
            }
          }
          if (!after) after = string_token(p);
          if (!after) return hand(p, next, first);
          const char* colon = blank(after);
          if (colon == end_ || *colon != ':') return hand(p, next, first);
          if (!events_.on_key(view_, view_.size(), ec)) return Ended::refused;
          p = colon + 1;
          next = Standing::value;
          break;
        }
      }
    }
  }

 public:
  // Where the library's parser goes on, and what it reads first, muted, to stand there.
  std::size_t at() const { return at_; }
  const std::string& made_up() const { return made_up_; }

 private:

  static bool space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
  const char* blank(const char* p) const {
    while (p != end_ && space(*p)) ++p;
    return p;
  }
  bool word(const char* p, std::string_view w) const {
    return std::size_t(end_ - p) >= w.size() && std::memcmp(p, w.data(), w.size()) == 0;
  }

  bool close(bool object, boost::json::error_code& ec) {
    return object ? events_.on_object_end(0, ec) : events_.on_array_end(0, ec);
  }

  // The string whose quote is at p: its bytes in view_, and where it ends; none for one left to the
  // library (a \u escape, a control byte, bytes that are not UTF-8, no end).
  const char* string_token(const char* p) {
    const char* first = p + 1;
    const char* r = first;
    bool escaped = false;
    for (;;) {
#if defined(__SSE2__)
      const __m128i quote = _mm_set1_epi8('"');
      const __m128i backslash = _mm_set1_epi8('\\');
      const __m128i below = _mm_set1_epi8(0x20);  // signed: control bytes and every byte from 0x80
      int stops = 0;
      while (end_ - r >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
        stops = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                               _mm_cmplt_epi8(v, below)));
        if (stops) break;
        r += 16;
      }
      if (stops)
        r += std::countr_zero(static_cast<unsigned>(stops));
      else
#endif
        while (r != end_ && *r != '"' && *r != '\\' && static_cast<unsigned char>(*r) >= 0x20 &&
               static_cast<unsigned char>(*r) < 0x80)
          ++r;
      if (r == end_) return nullptr;
      const auto c = static_cast<unsigned char>(*r);
      if (c == '"') break;
      if (c == '\\') {
        if (end_ - r < 2 || !simple_escape(r[1])) return nullptr;
        escaped = true;
        r += 2;
      } else if (c < 0x20) {
        return nullptr;
      } else {
        const std::size_t n = utf8_length(r);
        if (n == 0) return nullptr;
        r += n;
      }
    }
    if (!escaped) {
      view_ = {first, std::size_t(r - first)};
    } else {
      unescaped_.clear();
      for (const char* s = first; s != r;) {
        const auto* slash = static_cast<const char*>(std::memchr(s, '\\', std::size_t(r - s)));
        if (!slash) {
          unescaped_.append(s, std::size_t(r - s));
          break;
        }
        unescaped_.append(s, std::size_t(slash - s));
        unescaped_ += unescape(slash[1]);
        s = slash + 2;
      }
      view_ = unescaped_;
    }
    return r + 1;
  }

  static bool simple_escape(char c) {
    return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't';
  }
  static char unescape(char c) {
    switch (c) {
      case 'b': return '\b';
      case 'f': return '\f';
      case 'n': return '\n';
      case 'r': return '\r';
      case 't': return '\t';
      default: return c;
    }
  }

  // The bytes of the UTF-8 sequence at r, as Unicode's table of well-formed ones has them; 0 for none.
  std::size_t utf8_length(const char* r) const {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(r[i]); };
    const auto more = [&](std::size_t i) { return std::size_t(end_ - r) > i && (at(i) & 0xC0) == 0x80; };
    const unsigned c = at(0);
    if (c >= 0xC2 && c <= 0xDF) return more(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
      if (!more(1) || !more(2)) return 0;
      if ((c == 0xE0 && at(1) < 0xA0) || (c == 0xED && at(1) > 0x9F)) return 0;
      return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
      if (!more(1) || !more(2) || !more(3)) return 0;
      if ((c == 0xF0 && at(1) < 0x90) || (c == 0xF4 && at(1) > 0x8F)) return 0;
      return 4;
    }
    return 0;
  }

  Ended hand(const char* p, Standing next, bool first) {
    if (one_) return Ended::handed;  // nothing goes on from a value read alone
    at_ = std::size_t(p - begin_);
    made_up_ = made_up_text({events_.open().data(), events_.open().size()}, next, first);
    return Ended::handed;
  }

  Events<Handler>& events_;
  Handler& handler_;
  const char* begin_;
  const char* end_;
  std::size_t at_;
  std::size_t deepest_;
  bool one_ = false;  // reading one value alone (one_value)
  std::string_view view_;  // the last string or key read
  std::string unescaped_;
  std::string made_up_;
};

// Reads the text once into the handler. passed, when given, is told now and then how far the text
// has been read; nothing before that offset is read again, by this pass or from resume.
template <class Handler>
Scanned read_events(std::string_view text, Handler& handler, std::size_t deepest,
                    const std::function<void(std::size_t)>* passed = nullptr, Resume* resume = nullptr) {
  boost::json::parse_options options;
  // The handler refuses what nests deeper than its limit, before the parser would.
  options.max_depth = deepest + 1;
  std::optional<boost::json::basic_parser<Events<Handler>>> parser;
  parser.emplace(options, text, handler, passed);
  // A byte order mark is passed over, as the library's parser does.
  std::size_t at = 0;
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
  boost::json::error_code ec;
  QuickPass<Handler> quick(parser->handler(), handler, text, at, deepest);
  if (const auto ended = quick.run(); ended != QuickPass<Handler>::Ended::handed) {
    if (resume) *resume = parser->handler().resume();
    return ended == QuickPass<Handler>::Ended::read ? Scanned::read : Scanned::refused;
  }
  at = quick.at();
  if (!quick.made_up().empty()) {
    // A fresh parser, put where the quick pass stopped.
    Events<Handler> events = parser->handler();
    parser.emplace(options, events);
    parser->handler().mute(true);
    parser->write_some(true, quick.made_up().data(), quick.made_up().size(), ec);
    parser->handler().mute(false);
    if (ec) return Scanned::fault;
  }
  at += parser->write_some(false, text.data() + at, text.size() - at, ec);
  // The library's parser stops at an exponent past 2^31, which the whole reading takes (rounded to
  // zero). A streamed reading may have let the text before go, so it reads the number itself and
  // goes on with a fresh parser put in the same place, fed the rest.
  while (resume && ec == boost::json::error::exponent_overflow && !parser->handler().overflowed()) {
    Events<Handler> events = parser->handler();
    ec = {};
    const std::size_t end = events.overlong_number(at, ec);
    if (end == 0) {
      if (!ec) ec = boost::json::error::exponent_overflow;
      *resume = events.resume();
      return events.refused() ? Scanned::refused : Scanned::fault;
    }
    const std::string made_up = events.after_value();
    parser.emplace(options, events);
    parser->handler().mute(true);
    parser->write_some(true, made_up.data(), made_up.size(), ec);
    parser->handler().mute(false);
    if (ec) break;
    at = end + parser->write_some(false, text.data() + end, text.size() - end, ec);
  }
  if (resume) *resume = parser->handler().resume();
  if (ec) return parser->handler().refused() ? Scanned::refused : Scanned::fault;
  return at == text.size() ? Scanned::read : Scanned::fault;
}

}  // namespace quorvel::core::json::detail
