#pragma once
// Long answers read into their records as they are parsed: read_streamed<&Leads::leads>(text)
// refuses what parse_strict and read<Leads> refuse, with the same reasons, and reads the same
// record from the rest; but each item of that list is read into its record as soon as it is parsed
// and its value dropped, so no tree of the whole list is ever built.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "core/json/names_seen.hpp"
#include "core/json/record.hpp"

namespace quorvel::core::json {

// Reads an object item of the streamed list straight into its record, with no value built. It takes
// only what it is sure the record's own reader takes alike; at anything else it says no (false), and
// the strict reader reads the item again into a value for item, whose reader then says why.
class ItemReader {
 public:
  virtual ~ItemReader() = default;
  // The item's `{`; no: the reader leaves this item to the values, having taken nothing of it.
  virtual bool begin() = 0;
  virtual bool key(std::string_view key) = 0;
  virtual bool string(std::string_view text) = 0;
  virtual bool number_unsigned(std::uint64_t number) = 0;
  virtual bool number_integer(std::int64_t number) = 0;
  virtual bool number_float(double number) = 0;
  virtual bool boolean(bool value) = 0;
  virtual bool null() = 0;
  // An array or object inside the item, and their ends.
  virtual bool start_object() = 0;
  virtual bool start_array() = 0;
  virtual bool end_object() = 0;
  virtual bool end_array() = 0;
  virtual bool end() = 0;   // the item's `}`: its record is whole
  virtual void drop() = 0;  // after a no: the record begun is let go
  // The reader of record_items (below), which the strict reader calls as itself.
  virtual bool reads_records() const { return false; }
};

// What the strict reader hands over while it reads: each item of the array under one member of the
// top-level object, as soon as the item is read whole. The value it returns holds that array empty.
struct Stream {
  std::string_view member;
  std::function<void(Value&& item)> item;
  // Told now and then how far the reader has read: it never reads the text before that offset again.
  std::function<void(std::size_t offset)> passed = {};
  // When given, reads object items first; item gets only those it says no to, and any other item.
  ItemReader* direct = nullptr;
};
// As parse_strict (core/json/codec.hpp), with the stream's items taken out as they are read.
Result<Value> parse_strict(std::string_view text, std::size_t deepest, const Stream* stream);

// A text field of a streamed list's items that only some of them keep, as another text field of
// theirs says: an item's `field` is let go unless keeps(item.*by). Where `by` comes first in an
// item, a value let go is checked as the record's reader checks it, and never copied.
template <class Item>
struct Trim {
  std::optional<std::string> Item::*field;
  std::string Item::*by;
  std::function<bool(const std::string&)> keeps;

  void apply(Item& item) const {
    if (item.*field && !keeps(item.*by)) (item.*field).reset();
  }
};

namespace detail {

template <class T, class Item>
T owner_of(std::vector<Item> T::*);
template <class T, class Item>
Item item_of(std::vector<Item> T::*);

// The name the record's declaration gives the field List, looked for from field I on.
template <auto List, std::size_t I = 0>
constexpr std::string_view field_name() {
  using T = decltype(owner_of(List));
  using Fields = std::remove_cvref_t<decltype(T::describe().fields)>;
  if constexpr (I == std::tuple_size_v<Fields>) {
    return {};
  } else {
    using F = std::tuple_element_t<I, Fields>;
    if constexpr (std::is_same_v<std::remove_cv_t<decltype(F::member)>, decltype(List)>) {
      if (F::member == List) return json::item<I>(T::describe().fields).name;
    }
    return field_name<List, I + 1>();
  }
}

// A field's type the direct reader takes from one token: a string, a boolean, a number, or one of
// them that may be null.
template <class T>
constexpr bool scalar_field = std::is_same_v<T, std::string> || std::is_same_v<T, bool> ||
                              (std::is_arithmetic_v<T> && !std::is_same_v<T, char>);
template <class T>
constexpr bool flat_field = [] {
  if constexpr (is_optional<T>::value)
    return scalar_field<typename T::value_type>;
  else
    return scalar_field<T>;
}();

// A record the direct reader reads: every field its own, of such a type.
template <class T>
constexpr bool flat_record = [] {
  if constexpr (requires { T::describe().fields; T::describe().is_closed; }) {
    return []<std::size_t... I>(std::index_sequence<I...>) {
      constexpr auto fields = T::describe().fields;
      return ((json::item<I>(fields).sort != Sort::flattened &&
               flat_field<typename std::tuple_element_t<I, std::remove_cv_t<decltype(fields)>>::type>) &&
              ... && true);
    }(std::make_index_sequence<std::tuple_size_v<std::remove_cv_t<decltype(T::describe().fields)>>>{});
  } else {
    return false;
  }
}();

// How far a streamed list's reader has read, as it last said, and the items by then. A list grows
// to what that pace says the whole text holds rather than doubling: a long list moved at its last
// doubling would hold its items twice over, beside the text not yet read.
struct Pace {
  std::size_t text = 0;  // the whole text's bytes
  std::size_t read = 0;
  std::size_t items = 0;
  // The list's block, faulted in by large pages until the reading ends.
  mutable LargePagesWhileFilled pages;

  // Room for one more item: a full list makes room for what the whole text holds at the pace read so
  // far. A guess too large costs little: the small pages past the last item are never touched, and
  // no large page reaches past the block's end.
  template <class Item>
  void room_for_one(std::vector<Item>& list) const {
    const std::size_t size = list.size();
    if (size < list.capacity() || items == 0 || read == 0) return;
    // No item takes fewer than two bytes.
    const double expected = std::min(double(items) * double(text) / double(read) * 1.05, double(text) / 2);
    pages.filled();
    list.reserve(std::max(size + size / 8 + 16, static_cast<std::size_t>(expected)));
    pages.filling(list.data(), list.capacity() * sizeof(Item), list.size() * sizeof(Item));
  }
};

// Reads items of a flat record straight into the list.
template <class Item>
class FlatReader final : public ItemReader {
 public:
  explicit FlatReader(std::vector<Item>& items, const Trim<Item>* trim = nullptr, const Pace* pace = nullptr)
      : items_(items), trim_(trim), pace_(pace) {
    if (!trim_) return;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((trimmed_ = is_member<I>(trim_->field) ? I : trimmed_), ...);
      ((by_ = is_member<I>(trim_->by) ? I : by_), ...);
    }(std::make_index_sequence<N>{});
  }

  bool begin() override {
    if (pace_) pace_->room_for_one(items_);
    record_ = &items_.emplace_back();
    seen_ = {};
    strangers_.clear();
    strangers_seen_.clear();
    field_ = none;
    return true;
  }
  bool key(std::string_view key) override {
    for (std::size_t i = 0; i < N; ++i) {
      if (names[i] != key) continue;
      if (seen_[i]) return false;  // given twice
      field_ = i;
      if (trim_ && i == trimmed_ && by_ != none && seen_[by_] && !trim_->keeps(record_->*trim_->by)) field_ = let_go;
      return true;
    }
    if (decl.is_closed) return false;
    // Another member of an open record is skipped, once.
    const auto stranger = [&](std::size_t i) -> std::string_view { return strangers_[i]; };
    if (strangers_seen_.find_or_add(key, strangers_.size(), stranger) != NamesSeen::none) return false;
    strangers_.emplace_back(key);
    field_ = skipped;
    return true;
  }
  bool string(std::string_view text) override { return value({.kind = Scalar::Kind::string, .text = text}); }
  bool number_unsigned(std::uint64_t number) override {
    return value({.kind = Scalar::Kind::unsigned_number, .unsigned_number = number});
  }
  bool number_integer(std::int64_t number) override { return value({.kind = Scalar::Kind::integer, .integer = number}); }
  bool number_float(double number) override { return value({.kind = Scalar::Kind::floating, .floating = number}); }
  bool boolean(bool v) override { return value({.kind = Scalar::Kind::boolean, .boolean = v}); }
  bool null() override { return value({.kind = Scalar::Kind::null}); }
  // No field of a flat record holds a container; another member's is left to the values.
  bool start_object() override { return false; }
  bool start_array() override { return false; }
  bool end_object() override { return false; }
  bool end_array() override { return false; }
  bool end() override {
    for (std::size_t i = 0; i < N; ++i) {
      if (seen_[i]) continue;
      if (sorts[i] == Sort::required) return false;
      if (sorts[i] == Sort::optional) resets[i](*record_);
    }
    if (trim_) trim_->apply(*record_);
    return true;
  }
  void drop() override { items_.pop_back(); }

 private:
  static constexpr auto decl = Item::describe();
  using Fields = std::remove_cv_t<decltype(decl.fields)>;
  static constexpr std::size_t N = std::tuple_size_v<Fields>;
  static constexpr std::size_t none = std::size_t(-1);
  static constexpr std::size_t skipped = std::size_t(-2);
  static constexpr std::size_t let_go = std::size_t(-3);  // the trimmed field, checked and not kept
  template <std::size_t I>
  using FieldAt = std::tuple_element_t<I, Fields>;

  template <std::size_t I, class M>
  static bool is_member(M Item::*member) {
    if constexpr (std::is_same_v<std::remove_cv_t<decltype(FieldAt<I>::member)>, M Item::*>)
      return FieldAt<I>::member == member;
    else
      return false;
  }

  template <std::size_t I>
  static bool take_field(Item& out, const Scalar& token) {
    constexpr auto f = json::item<I>(decl.fields);
    auto& member = out.*FieldAt<I>::member;
    if (!IntoOf<typename FieldAt<I>::type>::scalar(&member, token)) return false;
    if constexpr (f.nonempty) {
      if constexpr (is_optional<typename FieldAt<I>::type>::value) {
        if (member && member->empty()) return false;
      } else if (member.empty()) {
        return false;
      }
    }
    return true;
  }
  template <std::size_t I>
  static void reset_field(Item& out) {
    if constexpr (is_optional<typename FieldAt<I>::type>::value) (out.*FieldAt<I>::member).reset();
  }

  static constexpr auto names = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, N>{json::item<I>(decl.fields).name...};
  }(std::make_index_sequence<N>{});
  static constexpr auto sorts = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Sort, N>{json::item<I>(decl.fields).sort...};
  }(std::make_index_sequence<N>{});
  static constexpr auto takers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<bool (*)(Item&, const Scalar&), N>{&take_field<I>...};
  }(std::make_index_sequence<N>{});
  static constexpr auto resets = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<void (*)(Item&), N>{&reset_field<I>...};
  }(std::make_index_sequence<N>{});
  static constexpr auto nonempties = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<bool, N>{json::item<I>(decl.fields).nonempty...};
  }(std::make_index_sequence<N>{});

  bool value(const Scalar& token) {
    const std::size_t field = field_;
    field_ = none;
    if (field == skipped) return true;
    if (field == let_go) {
      // What taking it would refuse is refused all the same; the record keeps none.
      if (token.kind == Scalar::Kind::string ? nonempties[trimmed_] && token.text.empty()
                                             : token.kind != Scalar::Kind::null)
        return false;
      seen_[trimmed_] = true;
      return true;
    }
    if (!takers[field](*record_, token)) return false;
    seen_[field] = true;
    return true;
  }

  std::vector<Item>& items_;
  const Trim<Item>* trim_;
  const Pace* pace_;
  std::size_t trimmed_ = none;  // the trim's fields, by their index among the declared ones
  std::size_t by_ = none;
  Item* record_ = nullptr;
  std::array<bool, N> seen_{};
  std::vector<std::string> strangers_;  // the other members of this item
  NamesSeen strangers_seen_;
  std::size_t field_ = none;            // the member whose value comes next
};

// Where a reader that is no template puts the records of a streamed list.
struct ItemPlaces {
  void* list = nullptr;
  void* (*next)(void* list) = nullptr;  // a fresh record at the list's end
  void (*drop)(void* list) = nullptr;   // the last record let go
  void (*whole)(void* list) = nullptr;  // the last record read whole
};
// Reads the items of any record the direct reader reads straight from the text (core/json/strict.cpp):
// lists of texts and of records, enumerations and optional records among its fields. text: the whole
// text the items are read from.
std::unique_ptr<ItemReader> record_items(const Into& item, ItemPlaces places, std::string_view text);

template <class Item>
struct ListPlaces {
  std::vector<Item>& items;
  const Trim<Item>* trim;
  const Pace* pace;

  ItemPlaces places() {
    return {this,
            [](void* list) -> void* {
              auto& self = *static_cast<ListPlaces*>(list);
              if (self.pace) self.pace->room_for_one(self.items);
              return &self.items.emplace_back();
            },
            [](void* list) { static_cast<ListPlaces*>(list)->items.pop_back(); },
            [](void* list) {
              auto& self = *static_cast<ListPlaces*>(list);
              if (self.trim) self.trim->apply(self.items.back());
            }};
  }
};

// The direct reader of a list's items: a flat record's reads its tokens itself and lets a trimmed
// field go uncopied; any other record the direct reader reads is read by it.
template <class Item, bool = flat_record<Item>>
struct DirectFor {
  DirectFor(std::vector<Item>& items, const Trim<Item>* trim, const Pace* pace, std::string_view text)
      : places{items, trim, pace} {
    if constexpr (RecordType<Item>) {
      if constexpr (RecordCodec<Item>::flat) reader = record_items(RecordCodec<Item>::into, places.places(), text);
    }
  }
  ItemReader* get() { return reader.get(); }
  ListPlaces<Item> places;
  std::unique_ptr<ItemReader> reader;
};
template <class Item>
struct DirectFor<Item, true> {
  DirectFor(std::vector<Item>& items, const Trim<Item>* trim, const Pace* pace, std::string_view)
      : reader(items, trim, pace) {}
  ItemReader* get() { return &reader; }
  FlatReader<Item> reader;
};

}  // namespace detail

// How deep the streamed reader lets arrays and objects nest, as the strict reader's default.
inline constexpr std::size_t streamed_nesting = 128;

// List: a record's field holding a list of declared records. passed, when given, is told how far the
// reader has read, as Stream::passed is; trim, when given, is kept by every item read.
template <auto List>
Result<decltype(detail::owner_of(List))> read_streamed(std::string_view text, std::size_t deepest = streamed_nesting,
                                                        std::function<void(std::size_t offset)> passed = {},
                                                        const Trim<decltype(detail::item_of(List))>* trim = nullptr) {
  using T = decltype(detail::owner_of(List));
  using Item = decltype(detail::item_of(List));
  static_assert(Declared<T> && Declared<Item>, "a declared record's list of declared records");
  static constexpr std::string_view name = detail::field_name<List>();
  static_assert(!name.empty(), "the list is one of the record's declared fields");
  const Ops& item_ops = ops_of<Item>();
  std::vector<Item> items;
  std::optional<Value> refused;  // the first item its record refused, as it was read
  std::string why;
  detail::Pace pace{.text = text.size()};
  // The pace is kept whether the caller is told or not: the list grows by it.
  std::function<void(std::size_t)> told = [&pace, &items, passed = std::move(passed)](std::size_t offset) {
    pace.read = offset;
    pace.items = items.size();
    if (passed) passed(offset);
  };
  detail::DirectFor<Item> direct(items, trim, &pace, text);
  const Stream stream{name,
                      [&](Value&& item) {
                        if (refused) return;
                        pace.room_for_one(items);
                        if (!item_ops.read(item, &items.emplace_back(), why)) {
                          items.pop_back();
                          refused = std::move(item);
                        } else if (trim) {
                          trim->apply(items.back());
                        }
                      },
                      std::move(told), direct.get()};
  QV_TRY(Value root, parse_strict(text, deepest, &stream));
  pace.pages.filled();
  // The record reads its other fields around the list read already; a refused item stands alone in
  // the list's place, to be refused where the record meets it, after any field before it.
  const std::string key(name);
  const bool streamed = root.is_object() && root.contains(key) && root[key].is_array();
  if (streamed && refused) root[key].push_back(std::move(*refused));
  T out{};
  why.clear();
  if (!ops_of<T>().read(root, &out, why)) return fail(std::move(why));
  if (streamed) out.*List = std::move(items);
  return out;
}

}  // namespace quorvel::core::json
