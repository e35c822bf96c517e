#pragma once
// The reader, writer and schema generator behind core/json/record.hpp. Include it only from .cpp
// files: the module that defines a record (QV_JSON_DEFINE), and code that reads or writes lists and
// other composite values directly.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/direct_into.hpp"
#include "core/json/record.hpp"
#include "core/json/value_codecs.hpp"
#include "core/json/whole_number.hpp"

namespace quorvel::core::json {

template <class T>
struct RecordCodec;
template <class T>
struct TaggedCodec;

namespace detail {

struct RecordTable;
struct UnionTable;

// How a member of one type is read and written, whatever record holds it: one set per member type,
// so that a record adds a table rather than code.
struct MemberOps {
  bool (*read)(const Value& in, void* member, std::string& why);
  void (*write)(const void* member, Value& out);
  void (*text)(const void* member, TextWriter& out);
  bool (*holds_nothing)(const void* member);
  void (*reset)(void* member);        // an optional member whose key is missing; none for others
  bool (*empty)(const void* member);  // a text that may not be empty; none for others
  const Into* into;                   // how it is read straight from a text
};

template <class M>
bool read_member(const Value& in, void* member, std::string& why) {
  return Codec<M>::read(in, *static_cast<M*>(member), why);
}
template <class M>
void write_member(const void* member, Value& out) {
  Codec<M>::write(*static_cast<const M*>(member), out);
}
template <class M>
void text_member(const void* member, TextWriter& out) {
  Codec<M>::text(*static_cast<const M*>(member), out);
}
template <class M>
bool member_holds_nothing(const void* member) {
  return holds_nothing(*static_cast<const M*>(member));
}
template <class M>
void reset_member(void* member) {
  static_cast<M*>(member)->reset();
}
template <class M>
bool member_is_empty(const void* member) {
  const auto& text = *static_cast<const M*>(member);
  if constexpr (is_optional<M>::value)
    return text && text->empty();
  else
    return text.empty();
}

template <class M>
inline constexpr MemberOps member_ops{
    &read_member<M>,
    &write_member<M>,
    &text_member<M>,
    &member_holds_nothing<M>,
    [] {
      if constexpr (can_be_left_out<M>)
        return &reset_member<M>;
      else
        return static_cast<void (*)(void*)>(nullptr);
    }(),
    [] {
      if constexpr (std::is_same_v<M, std::string> || std::is_same_v<M, std::optional<std::string>>)
        return &member_is_empty<M>;
      else
        return static_cast<bool (*)(const void*)>(nullptr);
    }(),
    &IntoOf<M>::into,
};

template <class T, auto Member>
void* member_at(void* record) {
  return &(static_cast<T*>(record)->*Member);
}

// One field of a record, as data, so that one body reads, writes and describes every record.
struct FieldEntry {
  std::string_view name;
  std::string_view description;
  Sort sort;
  bool nonempty;
  bool omit_absent;
  void* (*at)(void* record);                             // the member within its record
  const MemberOps* member;                               // none when flattened
  Value (*type)(SchemaContext& context, bool nullable);  // none when flattened
  const RecordTable* taken_in;                           // a flattened record
  const UnionTable* flattened;                           // a flattened tagged union
};

struct RecordTable {
  std::string_view name;
  std::string_view description;
  bool closed;            // its schema says "additionalProperties": false
  bool refuses_unknown;   // its reader refuses members it does not name
  std::span<const FieldEntry> fields;
  // Writes a fresh record, whose members are the defaulted fields' defaults; none without such fields.
  void (*fresh)(Value& out);
};

struct KindEntry {
  std::string_view word;
  std::string_view description;
  const RecordTable* record;
  void* (*emplace)(void* holder);              // makes this the holder's alternative
  const void* (*get)(const void* holder);      // the holder's alternative, when it is this one
};

struct UnionTable {
  std::string_view name;
  std::string_view tag;
  std::string_view description;
  std::span<const KindEntry> kinds;
  std::size_t (*index)(const void* holder);
};

// Reads an object, or an array of the field values in order. skip is a key that belongs to the
// holder (a tagged union's tag) and is passed over.
bool read_record(const RecordTable& record, const Value& in, void* out, std::string& why, std::string_view skip = {});
// taken_in: the record is read from its holder's object, so keys it does not know are the
// holder's to judge. A closed record that takes in others puts an unknown key aside and reports
// it, without the expected names, only once everything else has read.
bool read_record_object(const RecordTable& record, const Value& in, void* out, std::string& why,
                        std::string_view skip, bool taken_in = false);
// Writes the fields into an object that may already hold a tag.
void write_record_fields(const RecordTable& record, const void* in, Value& object);
void write_record(const RecordTable& record, const void* in, Value& out);
void text_record_fields(const RecordTable& record, const void* in, TextWriter& out);
void text_record(const RecordTable& record, const void* in, TextWriter& out);

// Reads the tag and its alternative's members from an object that may hold other members too.
bool read_union_object(const UnionTable& tagged, const Value& in, void* out, std::string& why);
bool read_union(const UnionTable& tagged, const Value& in, void* out, std::string& why);
void write_union_into(const UnionTable& tagged, const void* in, Value& object);
void write_union(const UnionTable& tagged, const void* in, Value& out);
void text_union_into(const UnionTable& tagged, const void* in, TextWriter& out);
void text_union(const UnionTable& tagged, const void* in, TextWriter& out);

// The object schema. A tagged union's alternative passes its tag: the tag's property comes after
// the fields and first among the required.
Value record_schema(SchemaContext& context, const RecordTable& record, std::string_view tag = {},
                    std::string_view word = {}, bool with_description = true, std::string_view description = {});
// The fields' properties and required names, in order; a flattened record's stand in its place.
void record_members(SchemaContext& context, const RecordTable& record, Value& properties, Value& required,
                    Value& one_of);
Value union_alternatives(SchemaContext& context, const UnionTable& tagged);
Value union_schema(SchemaContext& context, const UnionTable& tagged);

template <class T>
void write_fresh(Value& out) {
  T fresh{};
  write_record(RecordCodec<T>::table, &fresh, out);
}

template <class T, std::size_t I>
constexpr FieldEntry field_entry_of() {
  constexpr auto f = json::item<I>(T::describe().fields);
  using F = std::remove_cvref_t<decltype(f)>;
  using Type = typename F::type;
  constexpr auto at = &member_at<T, F::member>;
  if constexpr (f.sort == Sort::flattened && RecordType<Type>) {
    static_assert(T::describe().is_closed || !RecordCodec<Type>::decl.is_closed,
                  "a record taken into an open one stays open");
    return {f.name, f.description, f.sort, f.nonempty, f.omit_absent, at, nullptr, nullptr,
            &RecordCodec<Type>::table, nullptr};
  } else if constexpr (f.sort == Sort::flattened) {
    static_assert(!T::describe().is_closed, "a record that carries a flattened union stays open");
    return {f.name, f.description, f.sort, f.nonempty, f.omit_absent, at, nullptr, nullptr, nullptr,
            &TaggedCodec<Type>::table};
  } else {
    return {f.name, f.description, f.sort, f.nonempty, f.omit_absent, at, &member_ops<Type>, &Codec<Type>::schema,
            nullptr, nullptr};
  }
}

template <class T, class Variant, std::size_t I>
void* emplace_alternative(void* holder) {
  return &static_cast<Variant&>(*static_cast<T*>(holder)).template emplace<I>();
}
template <class T, class Variant, std::size_t I>
const void* alternative(const void* holder) {
  return std::get_if<I>(&static_cast<const Variant&>(*static_cast<const T*>(holder)));
}
template <class T, class Variant>
std::size_t alternative_index(const void* holder) {
  return static_cast<const Variant&>(*static_cast<const T*>(holder)).index();
}

}  // namespace detail

template <class T>
struct RecordCodec {
  static constexpr auto decl = T::describe();
  static constexpr std::size_t N = decltype(decl)::size;
  using Fields = std::remove_cvref_t<decltype(decl.fields)>;
  template <std::size_t I>
  using FieldAt = std::tuple_element_t<I, Fields>;

  static constexpr auto fields = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<detail::FieldEntry, N>{detail::field_entry_of<T, I>()...};
  }(std::make_index_sequence<N>{});

  static constexpr bool has_defaults = []<std::size_t... I>(std::index_sequence<I...>) {
    return ((json::item<I>(decl.fields).sort == Sort::defaulted) || ... || false);
  }(std::make_index_sequence<N>{});

  static constexpr auto fresh_writer = []() -> void (*)(Value&) {
    if constexpr (has_defaults)
      return &detail::write_fresh<T>;
    else
      return nullptr;
  }();

  static constexpr detail::RecordTable table{decl.name,  decl.description, decl.is_closed || decl.closed_in_schema,
                                             decl.is_closed, fields,        fresh_writer};

  // Read straight from a text: its members as they come, where none stands flattened among them.
  static constexpr bool flat = []<std::size_t... I>(std::index_sequence<I...>) {
    return ((json::item<I>(decl.fields).sort != Sort::flattened) && ... && true);
  }(std::make_index_sequence<N>{});
  static bool object(void* at, detail::DirectReader& reader) {
    reader.record(table, at);
    return true;
  }
  static constexpr detail::Into into{nullptr, flat ? &object : nullptr, nullptr};

  static bool read(const Value& in, T& out, std::string& why, std::string_view skip = {}) {
    return detail::read_record(table, in, &out, why, skip);
  }
  static void write(const T& in, Value& out) { detail::write_record(table, &in, out); }
  static void text(const T& in, TextWriter& out) { detail::text_record(table, &in, out); }
  static Value schema(SchemaContext& context, std::string_view tag = {}, std::string_view word = {},
                      bool with_description = true, std::string_view description = {}) {
    return detail::record_schema(context, table, tag, word, with_description, description);
  }
};

template <class T>
struct TaggedCodec {
  static constexpr auto decl = T::describe();
  static constexpr std::size_t N = decltype(decl)::size;
  using Variant = decltype(detail::variant_of(std::declval<const T&>()));
  using Kinds = std::remove_cvref_t<decltype(decl.kinds)>;
  template <std::size_t I>
  using AltAt = typename std::tuple_element_t<I, Kinds>::type;

  static_assert(std::variant_size_v<Variant> == N, "a tagged union names one kind per alternative");
  static_assert([]<std::size_t... I>(std::index_sequence<I...>) {
    return (std::is_same_v<AltAt<I>, std::variant_alternative_t<I, Variant>> && ...);
  }(std::make_index_sequence<N>{}), "kinds must follow the order of the variant's alternatives");

  static constexpr auto kinds = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<detail::KindEntry, N>{detail::KindEntry{
        json::item<I>(decl.kinds).word, json::item<I>(decl.kinds).description, &RecordCodec<AltAt<I>>::table,
        &detail::emplace_alternative<T, Variant, I>, &detail::alternative<T, Variant, I>}...};
  }(std::make_index_sequence<N>{});

  static constexpr detail::UnionTable table{decl.name, decl.tag, decl.description, kinds,
                                            &detail::alternative_index<T, Variant>};

  static bool read(const Value& in, T& out, std::string& why) { return detail::read_union(table, in, &out, why); }
  static void write(const T& in, Value& out) { detail::write_union(table, &in, out); }
  static void text(const T& in, TextWriter& out) { detail::text_union(table, &in, out); }
  static Value alternatives(SchemaContext& context) { return detail::union_alternatives(context, table); }
  static Value schema(SchemaContext& context) { return detail::union_schema(context, table); }
};

namespace detail {

struct WordEntry {
  std::string_view text;
  std::string_view description;
};

// An enumeration's schema: a list of its words, or a choice of constants when any is described.
Value enum_schema(std::string_view description, std::span<const WordEntry> words);

}  // namespace detail

template <class E>
struct EnumCodec {
  static constexpr auto decl = describe(E{});
  static constexpr std::size_t N = decl.words.size();
  static constexpr auto texts = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, N>{decl.words[I].text...};
  }(std::make_index_sequence<N>{});
  static constexpr auto entries = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<detail::WordEntry, N>{detail::WordEntry{decl.words[I].text, decl.words[I].description}...};
  }(std::make_index_sequence<N>{});

  static bool read(const Value& in, E& out, std::string& why) {
    if (!in.is_string()) return why = reason::invalid_type(in, "a string"), false;
    const auto& text = in.get_ref<const std::string&>();
    for (const auto& w : decl.words)
      if (w.text == text) return out = w.value, true;
    why = reason::unknown_variant(text, texts.data(), N);
    return false;
  }
  static void write(E in, Value& out) { out = decl.text(in); }
  static void text(E in, TextWriter& out) { out.string(decl.text(in)); }

  static bool scalar(void* at, const detail::Scalar& token) {
    if (token.kind != detail::Scalar::Kind::string) return false;
    for (const auto& w : decl.words)
      if (w.text == token.text) return *static_cast<E*>(at) = w.value, true;
    return false;
  }
  static constexpr detail::Into into{&scalar};

  static Value schema(SchemaContext&) { return detail::enum_schema(decl.description, entries); }
};

namespace detail {

// A declared record or enumeration is read straight by its own codec; a tagged union, or a type with
// operations of its own, the slow way.
template <class T>
struct IntoOf<T, std::enable_if_t<Declared<T>>> {
  static constexpr const Into* of() {
    if constexpr (RecordType<T>)
      return &RecordCodec<T>::into;
    else if constexpr (EnumType<T>)
      return &EnumCodec<T>::into;
    else
      return nullptr;
  }
  static bool scalar(void* at, const Scalar& token) {
    constexpr const Into* inner = of();
    if constexpr (inner == nullptr) {
      return false;
    } else {
      return inner->scalar && inner->scalar(at, token);
    }
  }
  static bool object(void* at, DirectReader& reader) {
    constexpr const Into* inner = of();
    if constexpr (inner == nullptr) {
      return false;
    } else {
      return inner->object && inner->object(at, reader);
    }
  }
  static constexpr Into into{&scalar, &object, nullptr};
};

}  // namespace detail

namespace detail {

template <class T, class Codec>
constexpr Ops ops_with(std::string_view name, std::string_view def_name) {
  return Ops{
      name,
      def_name,
      [](const Value& in, void* out, std::string& why) { return Codec::read(in, *static_cast<T*>(out), why); },
      [](const void* in, Value& out) { Codec::write(*static_cast<const T*>(in), out); },
      [](SchemaContext& context, Value& out) { out = Codec::schema(context); },
      [](const void* in, TextWriter& out) { Codec::text(*static_cast<const T*>(in), out); },
  };
}

}  // namespace detail

template <class T>
constexpr Ops make_ops() {
  if constexpr (detail::RecordType<T>) {
    constexpr auto d = T::describe();
    return detail::ops_with<T, RecordCodec<T>>(d.name, d.name);
  } else if constexpr (detail::TaggedType<T>) {
    constexpr auto d = T::describe();
    return detail::ops_with<T, TaggedCodec<T>>(d.name, d.name);
  } else {
    static_assert(detail::EnumType<T>, "declare the type with describe() first");
    constexpr auto d = describe(T{});
    return detail::ops_with<T, EnumCodec<T>>(detail::bare(d.name), d.name);
  }
}

// Reads and writes any supported value: declared types, lists, optionals, numbers, strings.
template <class T, class V>
  requires std::same_as<V, Value>
Result<T> read_any(const V& value) {
  T out{};
  std::string why;
  if (!Codec<T>::read(value, out, why)) return fail(std::move(why));
  return out;
}

// How deep the strict reader lets arrays and objects nest. The deepest record is about five levels,
// and a message's envelope adds three or four; free values (a snapshot's data, members an open record
// skips) get ample room, while a value this deep is still copied, written and destroyed with little
// stack.
inline constexpr std::size_t deepest_nesting = 128;

namespace detail {
// A library's message without its "[json.exception.parse_error.101] " prefix.
std::string library_reason(const nlohmann::detail::exception& e);
}  // namespace detail

// Parses a text strictly: duplicate members and nesting deeper than `deepest` refused, the whole text
// read, and nothing but white space after the value.
Result<Value> parse_strict(std::string_view text, std::size_t deepest = deepest_nesting);

template <class T>
Result<T> read_any(std::string_view text) {
  if constexpr (detail::IntoOf<T>::into.scalar || detail::IntoOf<T>::into.object || detail::IntoOf<T>::into.array) {
    T out{};
    if (detail::read_direct(detail::IntoOf<T>::into, &out, text, deepest_nesting)) return out;
  }
  QV_TRY(Value value, parse_strict(text));
  return read_any<T>(value);
}

template <class T>
Value write(const T& value) {
  Value out;
  Codec<T>::write(value, out);
  return out;
}

// The text of any supported value, written straight from it.
template <class T>
std::string write_any_text(const T& value, Style style = Style::compact) {
  TextWriter out(style);
  Codec<T>::text(value, out);
  return out.take();
}

// Writes a value as text; strings that are not UTF-8 make it fail.
Result<std::string> dump(const Value& value, Style style = Style::compact);

// The root schema of a declared type: its own schema with "title", "$schema" and "$defs".
Value schema_for(const Ops& ops);
template <Declared T>
Value schema_for() {
  return schema_for(ops_of<T>());
}

}  // namespace quorvel::core::json

#define QV_JSON_DEFINE(Type)                                                      \
  const ::quorvel::core::json::Ops& json_ops(const Type*) {                      \
    static constexpr ::quorvel::core::json::Ops ops = ::quorvel::core::json::make_ops<Type>(); \
    return ops;                                                                   \
  }
