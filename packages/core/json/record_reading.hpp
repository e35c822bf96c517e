#pragma once
// The strict reader's road from a text's events straight into records: a record read from its
// events as detail::Into says for each place, and a streamed list's items read so. Only the strict
// reader's files include it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/codec.hpp"
#include "core/json/events.hpp"
#include "core/json/names_seen.hpp"
#include "core/json/stream.hpp"
#include "core/json/words.hpp"

namespace quorvel::core::json {
namespace {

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

}  // namespace
}  // namespace quorvel::core::json
