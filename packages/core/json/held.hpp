#pragma once
// What a value holds in memory beyond its own size, as the allocator hands blocks out: a text's
// bytes past what the string keeps in itself, a list's room and what each of its items holds, a
// record's members through the same declaration its reader is made from. What is kept of many
// answers is counted so, not by its text: a one-letter tag is 4 bytes of JSON and 32 as a string.

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/record.hpp"

namespace quorvel::core::json {

// A block of n bytes as glibc's allocator hands it out on 64 bits: a header of 8 bytes, rounded up
// to 16, never less than 32.
constexpr std::size_t heap_block(std::size_t n) { return n == 0 ? 0 : std::max<std::size_t>(32, (n + 8 + 15) / 16 * 16); }

// Any JSON value: its objects', arrays' and strings' blocks and what they hold.
std::size_t held_by_value(const Value& value);

template <class T>
std::size_t held(const T& value);

namespace detail {

template <class T>
struct is_std_vector : std::false_type {};
template <class T, class A>
struct is_std_vector<std::vector<T, A>> : std::true_type {};

template <class T>
struct is_std_map : std::false_type {};
template <class K, class T, class C, class A>
struct is_std_map<std::map<K, T, C, A>> : std::true_type {};

template <class T>
struct is_std_variant : std::false_type {};
template <class... A>
struct is_std_variant<std::variant<A...>> : std::true_type {};

template <class... A>
const std::variant<A...>& as_variant(const std::variant<A...>& value) {
  return value;
}

template <class T>
concept DescribedRecord = requires { T::describe().fields; };
template <class T>
concept DescribedUnion = requires(const T& value) {
  T::describe().kinds;
  as_variant(value);
};

template <class T, std::size_t... I>
std::size_t held_by_fields(const T& value, std::index_sequence<I...>) {
  [[maybe_unused]] constexpr auto fields = T::describe().fields;
  return (std::size_t(0) + ... + held(value.*(json::item<I>(fields).member)));
}

// A map's node: its links and colour beside the pair.
inline constexpr std::size_t map_node = 32;

}  // namespace detail

template <class T>
std::size_t held(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    // A text of up to 15 bytes stands in the string itself.
    return value.capacity() > 15 ? heap_block(value.capacity() + 1) : 0;
  } else if constexpr (std::is_same_v<T, Value>) {
    return held_by_value(value);
  } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
    return 0;
  } else if constexpr (detail::is_optional<T>::value) {
    return value ? held(*value) : 0;
  } else if constexpr (detail::is_clearable<T>::value) {
    return held(value.given());
  } else if constexpr (detail::is_std_vector<T>::value) {
    std::size_t sum = heap_block(value.capacity() * sizeof(typename T::value_type));
    for (const auto& item : value) sum += held(item);
    return sum;
  } else if constexpr (detail::is_std_map<T>::value) {
    std::size_t sum = 0;
    for (const auto& [key, item] : value)
      sum += heap_block(detail::map_node + sizeof(typename T::value_type)) + held(key) + held(item);
    return sum;
  } else if constexpr (detail::is_std_variant<T>::value) {
    return std::visit([](const auto& alternative) { return held(alternative); }, value);
  } else if constexpr (detail::DescribedUnion<T>) {
    return held(detail::as_variant(value));
  } else if constexpr (detail::DescribedRecord<T>) {
    return detail::held_by_fields(value, std::make_index_sequence<decltype(T::describe())::size>{});
  } else {
    static_assert(std::is_trivially_copyable_v<T>, "say what this type holds beyond its size");
    return 0;
  }
}

// Each item's size and what it holds, as a list of them holds them but for the list's own room.
template <class T>
std::size_t held_items(const T* first, const T* last) {
  std::size_t sum = 0;
  for (; first != last; ++first) sum += sizeof(T) + held(*first);
  return sum;
}

}  // namespace quorvel::core::json
