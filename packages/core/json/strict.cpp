// The strict reader: a text read once by Boost.JSON's parser into a value, or straight into its
// records. At a fault of syntax nlohmann's parser reads the text again for its reason, worded as
// the readers of this system have always worded it; a text the quick reading is unsure of is read
// the slow way, into a value first, whose reader then says why.

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/bounded.hpp"
#include "core/json/codec.hpp"
#include "core/json/events.hpp"
#include "core/json/names_seen.hpp"
#include "core/json/stream.hpp"
#include "core/json/words.hpp"

namespace quorvel::core::json {

namespace {

std::string too_deep(std::size_t deepest) {
  return "arrays and objects nest deeper than " + std::to_string(deepest) + " levels";
}

// What a value placed in the tree is counted to take, a little above what it takes: its own slot
// and the room its container grows by, an array's or object's own allocation, a string's bytes, a
// member's name beside its value.
constexpr std::size_t built_value = 32;
constexpr std::size_t built_container = 48;
constexpr std::size_t built_text = 32;
constexpr std::size_t built_member = 48;
constexpr std::size_t unbounded = std::size_t(-1);

// Whether two short texts are the same: a record's member names, compared a word at a time.
bool same(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n > 16) return a == b;
  if (n >= 8)
    return detail::word_at(a.data()) == detail::word_at(b.data()) &&
           detail::word_at(a.data() + n - 8) == detail::word_at(b.data() + n - 8);
  if (n >= 4) {
    std::uint32_t x[2];
    std::uint32_t y[2];
    std::memcpy(&x[0], a.data(), 4);
    std::memcpy(&x[1], a.data() + n - 4, 4);
    std::memcpy(&y[0], b.data(), 4);
    std::memcpy(&y[1], b.data() + n - 4, 4);
    return x[0] == y[0] && x[1] == y[1];
  }
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

using Members = Value::object_t::Container;

// Whether an object being built has a member of this name already; if not, the name is taken as
// the member about to be appended.
bool given_before(detail::NamesSeen& seen, Value& object, std::string_view key) {
  auto& members = static_cast<Members&>(object.get_ref<Value::object_t&>());
  const auto name_of = [&](std::size_t i) -> std::string_view { return members[i].first; };
  return seen.find_or_add(key, members.size(), name_of) != detail::NamesSeen::none;
}

// The names seen of each open object, by its depth; kept while the reading lasts.
class NamesByDepth {
 public:
  detail::NamesSeen& at(std::size_t depth) {
    if (depth >= seen_.size()) seen_.resize(depth + 1);
    return seen_[depth];
  }
  // For an object opened at this depth.
  void fresh(std::size_t depth) { at(depth).clear(); }

 private:
  std::vector<detail::NamesSeen> seen_;
};

// A token of an item the stream's direct reader is reading, kept until the item is whole: should the
// reader say no part way, the item is built from them. Bytes are the text's own where they stand in
// it, else a copy.
class Kept {
 public:
  explicit Kept(std::string_view text) : text_(text) {}

  void clear() {
    tokens_.clear();
    copies_.clear();
  }
  bool empty() const { return tokens_.empty(); }
  void key(std::string_view key) { bytes(Token::Kind::key, key); }
  void string(std::string_view text) { bytes(Token::Kind::string, text); }
  void number_unsigned(std::uint64_t v) { add(Token::Kind::unsigned_number, v); }
  void number_integer(std::int64_t v) { add(Token::Kind::integer, static_cast<std::uint64_t>(v)); }
  void number_float(double v) { add(Token::Kind::floating, std::bit_cast<std::uint64_t>(v)); }
  void boolean(bool v) { add(Token::Kind::boolean, v ? 1u : 0u); }
  void null() { add(Token::Kind::null); }
  void start_object() { add(Token::Kind::start_object); }
  void start_array() { add(Token::Kind::start_array); }
  void end_object() { add(Token::Kind::end_object); }
  void end_array() { add(Token::Kind::end_array); }

  // Hands the tokens over in order.
  template <class Handler>
  bool replay(Handler& to) const {
    for (const Token& t : tokens_) {
      bool ok = true;
      switch (t.kind) {
        case Token::Kind::key: ok = to.key(view(t)); break;
        case Token::Kind::string: ok = to.string(view(t)); break;
        case Token::Kind::unsigned_number: ok = to.number_unsigned(t.word); break;
        case Token::Kind::integer: ok = to.number_integer(static_cast<std::int64_t>(t.word)); break;
        case Token::Kind::floating: ok = to.number_float(std::bit_cast<double>(t.word)); break;
        case Token::Kind::boolean: ok = to.boolean(t.word != 0); break;
        case Token::Kind::null: ok = to.null(); break;
        case Token::Kind::start_object: ok = to.start_object(); break;
        case Token::Kind::start_array: ok = to.start_array(); break;
        case Token::Kind::end_object: ok = to.end_object(); break;
        case Token::Kind::end_array: ok = to.end_array(); break;
      }
      if (!ok) return false;
    }
    return true;
  }

 private:
  struct Token {
    enum class Kind : std::uint8_t {
      key, string, unsigned_number, integer, floating, boolean, null, start_object, start_array, end_object, end_array
    };
    std::uint64_t word;  // a number's bits or a boolean; where a text's bytes are, or their place among the copies
    std::size_t size;  // a text's bytes
    Kind kind;
    bool copied;  // a text's bytes are a copy
  };

  // Each token is written where it stays: one built aside and copied in is read back before its
  // bytes have all landed, a stall on every token.
  void add(Token::Kind kind, std::uint64_t word = 0) {
    Token& t = tokens_.emplace_back();
    t.word = word;
    t.kind = kind;
  }
  void bytes(Token::Kind kind, std::string_view s) {
    Token& t = tokens_.emplace_back();
    t.kind = kind;
    t.size = s.size();
    if (s.data() >= text_.data() && s.data() + s.size() <= text_.data() + text_.size()) {
      t.word = reinterpret_cast<std::uintptr_t>(s.data());
      return;
    }
    t.word = copies_.size();
    t.copied = true;
    copies_.append(s);
  }
  std::string_view view(const Token& t) const {
    return t.copied ? std::string_view(copies_).substr(t.word, t.size)
                    : std::string_view(reinterpret_cast<const char*>(t.word), t.size);
  }

  std::string_view text_;
  std::vector<Token> tokens_;
  std::string copies_;
};

// What nlohmann's SAX parser says of the fault it stops at, worded as the reader's reason, and how
// many bytes it had read then; npos when it found none.
class NotesFault {
 public:
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    why_ = detail::library_reason(e);
    failed_at_ = position;
    return false;
  }

  const std::string& why() const { return why_; }
  std::size_t failed_at() const { return failed_at_; }

 protected:
  std::string why_;
  std::size_t failed_at_ = std::string::npos;
};

// Reads a text's events straight into records, as detail::Into says for each place. It says no
// (false) to anything the records' readers might read otherwise than it would, and the text is then
// read the slow way.
class RecordReading final : public detail::DirectReader {
 public:
  RecordReading(const detail::Into& root, void* at, std::size_t deepest, std::string_view text)
      : root_(root), at_(at), deepest_(deepest), text_(text) {}

  void record(const detail::RecordTable& table, void* at) override {
    // A record of more fields than a word tells apart is left to the slow way (start).
    const Field* fields = fields_of(table, at);
    Frame& frame = push(Frame::Kind::record, at);
    frame.closed = table.refuses_unknown;
    frame.count = static_cast<std::uint32_t>(std::min<std::size_t>(table.fields.size(), most_fields + 1));
    frame.fields = fields;
  }
  void list(void* at, const detail::Into& item, void* (*next)(void*, std::size_t)) override {
    Frame& frame = push(Frame::Kind::list, at);
    frame.item = &item;
    frame.next = next;
    frame.from = reached_ ? reached_ : text_.data();
  }
  void map(void* at, const detail::Into& item, void* (*slot)(void*, std::string_view)) override {
    Frame& frame = push(Frame::Kind::map, at);
    frame.item = &item;
    frame.slot = slot;
  }
  void value(Value& container) override {
    push(Frame::Kind::value, &container);
  }

  // At a streamed list's item `{`: reads the item afresh into the record at `at`, with the tables of
  // the records met so far kept.
  bool restart(void* at) {
    frames_.clear();
    keys_.clear();
    depth_ = 0;
    rooted_ = false;
    expected_ = nullptr;
    at_ = at;
    return start(true);
  }

  bool null() { return scalar({.kind = detail::Scalar::Kind::null}); }
  bool boolean(bool v) { return scalar({.kind = detail::Scalar::Kind::boolean, .boolean = v}); }
  bool number_integer(std::int64_t v) { return scalar({.kind = detail::Scalar::Kind::integer, .integer = v}); }
  bool number_unsigned(std::uint64_t v) {
    return scalar({.kind = detail::Scalar::Kind::unsigned_number, .unsigned_number = v});
  }
  bool number_float(double v) { return scalar({.kind = detail::Scalar::Kind::floating, .floating = v}); }
  bool string(std::string_view v) {
    // Most strings are a record's text fields or a list's texts, filled here without their reader.
    if (!frames_.empty()) {
      Frame& top = frames_.back();
      if (top.kind == Frame::Kind::record && top.field != skipped && top.fields[top.field].text != Text::other) {
        const Field& f = top.fields[top.field];
        top.field = skipped;
        if (f.empty && v.empty()) return false;
        void* at = f.in(top.at);
        // An optional text is made once, at its length, where it stays.
        if (f.text == Text::plain)
          fill(*static_cast<std::string*>(at), v);
        else
          static_cast<std::optional<std::string>*>(at)->emplace(v);
        return true;
      }
      // A list of texts gets each made in its place. One text, the most common list of all (a lead's
      // tags), gets room for itself alone; a second makes room for a few more at once.
      using Texts = std::vector<std::string>;
      if (top.kind == Frame::Kind::list && top.next == &detail::IntoOf<Texts>::next) {
        auto& texts = *static_cast<Texts*>(top.at);
        if (texts.size() == 1 && texts.capacity() == 1) texts.reserve(detail::IntoOf<Texts>::first_room);
        texts.emplace_back(v);
        return true;
      }
    }
    return scalar({.kind = detail::Scalar::Kind::string, .text = v});
  }
  bool start_object() { return start(true); }
  bool start_array() { return start(false); }
  bool key(std::string_view key) {
    reached_ = key.data();
    Frame& top = frames_.back();
    switch (top.kind) {
      case Frame::Kind::record: return record_key(top, key);
      case Frame::Kind::map: return (top.place = top.slot(top.at, key)) != nullptr;
      case Frame::Kind::value: {
        auto& object = *static_cast<Value*>(top.at);
        if (given_before(names_.at(frames_.size() - 1), object, key)) return false;
        top.place = &detail::append(object, key);
        return true;
      }
      case Frame::Kind::skip: return stranger(top, key);
      case Frame::Kind::list: return false;
    }
    return false;
  }
  bool end_object() {
    --depth_;
    const Frame& top = frames_.back();
    keys_.resize(top.keys);
    bool whole = true;
    if (top.kind == Frame::Kind::record) {
      // As the record's reader ends: a required field missing is refused, an optional one reset.
      const Field* fields = top.fields;
      const std::uint64_t all = top.count == most_fields ? ~std::uint64_t(0) : (std::uint64_t(1) << top.count) - 1;
      for (std::uint64_t missing = all & ~top.seen; missing != 0 && whole; missing &= missing - 1) {
        const Field& f = fields[static_cast<std::size_t>(std::countr_zero(missing))];
        if (f.entry->sort == Sort::required) whole = false;
        else if (f.entry->sort == Sort::optional) f.entry->member->reset(f.in(top.at));
      }
    }
    frames_.pop_back();
    return whole;
  }
  bool end_array() {
    --depth_;
    frames_.pop_back();
    return true;
  }
  bool may_pass() const { return true; }

  // The size of the member name the text at `at` begins with, closed by its quote, when it is the one
  // the open record takes next (as they mostly come in its order); 0 otherwise. The quick pass reads
  // such a name with no search for its end.
  std::size_t expected_key(const char* at, const char* end) {
    if (frames_.empty()) return 0;
    const Frame& top = frames_.back();
    if (top.kind != Frame::Kind::record || top.count == 0 || end - at <= std::ptrdiff_t(short_name)) return 0;
    std::uint32_t i = top.last + 1;
    if (i >= top.count) i = 0;
    const Field& f = top.fields[i];
    const std::size_t n = f.name.size();
    if (!f.plain || at[n] != '"') return 0;
    const std::uint64_t low = detail::word_at(at);
    const std::uint64_t high = detail::word_at(at + 8);
    if ((((low & f.mask[0]) ^ f.head[0]) | ((high & f.mask[1]) ^ f.head[1])) != 0) return 0;
    expected_ = at;
    return n;
  }

  bool whole() const { return rooted_ && frames_.empty(); }

 private:
  // A record's field as this reading uses it, its table's pointers followed once: where it lies in
  // its record, and how it is read.
  enum class Text : std::uint8_t { other, plain, optional };  // a field's type, when it holds a text
  // What a key is matched against comes first, in one cache line.
  struct alignas(64) Field {
    std::string_view name;
    // A name of up to 16 bytes as two words, zero past its end, and which of their bytes it holds.
    std::uint64_t head[2] = {};
    std::uint64_t mask[2] = {};
    bool plain = false;  // a name of up to 16 bytes that a JSON string holds as they are
    Text text = Text::other;
    std::ptrdiff_t offset = 0;
    const detail::Into* into = nullptr;
    bool (*scalar)(void* at, const detail::Scalar& token) = nullptr;
    bool (*empty)(const void* member) = nullptr;  // a text that may not be empty
    const detail::FieldEntry* entry = nullptr;
    void* in(void* record) const { return static_cast<char*>(record) + offset; }
  };
  static constexpr std::size_t short_name = 16;

  // The fields of each record type met, found by its table.
  const Field* fields_of(const detail::RecordTable& table, void* record) {
    for (const auto& [of, fields] : tables_)
      if (of == &table) return fields.data();
    // The fields stay where they are as the list of tables grows: each table's own vector moves whole.
    std::vector<Field> fields;
    fields.reserve(table.fields.size());
    auto words_of = [](Field& field) {
      const std::string_view name = field.name;
      if (name.size() > short_name) return;
      char bytes[short_name] = {};
      char ones[short_name] = {};
      std::memcpy(bytes, name.data(), name.size());
      std::memset(ones, 0xFF, name.size());
      for (std::size_t w = 0; w < 2; ++w) {
        field.head[w] = detail::word_at(bytes + 8 * w);
        field.mask[w] = detail::word_at(ones + 8 * w);
      }
      field.plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
      });
    };
    for (const auto& f : table.fields) {
      const detail::Into* into = f.member ? f.member->into : nullptr;
      Text text = Text::other;
      if (into == &detail::IntoOf<std::string>::into) text = Text::plain;
      else if (into == &detail::IntoOf<std::optional<std::string>>::into) text = Text::optional;
      fields.push_back({.name = f.name,
                        .text = text,
                        .offset = static_cast<char*>(f.at(record)) - static_cast<char*>(record),
                        .into = into,
                        .scalar = into ? into->scalar : nullptr,
                        .empty = f.nonempty && f.member ? f.member->empty : nullptr,
                        .entry = &f});
      words_of(fields.back());
    }
    return tables_.emplace_back(&table, std::move(fields)).second.data();
  }

  struct Frame {
    enum class Kind : std::uint8_t { record, list, map, value, skip };
    Kind kind;
    bool closed = false;  // a record that refuses members it does not name
    std::uint32_t field = skipped;  // a record's field whose value comes next
    std::uint32_t last = skipped;   // the record's field read last
    std::uint32_t count = 0;        // a record's fields; a list's items so far
    void* at = nullptr;   // the record, list or map; the Value for a free value
    const Field* fields = nullptr;  // a record's
    const detail::Into* item = nullptr;  // a list's or a map's items
    void* (*next)(void*, std::size_t) = nullptr;
    void* (*slot)(void*, std::string_view) = nullptr;
    const char* from = nullptr;    // a list's: the last key read before it, or the text's start
    std::uint64_t seen = 0;        // a record's fields read
    void* place = nullptr;         // where a map's or a free object's next value goes
    std::size_t keys = 0;          // where its keys begin among keys_ (the members it skips)
  };
  static constexpr std::uint32_t skipped = std::uint32_t(-1);

  // A frame made where it stays: one built aside and copied in is read back before its bytes have
  // all landed, a stall on every record and list.
  Frame& push(Frame::Kind kind, void* at) {
    Frame& frame = frames_.emplace_back();
    frame.kind = kind;
    frame.at = at;
    frame.keys = keys_.size();
    names_.fresh(frames_.size() - 1);
    return frame;
  }
  static constexpr std::size_t most_fields = 64;

  // Where the next value goes, and how it is read there; no reader for a value skipped.
  struct Target {
    const detail::Into* into = nullptr;
    void* at = nullptr;
  };

  bool target(Target& out) {
    if (frames_.empty()) {
      if (rooted_) return false;
      rooted_ = true;
      out = {&root_, at_};
      return true;
    }
    Frame& top = frames_.back();
    switch (top.kind) {
      case Frame::Kind::record:
        if (top.field != skipped) {
          const Field& f = top.fields[top.field];
          out = {f.into, f.in(top.at)};
          top.field = skipped;
        }
        return true;
      case Frame::Kind::list: out = {top.item, top.next(top.at, room_for(top))}; return true;
      case Frame::Kind::map: out = {top.item, top.place}; return true;
      case Frame::Kind::value:
      case Frame::Kind::skip: return true;
    }
    return false;
  }

  // The items a long list at the top of the text holds, guessed from the pace of its reading so far:
  // grown by doubling, it would be moved at each doubling and held twice over at the last. A guess
  // too large costs little: the pages past the last item are never touched. None (0) elsewhere, and
  // for a list still short.
  std::size_t room_for(Frame& list) {
    const std::size_t items = list.count++;
    if (items < paced_from || frames_.size() > 2) return 0;
    const char* begin = text_.data();
    const char* end = begin + text_.size();
    if (list.from < begin || list.from >= end || reached_ <= list.from || reached_ >= end) return 0;
    // No item takes fewer than two bytes.
    const double rest = double(end - list.from);
    const double guess = std::min(double(items) * rest / double(reached_ - list.from) * 1.05, rest / 2);
    return static_cast<std::size_t>(guess);
  }
  static constexpr std::size_t paced_from = 256;

  // A free value's next member or item.
  Value* free_place(Frame& top, Value v) {
    auto& container = *static_cast<Value*>(top.at);
    if (container.is_array()) return &container.get_ref<Value::array_t&>().emplace_back(std::move(v));
    *static_cast<Value*>(top.place) = std::move(v);
    return static_cast<Value*>(top.place);
  }

  bool scalar(const detail::Scalar& token) {
    // Most tokens are a record's fields.
    if (!frames_.empty() && frames_.back().kind == Frame::Kind::record) {
      Frame& top = frames_.back();
      if (top.field == skipped) return true;
      const Field& f = top.fields[top.field];
      top.field = skipped;
      void* at = f.in(top.at);
      if (!f.scalar || !f.scalar(at, token)) return false;
      return !(f.empty && f.empty(at));
    }
    if (!frames_.empty() && frames_.back().kind == Frame::Kind::value) {
      Value v;
      detail::IntoOf<Value>::scalar(&v, token);
      free_place(frames_.back(), std::move(v));
      return true;
    }
    Target t;
    if (!target(t)) return false;
    if (!t.into) return frames_.back().kind == Frame::Kind::skip || skipping_member();
    return t.into->scalar && t.into->scalar(t.at, token);
  }

  // A fresh record's text is made at its length, rather than grown as an assignment grows it.
  static void fill(std::string& out, std::string_view v) {
    if (v.size() > out.capacity())
      out = std::string(v);
    else if (out.empty())
      out.append(v);
    else
      out.assign(v);
  }

  // The value of a member an open record does not name.
  bool skipping_member() const { return !frames_.empty() && frames_.back().kind == Frame::Kind::record; }

  bool start(bool object) {
    if (depth_ == deepest_) return false;
    ++depth_;
    if (!frames_.empty() && frames_.back().kind == Frame::Kind::value) {
      Value* placed = free_place(frames_.back(), object ? Value::object() : Value::array());
      push(Frame::Kind::value, placed);
      return true;
    }
    Target t;
    if (!target(t)) return false;
    if (!t.into) {
      if (frames_.back().kind != Frame::Kind::skip && !skipping_member()) return false;
      push(Frame::Kind::skip, nullptr);
      return true;
    }
    const std::size_t before = frames_.size();
    const auto step = object ? t.into->object : t.into->array;
    if (!step || !step(t.at, *this) || frames_.size() != before + 1) return false;
    // A record's fields are told apart in one word.
    const Frame& pushed = frames_.back();
    return pushed.kind != Frame::Kind::record || pushed.count <= most_fields;
  }

  bool record_key(Frame& top, std::string_view key) {
    const Field* fields = top.fields;
    const std::uint32_t n = top.count;
    // Members mostly come in the order the record declares them: the one after the last is tried first.
    std::uint32_t i = top.last + 1;  // from none, the first
    if (i >= n) i = 0;
    if (key.data() == expected_) {
      // Told apart already, as the quick pass read it.
      expected_ = nullptr;
      return take(top, i);
    }
    // A short key with sixteen bytes of the text from its first is told apart by two masked words,
    // whatever its length, with no branch on it.
    const bool in_words = key.size() <= short_name && key.data() >= text_.data() &&
                          text_.data() + text_.size() - key.data() >= std::ptrdiff_t(short_name);
    const std::uint64_t low = in_words ? detail::word_at(key.data()) : 0;
    const std::uint64_t high = in_words ? detail::word_at(key.data() + 8) : 0;
    for (std::uint32_t k = 0; k < n; ++k, i = i + 1 == n ? 0 : i + 1) {
      const Field& f = fields[i];
      if (f.name.size() != key.size()) continue;
      if (in_words ? ((low & f.mask[0]) ^ f.head[0]) | ((high & f.mask[1]) ^ f.head[1]) : !same(f.name, key)) continue;
      return take(top, i);
    }
    if (top.closed) return false;
    top.field = skipped;
    return stranger(top, key);
  }

  // The record's field i comes next; given twice, it is refused.
  static bool take(Frame& top, std::uint32_t i) {
    const std::uint64_t bit = std::uint64_t(1) << i;
    if (top.seen & bit) return false;
    top.seen |= bit;
    top.field = i;
    top.last = i;
    return true;
  }

  // A member skipped; given twice, it is refused.
  bool stranger(Frame& top, std::string_view key) {
    const std::size_t from = top.keys;
    const auto name_of = [&](std::size_t i) -> std::string_view { return keys_[from + i]; };
    auto& seen = names_.at(static_cast<std::size_t>(&top - frames_.data()));
    if (seen.find_or_add(key, keys_.size() - from, name_of) != detail::NamesSeen::none) return false;
    keys_.emplace_back(key);
    return true;
  }

  const detail::Into& root_;
  void* at_;
  std::size_t deepest_;
  std::string_view text_;  // keys read from it may be looked at past their end, within it
  const char* reached_ = nullptr;  // the last key read, in the text or not
  const char* expected_ = nullptr;  // the key expected_key found where the record's next field stands
  std::size_t depth_ = 0;
  bool rooted_ = false;
  std::vector<Frame> frames_;
  std::vector<std::string> keys_;
  NamesByDepth names_;  // of each frame's members: a free object's, or those a record skips
  std::vector<std::pair<const detail::RecordTable*, std::vector<Field>>> tables_;
};

// The items of a streamed list read straight into their records. The strict reader that hands it the
// items keeps the nesting limit.
class RecordItems final : public ItemReader {
 public:
  RecordItems(const detail::Into& item, detail::ItemPlaces places, std::string_view text)
      : places_(places), reading_(item, nullptr, std::size_t(-1), text), whole_{*this},
        events_(text, whole_, nullptr), quick_(events_, whole_, text, 0, std::size_t(-1)) {}

  // The item whose `{` is at `at`, read whole at once by a quick pass of its own, straight into its
  // record, with none of its tokens kept: where it ends, or none when it is to be read a token at a
  // time, as the strict reader hands them (its record begun is let go). levels: how deep it may nest,
  // itself the first.
  const char* read_whole(const char* at, std::size_t levels) {
    whole_.levels = levels;
    whole_.depth = 0;
    whole_.begun = false;
    if (const char* end = quick_.one_value(at)) return end;
    if (whole_.begun) places_.drop(places_.list);
    events_.reset();
    return nullptr;
  }

  bool begin() override {
    if (reading_.restart(places_.next(places_.list))) return true;
    places_.drop(places_.list);
    return false;
  }
  bool key(std::string_view key) override { return reading_.key(key); }
  bool string(std::string_view text) override { return reading_.string(text); }
  bool number_unsigned(std::uint64_t number) override { return reading_.number_unsigned(number); }
  bool number_integer(std::int64_t number) override { return reading_.number_integer(number); }
  bool number_float(double number) override { return reading_.number_float(number); }
  bool boolean(bool value) override { return reading_.boolean(value); }
  bool null() override { return reading_.null(); }
  bool start_object() override { return reading_.start_object(); }
  bool start_array() override { return reading_.start_array(); }
  bool end_object() override { return reading_.end_object(); }
  bool end_array() override { return reading_.end_array(); }
  bool end() override {
    if (!reading_.end_object() || !reading_.whole()) return false;
    places_.whole(places_.list);
    return true;
  }
  void drop() override { places_.drop(places_.list); }
  bool reads_records() const override { return true; }
  std::size_t expected_key(const char* at, const char* end) { return reading_.expected_key(at, end); }

 private:
  // The events of an item read whole: its `{` and `}` begin and end its record, and what nests deeper
  // than it may is left to the strict reader, which refuses it.
  struct Whole {
    RecordItems& items;
    std::size_t levels = 0;
    std::size_t depth = 0;
    bool begun = false;  // the item's record is begun

    bool null() { return items.reading_.null(); }
    bool boolean(bool v) { return items.reading_.boolean(v); }
    bool number_integer(std::int64_t v) { return items.reading_.number_integer(v); }
    bool number_unsigned(std::uint64_t v) { return items.reading_.number_unsigned(v); }
    bool number_float(double v) { return items.reading_.number_float(v); }
    bool string(std::string_view v) { return items.reading_.string(v); }
    bool key(std::string_view k) { return items.reading_.key(k); }
    bool start_object() {
      if (++depth > levels) return false;
      if (depth > 1) return items.reading_.start_object();
      begun = items.begin();
      return begun;
    }
    bool start_array() { return ++depth <= levels && depth > 1 && items.reading_.start_array(); }
    bool end_object() {
      if (--depth > 0) return items.reading_.end_object();
      begun = false;
      if (items.end()) return true;
      items.drop();
      return false;
    }
    bool end_array() {
      --depth;
      return items.reading_.end_array();
    }
    bool may_pass() const { return true; }
    std::size_t expected_key(const char* at, const char* end) { return items.reading_.expected_key(at, end); }
  };

  detail::ItemPlaces places_;
  RecordReading reading_;
  Whole whole_;
  detail::Events<Whole> events_;
  detail::QuickPass<Whole> quick_;
};

// Builds the document like nlohmann's own DOM parser, but refuses a member given twice (the ordered
// object would silently keep one of them) and nesting deeper than its limit. It takes the events of
// the quick reading (core/json/events.hpp) and, to word a fault, those of nlohmann's SAX parser.
class StrictBuilder : public NotesFault {
 public:
  StrictBuilder(Value& root, std::size_t deepest, const Stream* stream = nullptr, std::string_view text = {},
                std::size_t most_built = unbounded)
      : root_(root), deepest_(deepest), most_built_(most_built), stream_(stream), kept_(text) {
    if (stream && stream->direct && stream->direct->reads_records()) records_ = static_cast<RecordItems*>(stream->direct);
  }

  bool null() {
    return token([&](auto& d) { return d.null(); }, [&] { kept_.null(); }, [&] { return put(nullptr); });
  }
  bool boolean(bool v) {
    return token([&](auto& d) { return d.boolean(v); }, [&] { kept_.boolean(v); }, [&] { return put(v); });
  }
  bool number_integer(std::int64_t v) {
    return token([&](auto& d) { return d.number_integer(v); }, [&] { kept_.number_integer(v); },
                 [&] { return put(v); });
  }
  bool number_unsigned(std::uint64_t v) {
    return token([&](auto& d) { return d.number_unsigned(v); }, [&] { kept_.number_unsigned(v); },
                 [&] { return put(v); });
  }
  bool number_float(double v) {
    return token([&](auto& d) { return d.number_float(v); }, [&] { kept_.number_float(v); },
                 [&] { return put(v); });
  }
  bool string(std::string_view v) {
    return token([&](auto& d) { return d.string(v); }, [&] { kept_.string(v); },
                 [&] { return count(built_text + v.size()) && put(std::string(v)); });
  }
  bool key(std::string_view k) {
    if (direct_) {
      if (to_direct([&](auto& d) { return d.key(k); })) return kept_.key(k), true;
      if (!fall_back()) return false;
    }
    auto& object = *stack_.back();
    if (given_before(names_.at(stack_.size() - 1), object, k)) {
      why_ = reason::duplicate_field(k);
      return false;
    }
    if (stream_ && stack_.size() == 1) streamed_member_ = k == stream_->member;
    if (!count(built_member + k.size())) return false;
    slot_ = &detail::append(object, k);
    return true;
  }
  bool start_object() {
    if (direct_) {
      if (inner_fits() && to_direct([](auto& d) { return d.start_object(); })) {
        kept_.start_object();
        ++inner_;
        return true;
      }
      if (!fall_back()) return false;
    } else if (direct_wanted() && to_direct([](auto& d) { return d.begin(); })) {
      // An object item of the streamed list, read straight into its record.
      direct_ = true;
      inner_ = 0;
      kept_.clear();
      return true;
    }
    return open_object();
  }
  bool end_object() {
    if (direct_) {
      if (inner_ > 0) {
        if (to_direct([](auto& d) { return d.end_object(); })) {
          kept_.end_object();
          --inner_;
          return true;
        }
      } else if (to_direct([](auto& d) { return d.end(); })) {
        direct_ = false;
        return true;
      }
      if (!fall_back()) return false;
    }
    return close();
  }
  bool start_array() {
    if (direct_) {
      if (inner_fits() && to_direct([](auto& d) { return d.start_array(); })) {
        kept_.start_array();
        ++inner_;
        return true;
      }
      if (!fall_back()) return false;
    }
    // The streamed list: the array under its member of the top-level object.
    const bool streamed = stream_ && stack_.size() == 1 && streamed_member_ && stack_.back()->is_object();
    if (!open(Value::array())) return false;
    if (streamed) streaming_ = stack_.back();
    return true;
  }
  bool end_array() {
    if (direct_) {
      if (to_direct([](auto& d) { return d.end_array(); })) {
        kept_.end_array();
        --inner_;
        return true;
      }
      if (!fall_back()) return false;
    }
    return close();
  }
  // What the value built so far is counted to take, when it is counted.
  std::size_t built() const { return built_; }
  // It said no as the value would take more than it may.
  bool over_budget() const { return over_budget_; }
  // The text read so far may be let go: no item being read straight into its record keeps a token of it.
  bool may_pass() const { return !direct_ || kept_.empty(); }
  // As RecordReading's, while an item is read straight into its record.
  std::size_t expected_key(const char* at, const char* end) const {
    return direct_ && records_ ? records_->expected_key(at, end) : 0;
  }
  // An object item of the streamed list, read whole at once by the records' reader where it takes all
  // of it (see RecordItems::read_whole): the quick pass then steps over it.
  bool reads_whole_object() const { return records_ && !direct_ && direct_wanted(); }
  const char* read_object(const char* at) { return records_->read_whole(at, deepest_ - stack_.size()); }

  // nlohmann's SAX parser, reading a text whole to word its fault.
  bool number_float(double v, const std::string&) { return number_float(v); }
  bool string(std::string& v) { return count(built_text + v.size()) && put(std::move(v)); }
  bool binary(Value::binary_t& v) { return count(built_text + v.size()) && put(std::move(v)); }
  bool key(std::string& k) { return key(std::string_view(k)); }
  bool start_object(std::size_t) { return start_object(); }
  bool start_array(std::size_t) { return start_array(); }

 private:
  // A token to the direct reader while it reads an item, kept should it say no later; else, or once it
  // has said no, into the value.
  // The stream's direct reader; the records' own is called as itself, with no virtual call.
  template <class Call>
  bool to_direct(Call call) {
    return records_ ? call(*records_) : call(*stream_->direct);
  }

  template <class Direct, class Keep, class Slow>
  bool token(Direct direct, Keep keep, Slow slow) {
    if (direct_) {
      if (to_direct(direct)) [[likely]] {
        keep();
        return true;
      }
      if (!fall_back()) return false;
    }
    return built(slow);
  }
  // Building a value is kept out of the tokens read straight into records, so that those stay small.
  template <class Slow>
  [[gnu::noinline]] static bool built(Slow& slow) {
    return slow();
  }

  // Whether an array or object opened inside the item read straight nests within the limit; one that
  // would not is built as a value, which refuses it.
  bool inner_fits() const { return stack_.size() + inner_ + 2 <= deepest_; }

  bool direct_wanted() const {
    return stream_ && stream_->direct && streaming_ && stack_.back() == streaming_ && stack_.size() < deepest_;
  }

  bool open_object() {
    if (!open(Value::object())) return false;
    // An item of the streamed list lives only until its record is read: room for a record's members
    // at once spares the doublings.
    if (streaming_)
      static_cast<Value::object_t::Container&>(stack_.back()->get_ref<Value::object_t&>()).reserve(streamed_members);
    return true;
  }

  // After the direct reader's no: its record is let go and the item is built as a value from what it
  // had taken, to be read by the record's own reader.
  bool fall_back() {
    stream_->direct->drop();
    direct_ = false;
    inner_ = 0;
    return open_object() && kept_.replay(*this);
  }

  // The parser itself keeps no stack, but copying, writing and destroying a value recurse, so a value
  // deeper than the limit is never built.
  bool open(Value container) {
    if (stack_.size() == deepest_) {
      why_ = too_deep(deepest_);
      return false;
    }
    if (!count(built_value + built_container)) return false;
    if (container.is_object()) names_.fresh(stack_.size());
    stack_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    if (stack_.back() == streaming_) streaming_ = nullptr;
    stack_.pop_back();
    hand_over();
    return true;
  }

  template <class V>
  bool put(V&& v) {
    if (!count(built_value)) return false;
    place(Value(std::forward<V>(v)));
    hand_over();
    return true;
  }

  // An item of the streamed list read whole goes to its reader and leaves the tree.
  void hand_over() {
    if (!streaming_ || stack_.back() != streaming_) return;
    auto& items = streaming_->get_ref<Value::array_t&>();
    stream_->item(std::move(items.back()));
    items.pop_back();
  }

  // Counts what a value about to be built takes; false, with the reason, past the most it may take.
  bool count(std::size_t bytes) {
    if (most_built_ == unbounded) return true;
    built_ += bytes;
    if (built_ <= most_built_) return true;
    why_ = too_large_a_value(most_built_);
    over_budget_ = true;
    return false;
  }

  Value* place(Value v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    auto& parent = *stack_.back();
    if (parent.is_array()) {
      auto& items = parent.get_ref<Value::array_t&>();
      return &items.emplace_back(std::move(v));
    }
    *slot_ = std::move(v);
    return slot_;
  }

  static constexpr std::size_t streamed_members = 16;

  Value& root_;
  std::size_t deepest_;
  std::size_t most_built_;
  std::size_t built_ = 0;
  const Stream* stream_;
  RecordItems* records_ = nullptr;  // the stream's direct reader, when it is record_items'
  bool streamed_member_ = false;  // the last member key of the top-level object is the stream's
  Value* streaming_ = nullptr;    // the streamed list while it is being read
  bool direct_ = false;           // inside an item the stream's direct reader reads
  std::size_t inner_ = 0;         // the arrays and objects open inside that item
  Kept kept_;                     // what that reader has taken of the item
  std::vector<Value*> stack_;
  NamesByDepth names_;  // of each open object's members
  Value* slot_ = nullptr;
  bool over_budget_ = false;
};

// nlohmann's SAX parser reading from a place of a text that the quick reading read up to a fault:
// what was before is known sound, so only the fault is looked for.
class FaultFinder : public NotesFault {
 public:
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(std::int64_t) { return true; }
  bool number_unsigned(std::uint64_t) { return true; }
  bool number_float(double, const std::string&) { return true; }
  bool string(std::string&) { return true; }
  bool binary(Value::binary_t&) { return true; }
  bool start_object(std::size_t) { return true; }
  bool key(std::string&) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
};

// Where a byte is, as the library's reasons say it: lines counted by line feeds, columns from 1.
// Counted from a place kept (core/json/events.hpp), the text before it is not read again.
std::string position_of(std::string_view text, std::size_t at, const detail::Resume& kept = {}) {
  const std::size_t from = kept.from == detail::Resume::start ? 0 : kept.from;
  auto before = text.substr(from, at - from);
  auto line = 1 + kept.line + std::size_t(std::count(before.begin(), before.end(), '\n'));
  auto feed = before.rfind('\n');
  auto column = feed == std::string_view::npos ? kept.column + before.size() + 1 : before.size() - feed;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// JSON text never holds a raw NUL, inside a string or out, so a text the quick reading read whole holds
// none; one it stopped in holds none before where it last kept its place.
std::size_t nul_after(std::string_view text, const detail::Resume& kept) {
  const std::size_t from = kept.from == detail::Resume::start ? 0 : kept.from;
  return text.find('\0', from);
}

// What the library's parser made of a text: read or not, why not, and how far it had read.
struct Reading {
  bool ok = false;
  std::string why;
  std::size_t failed_at = std::string::npos;
};

// The text read whole by the library's parser, as the strict reader read it before the quick reading.
Reading read_by_the_library(std::string_view text, std::size_t deepest, Value& root,
                            std::size_t most_built = unbounded, std::size_t* built = nullptr) {
  StrictBuilder builder(root, deepest, nullptr, {}, most_built);
  const bool ok = Value::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true);
  if (built) *built = builder.built();
  return {ok, builder.why(), builder.failed_at()};
}

// The library's parser reads the text from where the quick reading last kept its place, put first in
// the same place by a small made-up text before it, so that its reason is the one it gives for the
// whole text; the line and column it names are moved back to the whole text's.
Reading read_again(std::string_view text, std::size_t deepest, const detail::Resume& at) {
  if (at.from == detail::Resume::start) {
    Value ignored;
    return read_by_the_library(text, deepest, ignored);
  }
  using detail::Expecting;
  std::string before;
  const std::size_t outer = at.open.empty() ? 0 : at.open.size() - 1;
  for (std::size_t i = 0; i < outer; ++i) before += at.open[i] == '[' ? "[" : "{\"\":";
  switch (at.expecting) {
    case Expecting::value:
      if (!at.open.empty()) before += at.open.back() == '[' ? "[" : "{\"\":";
      break;
    case Expecting::key: before += "{"; break;
    case Expecting::colon: before += "{\"\""; break;
    case Expecting::next_item: before += "[0"; break;
    case Expecting::next_member: before += "{\"\":0"; break;
    case Expecting::end: before += "0"; break;
  }
  before += ' ';  // so that no number of its runs on into the text's
  std::string again = before;
  again += text.substr(at.from);
  FaultFinder finder;
  Reading out;
  out.ok = Value::sax_parse(again.begin(), again.end(), &finder, nlohmann::detail::input_format_t::json, true);
  out.why = finder.why();
  if (finder.failed_at() != std::string::npos) out.failed_at = finder.failed_at() - before.size() + at.from;
  // "parse error at line L, column C: …", counted in the made-up text.
  static constexpr std::string_view head = "parse error at line ";
  if (!out.why.starts_with(head)) return out;
  std::size_t line = 0;
  std::size_t column = 0;
  const char* from = out.why.data() + head.size();
  const char* end = out.why.data() + out.why.size();
  auto [after_line, ec] = std::from_chars(from, end, line);
  static constexpr std::string_view between = ", column ";
  if (ec != std::errc() || std::string_view(after_line, std::size_t(end - after_line)).substr(0, between.size()) != between)
    return out;
  auto [after_column, ec2] = std::from_chars(after_line + between.size(), end, column);
  if (ec2 != std::errc()) return out;
  // On the made-up text's first line the column counts its bytes; the library says column 0 only just
  // after it has stepped back over a line feed, and says so for the whole text too.
  if (line == 1 && column != 0) column = column - before.size() + at.column;
  line += at.line;
  out.why = std::string(head) + std::to_string(line) + std::string(between) + std::to_string(column) +
            std::string(after_column, std::size_t(end - after_column));
  return out;
}

Result<Value> parse_bounded(std::string_view text, std::size_t deepest, const Stream* stream, std::size_t most_built,
                            std::size_t* built) {
  // The library's lexer takes a NUL byte for the end of the text, so what follows one would go unread.
  // Only a fault of syntax before it, or the value's passing what it may take, which comes before it
  // as the reading stops there, keeps its own reason: a repeated member must not hide it from callers
  // that forgive one and read again. It is looked for from the quick reading's last place kept, as the
  // text behind that may be gone once it has read.
  std::size_t nul = std::string_view::npos;
  std::string nul_reason;
  auto look_for_nul = [&](const detail::Resume& kept) {
    nul = nul_after(text, kept);
    if (nul != std::string_view::npos) nul_reason = "parse error at " + position_of(text, nul, kept) + ": unexpected NUL byte";
  };
  Value root;
  Reading reading;
  if (stream) {
    // Long answers: at a fault, the library's parser reads again from the last place kept.
    StrictBuilder builder(root, deepest, stream, text);
    detail::Resume resume;
    const auto scanned = detail::read_events(text, builder, deepest, stream->passed ? &stream->passed : nullptr, &resume);
    if (scanned != detail::Scanned::read) look_for_nul(resume);
    switch (scanned) {
      case detail::Scanned::read: reading.ok = true; break;
      case detail::Scanned::refused: reading.why = builder.why(); break;
      case detail::Scanned::fault:
        reading = read_again(text, deepest, resume);
        // Read whole by the library, the text is refused all the same: at its NUL, or for no reason
        // the quick reading could find.
        if (reading.ok && nul == std::string_view::npos) return fail(std::string("unreadable JSON"));
        reading.ok = false;
        break;
    }
  } else {
    StrictBuilder builder(root, deepest, nullptr, {}, most_built);
    const auto scanned = detail::read_events(text, builder, deepest);
    if (built) *built = builder.built();
    if (scanned == detail::Scanned::read) return root;
    look_for_nul({});
    if (scanned == detail::Scanned::refused && (nul == std::string_view::npos || builder.over_budget()))
      return fail(std::string(builder.why()));
    // A fault, or a NUL: the library's parser reads the whole text and says why.
    root = Value();
    reading = read_by_the_library(text, deepest, root, most_built, built);
  }
  if (nul != std::string_view::npos && reading.failed_at > nul) return fail(nul_reason);
  if (!reading.ok) return fail(reading.why.empty() ? std::string("unreadable JSON") : reading.why);
  return root;
}

}  // namespace

Result<Value> parse_strict(std::string_view text, std::size_t deepest) { return parse_strict(text, deepest, nullptr); }

std::string too_large_a_value(std::size_t most_built) {
  const std::size_t mib = std::size_t(1) << 20;
  const std::string most = most_built % mib == 0 ? std::to_string(most_built / mib) + " MiB"
                                                 : std::to_string(most_built) + " bytes";
  return "the value would take more than " + most + " to hold";
}

Result<Value> parse_strict_within(std::string_view text, std::size_t most_built, std::size_t* built) {
  return parse_bounded(text, deepest_nesting, nullptr, most_built, built);
}

Result<Value> parse_strict(std::string_view text, std::size_t deepest, const Stream* stream) {
  return parse_bounded(text, deepest, stream, unbounded, nullptr);
}

}  // namespace quorvel::core::json

namespace quorvel::core::json::detail {

std::unique_ptr<ItemReader> record_items(const Into& item, ItemPlaces places, std::string_view text) {
  return std::make_unique<RecordItems>(item, places, text);
}

void prefer_large_pages(const void* block, std::size_t size, std::size_t used) {
  // Only a block the allocator maps on its own, as it does all from 32 MiB (base/memory.cpp): a large
  // page inside an arena could be filled again by the kernel after the arena gives it back.
  if (size < std::size_t(32) << 20) return;
  constexpr std::uintptr_t large = std::uintptr_t(2) << 20;
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (at + used + large - 1) & ~(large - 1);
  const std::uintptr_t end = (at + size) & ~(large - 1);
  // A hint only: where large pages are off or none is free, small ones are faulted in as before.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

bool read_direct(const Into& into, void* out, std::string_view text, std::size_t deepest) {
  // A NUL, as any other fault, is left to the slow way, which words it.
  RecordReading reading(into, out, deepest, text);
  return read_events(text, reading, deepest) == Scanned::read && reading.whole();
}

}  // namespace quorvel::core::json::detail
