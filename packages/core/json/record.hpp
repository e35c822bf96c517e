#pragma once
// Records in JSON, declared once. A record's fields are listed once, beside its members; its strict
// reader, its writer and its JSON Schema all come from that one list.
//
//   // media.hpp
//   enum class CardKind : std::uint8_t { article, job, document };
//   constexpr auto describe(CardKind) {
//     using enum CardKind;
//     return json::enumeration<CardKind>("", json::word(article, "article"), json::word(job, "job"),
//                                        json::word(document, "document"));
//   }
//   QV_JSON(CardKind);
//
//   struct Card {
//     CardKind kind{};
//     std::string title;
//     std::optional<std::string> url;   // std::optional: may be missing or null, written as null
//     std::vector<std::string> tags;
//
//     static constexpr auto describe() {
//       return json::record<Card>("What a post links to or attaches.",
//           json::field<&Card::kind>("kind"),
//           json::field<&Card::title>("title", "Its title as the card shows it."),
//           json::field<&Card::url>("url", "Where it opens."),
//           json::field<&Card::tags>("tags").or_default());   // missing reads as the member's default
//     }
//   };
//   QV_JSON(Card);
//
//   // A tagged union: the tag's word chooses the alternative, whose members stand beside the tag.
//   struct Repost { static constexpr auto describe() { return json::record<Repost>(""); } };
//   struct Comment {
//     std::string text;
//     static constexpr auto describe() { return json::record<Comment>("", json::field<&Comment::text>("text")); }
//   };
//   struct Content : std::variant<Repost, Comment> {
//     using variant::variant;
//     static constexpr auto describe() {
//       return json::tagged<Content>("part", "What it is.", json::kind<Repost>("repost"), json::kind<Comment>("comment"));
//     }
//   };
//   QV_JSON(Content);   // a record holding one may also write it flat: json::field<&X::content>("content").flatten()
//
// An open record may stand flat in its holder the same way (its members in its place among the
// holder's, no definition of its own); a record that refuses other members is written inline as
// the payload of a tagged union's kind instead.
//
//   // media.cpp
//   #include "core/json/codec.hpp"
//   QV_JSON_DEFINE(CardKind)
//   QV_JSON_DEFINE(Card)
//
// Then anywhere: json::read<Card>(text), json::read<Card>(value), json::write_text(card),
// and in .cpp files that include "core/json/codec.hpp": json::write(card) (a Value),
// json::schema_for<Card>(), and for lists and other composites json::read_any<std::vector<Card>>(text)
// and json::write_any_text(cards). Tool argument rules and listed schemas: core/json/tool.hpp.
//
// A record is open (unknown members are skipped) unless declared .closed(). Enumerations are named
// in schemas by their full C++ path, records and tagged unions by their bare name; .named() overrides.
// QV_JSON only declares the type's operations; QV_JSON_DEFINE, in one .cpp, compiles them, so a file
// that merely uses a record does not pay for its reader, writer and schema.

#include <array>
#include <concepts>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/result.hpp"

namespace quorvel::core::json {

using Value = nlohmann::ordered_json;

// An unsigned count whose schema says "uint" (a distinct type from std::uint64_t, which says "uint64").
using usize = unsigned long long;

enum class Style : std::uint8_t { compact, pretty };

class SchemaContext;
class TextWriter;

// What every declared type offers, behind function pointers so that users need not compile it.
struct Ops {
  std::string_view name;      // bare name: "struct Link", "internally tagged enum Content"
  std::string_view def_name;  // its key under $defs
  bool (*read)(const Value& in, void* out, std::string& why);
  void (*write)(const void* in, Value& out);
  void (*schema)(SchemaContext& context, Value& out);
  void (*text)(const void* in, TextWriter& out);
};

namespace detail {

template <class T>
constexpr std::string_view compiler_type_name() {
  std::string_view f = __PRETTY_FUNCTION__;
  auto start = f.find("T = ") + 4;
  auto end = f.find_first_of(";]", start);
  return f.substr(start, end - start);
}

// The schemas name this library's enumerations "quorvel_core::…", the form published to the
// assistant and the page; the C++ namespace is quorvel::core.
inline constexpr std::string_view cpp_core = "quorvel::core::";
inline constexpr std::string_view published_core = "quorvel_core::";

template <class T>
struct published_name {
  static constexpr std::string_view cpp = compiler_type_name<T>();
  static constexpr bool renamed = cpp.starts_with(cpp_core);
  static constexpr std::size_t size = renamed ? cpp.size() - cpp_core.size() + published_core.size() : cpp.size();
  static constexpr std::array<char, size> text = [] {
    std::array<char, size> out{};
    std::size_t at = 0;
    std::string_view rest = cpp;
    if (renamed) {
      for (char c : published_core) out[at++] = c;
      rest = cpp.substr(cpp_core.size());
    }
    for (char c : rest) out[at++] = c;
    return out;
  }();
};

template <class T>
constexpr std::string_view type_name() {
  return {published_name<T>::text.data(), published_name<T>::size};
}

constexpr std::string_view bare(std::string_view path) {
  auto colon = path.rfind("::");
  return colon == std::string_view::npos ? path : path.substr(colon + 2);
}

template <class M>
struct member_of;
template <class C, class T>
struct member_of<T C::*> {
  using owner = C;
  using type = T;
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

}  // namespace detail

// A value of a change that has three states: left out (the key is not written, what the record
// has stays), cleared (written as null, what the record has is taken off), or set. Read from an
// object, a missing key is left out and null is cleared.
template <class T>
class Clearable {
 public:
  Clearable() = default;
  static Clearable cleared() {
    Clearable c;
    c.given_.emplace();
    return c;
  }
  static Clearable to(T value) {
    Clearable c;
    c.given_.emplace(std::move(value));
    return c;
  }

  bool left_out() const { return !given_; }
  bool is_cleared() const { return given_ && !*given_; }
  // The value when set; none when left out or cleared.
  const T* value() const { return given_ && *given_ ? &**given_ : nullptr; }
  // The given state: none when left out, else the value or none for cleared.
  const std::optional<std::optional<T>>& given() const { return given_; }
  std::optional<T>& give() { return given_.emplace(); }
  void reset() { given_.reset(); }

  friend bool operator==(const Clearable&, const Clearable&) = default;

 private:
  std::optional<std::optional<T>> given_;
};

namespace detail {
template <class T>
struct is_clearable : std::false_type {};
template <class T>
struct is_clearable<Clearable<T>> : std::true_type {};

// A field that the record's writer may leave out when it holds nothing.
template <class T>
constexpr bool can_be_left_out = is_optional<T>::value || is_clearable<T>::value;
}  // namespace detail

// What a declaration lists, in order: its fields or its kinds. A plain aggregate rather than a
// std::tuple, whose constructors' constraints every file that includes a record would check again:
// they were most of what reading a record's header cost the compiler.
namespace detail {
template <std::size_t I, class T>
struct Item {
  T value;
};
template <class Indices, class... T>
struct ItemsOf;
template <std::size_t... I, class... T>
struct ItemsOf<std::index_sequence<I...>, T...> : Item<I, T>... {};
template <std::size_t I, class T>
constexpr const T& item_at(const Item<I, T>& item) {
  return item.value;
}
}  // namespace detail

template <class... T>
struct Items : detail::ItemsOf<std::index_sequence_for<T...>, T...> {};

template <std::size_t I, class... T>
constexpr const auto& item(const Items<T...>& items) {
  return detail::item_at<I>(items);
}

}  // namespace quorvel::core::json

template <class... T>
struct std::tuple_size<quorvel::core::json::Items<T...>> : std::integral_constant<std::size_t, sizeof...(T)> {};
template <std::size_t I, class... T>
struct std::tuple_element<I, quorvel::core::json::Items<T...>> {
  using type = std::remove_cvref_t<decltype(quorvel::core::json::item<I>(std::declval<const quorvel::core::json::Items<T...>&>()))>;
};

namespace quorvel::core::json {

// How a field behaves when read.
enum class Sort : std::uint8_t {
  required,   // must be present; null only where its type is itself nullable
  optional,   // may be missing; missing and null both mean "not given"
  defaulted,  // may be missing and then keeps the member's default; null is refused unless nullable
  flattened,  // a tagged union or an open record whose members stand beside the record's own
};

template <auto Member>
struct FieldDecl {
  using owner = typename detail::member_of<decltype(Member)>::owner;
  using type = typename detail::member_of<decltype(Member)>::type;
  static constexpr auto member = Member;

  std::string_view name;
  std::string_view description;
  Sort sort = detail::can_be_left_out<type> ? Sort::optional : Sort::required;
  bool nonempty = false;
  // Written only when it holds something: a change's key left out keeps what the record has.
  bool omit_absent = detail::is_clearable<type>::value;

  // A text that may not be empty (an id); the schema says "minLength": 1.
  constexpr FieldDecl non_empty() const {
    static_assert(std::is_same_v<type, std::string> || std::is_same_v<type, std::optional<std::string>>,
                  "only a text is refused when empty");
    auto f = *this;
    f.nonempty = true;
    return f;
  }
  // An optional value whose key the writer leaves out when it is none, rather than writing null.
  constexpr FieldDecl left_out_when_absent() const {
    static_assert(detail::can_be_left_out<type>, "only an optional value can be left out");
    auto f = *this;
    f.omit_absent = true;
    return f;
  }
  // Missing keeps the member's default value, which the schema shows as "default".
  constexpr FieldDecl or_default() const { auto f = *this; f.sort = Sort::defaulted; return f; }
  // An optional value that must be present all the same (null allowed).
  constexpr FieldDecl required() const { auto f = *this; f.sort = Sort::required; return f; }
  // A tagged union or open record member whose fields are written into this record's object.
  constexpr FieldDecl flatten() const { auto f = *this; f.sort = Sort::flattened; return f; }
};

template <auto Member>
constexpr FieldDecl<Member> field(std::string_view name, std::string_view description = {}) {
  return {name, description};
}

template <class T, class... Fields>
struct RecordDecl {
  using type = T;
  std::string_view name = detail::bare(detail::type_name<T>());
  std::string_view description;
  bool is_closed = false;
  Items<Fields...> fields;
  bool closed_in_schema = false;

  // Refuses members it does not name; its schema says "additionalProperties": false.
  constexpr RecordDecl closed() const { auto r = *this; r.is_closed = true; return r; }
  // Its schema says "additionalProperties": false, yet the reader still skips other members: for
  // a form whose peers send extra members that the contract does not promise.
  constexpr RecordDecl closed_in_schema_only() const { auto r = *this; r.closed_in_schema = true; return r; }
  constexpr RecordDecl named(std::string_view n) const { auto r = *this; r.name = n; return r; }
  static constexpr std::size_t size = sizeof...(Fields);
};

template <class T, class... Fields>
constexpr RecordDecl<T, Fields...> record(std::string_view description, Fields... fields) {
  return {detail::bare(detail::type_name<T>()), description, false, Items<Fields...>{{{fields}...}}};
}

template <class E>
struct Word {
  E value;
  std::string_view text;
  std::string_view description;
};

template <class E>
constexpr Word<E> word(E value, std::string_view text, std::string_view description = {}) {
  return {value, text, description};
}

template <class E, std::size_t N>
struct EnumDecl {
  using type = E;
  std::string_view name = detail::type_name<E>();
  std::string_view description;
  std::array<Word<E>, N> words;

  constexpr EnumDecl named(std::string_view n) const { auto e = *this; e.name = n; return e; }
  constexpr std::string_view text(E value) const {
    for (const auto& w : words)
      if (w.value == value) return w.text;
    return {};
  }
};

template <class E, class... W>
constexpr EnumDecl<E, sizeof...(W)> enumeration(std::string_view description, W... words) {
  return {detail::type_name<E>(), description, {words...}};
}

// One kind of a tagged union: the alternative's record and the tag's word for it. Kinds that share
// one record may each describe themselves; the kind's schema then says that instead of the record's.
template <class Alt>
struct KindDecl {
  using type = Alt;
  std::string_view word;
  std::string_view description;
};

template <class Alt>
constexpr KindDecl<Alt> kind(std::string_view word, std::string_view description = {}) {
  return {word, description};
}

// A union tagged by one member (`kind`, `type`, `part` …) whose value chooses the alternative; each
// alternative is a declared record whose members stand beside the tag. T derives from std::variant.
template <class T, class... Kinds>
struct TaggedDecl {
  using type = T;
  std::string_view name = detail::bare(detail::type_name<T>());
  std::string_view tag;
  std::string_view description;
  Items<Kinds...> kinds;

  constexpr TaggedDecl named(std::string_view n) const { auto t = *this; t.name = n; return t; }
  static constexpr std::size_t size = sizeof...(Kinds);
};

template <class T, class... Kinds>
constexpr TaggedDecl<T, Kinds...> tagged(std::string_view tag, std::string_view description, Kinds... kinds) {
  return {detail::bare(detail::type_name<T>()), tag, description, Items<Kinds...>{{{kinds}...}}};
}

// A type has been declared with QV_JSON when json_ops finds its operations by argument lookup.
template <class T>
concept Declared = requires(const T* p) {
  { json_ops(p) } -> std::same_as<const Ops&>;
};

template <Declared T>
const Ops& ops_of() {
  return json_ops(static_cast<const T*>(nullptr));
}

// Type-erased entry points, compiled once in core.
Result<void> read_text(const Ops& ops, std::string_view text, void* out);
Result<void> read_value(const Ops& ops, const Value& value, void* out);
std::string write_text(const Ops& ops, const void* in, Style style);

// Reads one JSON text strictly: duplicate members, unknown members of closed records, wrong types
// and numbers out of range are refused, the first failure only, without a position.
template <Declared T>
Result<T> read(std::string_view text) {
  T out{};
  QV_CHECK(read_text(ops_of<T>(), text, &out));
  return out;
}

// From an already parsed value (the constraint keeps a string literal on the text overload).
template <Declared T, class V>
  requires std::same_as<V, Value>
Result<T> read(const V& value) {
  T out{};
  QV_CHECK(read_value(ops_of<T>(), value, &out));
  return out;
}

// Writes every member in declaration order, absent values as null.
template <Declared T>
std::string write_text(const T& value, Style style = Style::compact) {
  return write_text(ops_of<T>(), &value, style);
}

// The word of an enumeration value.
template <class E>
  requires requires(E e) { describe(e); }
constexpr std::string_view to_word(E value) {
  return describe(value).text(value);
}

// The value whose word is exactly this text, byte for byte: no trimming, no other letter case.
template <class E>
  requires requires(E e) { describe(e); }
constexpr std::optional<E> from_word(std::string_view text) {
  for (const auto& w : describe(E{}).words)
    if (w.text == text) return w.value;
  return std::nullopt;
}

}  // namespace quorvel::core::json

// Declares the JSON operations of a record, enumeration or tagged union; put it after the type,
// in the type's namespace. QV_JSON_DEFINE (core/json/codec.hpp) defines them in one .cpp.
#define QV_JSON(Type) const ::quorvel::core::json::Ops& json_ops(const Type*)
