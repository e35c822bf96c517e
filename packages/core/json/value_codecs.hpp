#pragma once
// The codecs of the values a record holds: strings, booleans, numbers, any value, optionals, lists,
// maps of strings and declared types, with the text writer and schema context they write into. Reach
// it through core/json/codec.hpp.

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

#include "core/json/record.hpp"
#include "core/json/whole_number.hpp"

namespace quorvel::core::json {

inline constexpr std::string_view draft_2020_12 = "https://json-schema.org/draft/2020-12/schema";

// Reason texts, worded as the assistant and the tests expect them.
namespace reason {
std::string found(const Value& value);  // "integer `5`", "string \"x\"", "map" …
std::string invalid_type(const Value& value, std::string_view expected);
std::string invalid_value(const Value& value, std::string_view expected);
std::string missing_field(std::string_view name);
std::string duplicate_field(std::string_view name);
std::string unknown_field(std::string_view key, const std::string_view* names, std::size_t count);
std::string unknown_variant(std::string_view word, const std::string_view* words, std::size_t count);
std::string invalid_length(std::size_t given, std::string_view expected);
std::string struct_with(std::string_view name, std::size_t fields);  // "struct Link with 2 elements"
// A float as the reasons write it: the shortest text that reads back, whole values with ".0".
std::string shortest(double value);
}  // namespace reason

// Collects the definitions that a schema refers to under "$defs".
class SchemaContext {
 public:
  // {"$ref": "#/$defs/<name>"}, generating the definition the first time the type is met.
  Value ref(const Ops& ops);
  Value take_defs() { return std::move(defs_); }

 private:
  Value defs_ = Value::object();
  std::map<std::string, const Ops*, std::less<>> owners_;
};

// Writes JSON text straight from the records, as Value::dump would write the same value, without
// building the value first.
class TextWriter {
 public:
  explicit TextWriter(Style style) : pretty_(style == Style::pretty) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  void key(std::string_view name);  // inside an object, before its value
  void item();                      // inside an array, before each value

  void null() { put("null"); }
  void boolean(bool v) { put(v ? "true" : "false"); }
  void integer(std::int64_t v);
  void unsigned_integer(std::uint64_t v);
  void floating(double v);
  void string(std::string_view v);
  void value(const Value& v);

  // The text written; the quoted text, when asked for, goes back to its string here too.
  std::string take() {
    if (quoted_to_) *std::exchange(quoted_to_, nullptr) = quoted_.take();
    return out_.take();
  }
  // Whether a string that is not UTF-8 was written, with replacements: Value::dump refuses one.
  bool lossy() const { return lossy_; }

  // From here on the text is also written after what `quoted` holds, with a backslash before each
  // quote and backslash: as a JSON string holds it, written in the same pass rather than escaped
  // again afterwards. `quoted` is the writer's until take(), which puts it back whole.
  void quote_into(std::string& quoted) {
    quoted_.adopt(std::move(quoted));
    quoted_to_ = &quoted;
  }

 private:
  // A text written at its end through a pointer. Its string is sized a little past what is written,
  // so that a piece costs a check and a copy rather than a call that grows the string each time.
  struct Bytes {
    std::string text;
    std::size_t used = 0;

    char* room(std::size_t n) {
      if (text.size() - used < n) widen(n);
      char* at = text.data() + used;
      used += n;
      return at;
    }
    void add(std::string_view bytes) {
      if (!bytes.empty()) std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    }
    void add(char c) { *room(1) = c; }
    void widen(std::size_t n);
    void adopt(std::string&& from) {
      text = std::move(from);
      used = text.size();
    }
    std::string take() {
      text.resize(used);
      used = 0;
      return std::move(text);
    }
  };

  void open(char c);
  void close(char c);
  void separate();
  bool quoting() const { return quoted_to_ != nullptr; }
  // Bytes without a quote or backslash, the same in both texts.
  void put(std::string_view bytes) {
    out_.add(bytes);
    if (quoting()) quoted_.add(bytes);
  }
  void put(char c) {
    out_.add(c);
    if (quoting()) quoted_.add(c);
  }
  void indent() {
    std::memset(out_.room(fresh_.size() * 2), ' ', fresh_.size() * 2);
    if (quoting()) std::memset(quoted_.room(fresh_.size() * 2), ' ', fresh_.size() * 2);
  }
  // What was written from `from` on, escaped into the quoted text.
  void quote_from(std::size_t from);
  // A plain string (nothing to escape) with its quotes, in one piece in each text.
  void plain_string(std::string_view v);

  bool pretty_;
  Bytes out_;
  Bytes quoted_;
  std::string* quoted_to_ = nullptr;
  std::vector<char> fresh_;  // per open container: nothing written in it yet
  bool lossy_ = false;
};

namespace detail {

// Appends a member without the linear search of ordered_json's operator[]; the keys of a record
// are distinct by declaration.
inline Value& append(Value& object, std::string_view key) {
  auto& members = static_cast<Value::object_t::Container&>(object.get_ref<Value::object_t&>());
  return members.emplace_back(std::string(key), nullptr).second;
}

inline Value type_schema(std::string_view type, bool nullable) {
  Value s = Value::object();
  if (nullable)
    s["type"] = Value::array({type, "null"});
  else
    s["type"] = type;
  return s;
}

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

template <class T>
struct is_string_map : std::false_type {};
template <class T, class C, class A>
struct is_string_map<std::map<std::string, T, C, A>> : std::true_type {};

template <class... A>
std::variant<A...> variant_of(const std::variant<A...>&);

template <class T>
concept RecordType = requires { T::describe().fields; };
template <class T>
concept TaggedType = requires { T::describe().kinds; };
template <class T>
concept EnumType = std::is_enum_v<T> && requires(T e) { describe(e).words; };

template <class T>
constexpr bool is_integer = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;

template <class T>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<T, usize>) return "usize";
  else if constexpr (std::is_signed_v<T>) {
    if constexpr (sizeof(T) == 1) return "i8";
    else if constexpr (sizeof(T) == 2) return "i16";
    else if constexpr (sizeof(T) == 4) return "i32";
    else return "i64";
  } else {
    if constexpr (sizeof(T) == 1) return "u8";
    else if constexpr (sizeof(T) == 2) return "u16";
    else if constexpr (sizeof(T) == 4) return "u32";
    else return "u64";
  }
}

template <class T>
constexpr std::string_view integer_format() {
  if constexpr (std::is_same_v<T, usize>) return "uint";
  else if constexpr (std::is_signed_v<T>) {
    if constexpr (sizeof(T) == 1) return "int8";
    else if constexpr (sizeof(T) == 2) return "int16";
    else if constexpr (sizeof(T) == 4) return "int32";
    else return "int64";
  } else {
    if constexpr (sizeof(T) == 1) return "uint8";
    else if constexpr (sizeof(T) == 2) return "uint16";
    else if constexpr (sizeof(T) == 4) return "uint32";
    else return "uint64";
  }
}

}  // namespace detail

template <class T, class = void>
struct Codec;

template <>
struct Codec<std::string> {
  static bool read(const Value& in, std::string& out, std::string& why) {
    if (!in.is_string()) return why = reason::invalid_type(in, "a string"), false;
    out = in.get_ref<const std::string&>();
    return true;
  }
  static void write(const std::string& in, Value& out) { out = in; }
  static void text(const std::string& in, TextWriter& out) { out.string(in); }
  static Value schema(SchemaContext&, bool nullable) { return detail::type_schema("string", nullable); }
};

template <>
struct Codec<bool> {
  static bool read(const Value& in, bool& out, std::string& why) {
    if (!in.is_boolean()) return why = reason::invalid_type(in, "a boolean"), false;
    out = in.get<bool>();
    return true;
  }
  static void write(bool in, Value& out) { out = in; }
  static void text(bool in, TextWriter& out) { out.boolean(in); }
  static Value schema(SchemaContext&, bool nullable) { return detail::type_schema("boolean", nullable); }
};

template <class T>
struct Codec<T, std::enable_if_t<detail::is_integer<T>>> {
  static bool read(const Value& in, T& out, std::string& why) {
    constexpr auto expected = detail::integer_name<T>();
    if (in.is_number_unsigned()) {
      auto v = in.get<std::uint64_t>();
      if (!detail::fits<T>(v)) return why = reason::invalid_value(in, expected), false;
      out = static_cast<T>(v);
      return true;
    }
    if (in.is_number_integer()) {
      auto v = in.get<std::int64_t>();
      if (!detail::fits<T>(v)) return why = reason::invalid_value(in, expected), false;
      out = static_cast<T>(v);
      return true;
    }
    return why = reason::invalid_type(in, expected), false;
  }
  static void write(T in, Value& out) {
    if constexpr (std::is_signed_v<T>)
      out = static_cast<std::int64_t>(in);
    else
      out = static_cast<std::uint64_t>(in);
  }
  static void text(T in, TextWriter& out) {
    if constexpr (std::is_signed_v<T>)
      out.integer(in);
    else
      out.unsigned_integer(in);
  }
  static Value schema(SchemaContext&, bool nullable) {
    Value s = detail::type_schema("integer", nullable);
    s["format"] = detail::integer_format<T>();
    if constexpr (sizeof(T) <= 2) {
      s["minimum"] = static_cast<std::int64_t>(std::numeric_limits<T>::min());
      s["maximum"] = static_cast<std::int64_t>(std::numeric_limits<T>::max());
    } else if constexpr (std::is_unsigned_v<T>) {
      s["minimum"] = 0;
    }
    return s;
  }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool read(const Value& in, T& out, std::string& why) {
    if (!in.is_number()) return why = reason::invalid_type(in, sizeof(T) == 4 ? "f32" : "f64"), false;
    out = static_cast<T>(in.get<double>());
    return true;
  }
  static void write(T in, Value& out) { out = static_cast<double>(in); }
  static void text(T in, TextWriter& out) { out.floating(static_cast<double>(in)); }
  static Value schema(SchemaContext&, bool nullable) {
    Value s = detail::type_schema("number", nullable);
    s["format"] = sizeof(T) == 4 ? "float" : "double";
    return s;
  }
};

// Any JSON value, taken as it stands.
template <>
struct Codec<Value> {
  static bool read(const Value& in, Value& out, std::string&) {
    out = in;
    return true;
  }
  static void write(const Value& in, Value& out) { out = in; }
  static void text(const Value& in, TextWriter& out) { out.value(in); }
  static Value schema(SchemaContext&, bool) { return true; }
};

template <class T>
struct Codec<std::optional<T>> {
  static bool read(const Value& in, std::optional<T>& out, std::string& why) {
    if (in.is_null()) {
      out.reset();
      return true;
    }
    return Codec<T>::read(in, out.emplace(), why);
  }
  static void write(const std::optional<T>& in, Value& out) {
    if (in)
      Codec<T>::write(*in, out);
    else
      out = nullptr;
  }
  static void text(const std::optional<T>& in, TextWriter& out) {
    if (in)
      Codec<T>::text(*in, out);
    else
      out.null();
  }
  static Value schema(SchemaContext& context, bool) { return Codec<T>::schema(context, true); }
};

template <class T>
struct Codec<Clearable<T>> {
  static bool read(const Value& in, Clearable<T>& out, std::string& why) {
    auto& given = out.give();
    if (in.is_null()) return true;
    return Codec<T>::read(in, given.emplace(), why);
  }
  // A left-out value is never written by its record; alone it is written as null.
  static void write(const Clearable<T>& in, Value& out) {
    if (const T* value = in.value())
      Codec<T>::write(*value, out);
    else
      out = nullptr;
  }
  static void text(const Clearable<T>& in, TextWriter& out) {
    if (const T* value = in.value())
      Codec<T>::text(*value, out);
    else
      out.null();
  }
  static Value schema(SchemaContext& context, bool) { return Codec<T>::schema(context, true); }
};

namespace detail {
template <class T>
bool holds_nothing(const std::optional<T>& value) {
  return !value;
}
template <class T>
bool holds_nothing(const Clearable<T>& value) {
  return value.left_out();
}
template <class T>
bool holds_nothing(const T&) {
  return false;
}
}  // namespace detail

template <class T>
struct Codec<T, std::enable_if_t<detail::is_vector<T>::value>> {
  using Item = typename T::value_type;
  static bool read(const Value& in, T& out, std::string& why) {
    if (!in.is_array()) return why = reason::invalid_type(in, "a sequence"), false;
    out.clear();
    out.reserve(in.size());
    for (const auto& item : in)
      if (!Codec<Item>::read(item, out.emplace_back(), why)) return false;
    return true;
  }
  static void write(const T& in, Value& out) {
    out = Value::array();
    auto& items = out.get_ref<Value::array_t&>();
    items.reserve(in.size());
    for (const auto& item : in) Codec<Item>::write(item, items.emplace_back());
  }
  static void text(const T& in, TextWriter& out) {
    out.begin_array();
    for (const auto& item : in) {
      out.item();
      Codec<Item>::text(item, out);
    }
    out.end_array();
  }
  static Value schema(SchemaContext& context, bool nullable) {
    Value s = detail::type_schema("array", nullable);
    s["items"] = Codec<Item>::schema(context, false);
    return s;
  }
};

template <class T>
struct Codec<T, std::enable_if_t<detail::is_string_map<T>::value>> {
  using Item = typename T::mapped_type;
  static bool read(const Value& in, T& out, std::string& why) {
    if (!in.is_object()) return why = reason::invalid_type(in, "a map"), false;
    out.clear();
    for (const auto& [key, item] : in.items())
      if (!Codec<Item>::read(item, out[key], why)) return false;
    return true;
  }
  static void write(const T& in, Value& out) {
    out = Value::object();
    for (const auto& [key, item] : in) Codec<Item>::write(item, detail::append(out, key));
  }
  static void text(const T& in, TextWriter& out) {
    out.begin_object();
    for (const auto& [key, item] : in) {
      out.key(key);
      Codec<Item>::text(item, out);
    }
    out.end_object();
  }
  static Value schema(SchemaContext& context, bool nullable) {
    Value s = detail::type_schema("object", nullable);
    s["additionalProperties"] = Codec<Item>::schema(context, false);
    return s;
  }
};

namespace detail {
// A declared type's "$ref", or for a nullable one a choice of it and null.
Value declared_schema(SchemaContext& context, const Ops& ops, bool nullable);
}  // namespace detail

// A declared type nested in another goes through its operations, compiled in its own module.
template <class T>
struct Codec<T, std::enable_if_t<Declared<T>>> {
  static bool read(const Value& in, T& out, std::string& why) { return ops_of<T>().read(in, &out, why); }
  static void write(const T& in, Value& out) { ops_of<T>().write(&in, out); }
  static void text(const T& in, TextWriter& out) { ops_of<T>().text(&in, out); }
  static Value schema(SchemaContext& context, bool nullable) {
    return detail::declared_schema(context, ops_of<T>(), nullable);
  }
};

}  // namespace quorvel::core::json
