#pragma once
// Long answers read into their records as they are parsed: read_streamed<&Leads::leads>(text)
// refuses what parse_strict and read<Leads> refuse, with the same reasons, and reads the same
// record from the rest; but each item of that list is read into its record as soon as it is parsed
// and its value dropped, so no tree of the whole list is ever built.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"

namespace quorvel::core::json {

// What the strict reader hands over while it reads: each item of the array under one member of the
// top-level object, as soon as the item is read whole. The value it returns holds that array empty.
struct Stream {
  std::string_view member;
  std::function<void(Value&& item)> item;
  // Told now and then how far the reader has read: it never reads the text before that offset again.
  std::function<void(std::size_t offset)> passed = {};
};
// As parse_strict (core/json/codec.hpp), with the stream's items taken out as they are read.
Result<Value> parse_strict(std::string_view text, std::size_t deepest, const Stream* stream);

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
      if (F::member == List) return std::get<I>(T::describe().fields).name;
    }
    return field_name<List, I + 1>();
  }
}

}  // namespace detail

// How deep the streamed reader lets arrays and objects nest, as the strict reader's default.
inline constexpr std::size_t streamed_nesting = 128;

// List: a record's field holding a list of declared records. passed, when given, is told how far the
// reader has read, as Stream::passed is.
template <auto List>
Result<decltype(detail::owner_of(List))> read_streamed(std::string_view text, std::size_t deepest = streamed_nesting,
                                                        std::function<void(std::size_t offset)> passed = {}) {
  using T = decltype(detail::owner_of(List));
  using Item = decltype(detail::item_of(List));
  static_assert(Declared<T> && Declared<Item>, "a declared record's list of declared records");
  static constexpr std::string_view name = detail::field_name<List>();
  static_assert(!name.empty(), "the list is one of the record's declared fields");
  const Ops& item_ops = ops_of<Item>();
  std::vector<Item> items;
  std::optional<Value> refused;  // the first item its record refused, as it was read
  std::string why;
  const Stream stream{name, [&](Value&& item) {
                        if (refused) return;
                        if (!item_ops.read(item, &items.emplace_back(), why)) {
                          items.pop_back();
                          refused = std::move(item);
                        }
                      },
                      std::move(passed)};
  QV_TRY(Value root, parse_strict(text, deepest, &stream));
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
