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

namespace detail {

struct RecordTable;
class DirectReader;

// One token of a text, as the direct reader hands it to a value's reader.
struct Scalar {
  enum class Kind : std::uint8_t { string, unsigned_number, integer, floating, boolean, null };
  Kind kind;
  std::string_view text = {};
  std::uint64_t unsigned_number = 0;
  std::int64_t integer = 0;
  double floating = 0;
  bool boolean = false;
};

// How a value of one type is read straight from a text into its place, with no value built. Each step
// says false where it is not sure that the type's reader (Codec::read) takes the same alike; the text
// is then read the slow way, into a value first, whose reader says why.
struct Into {
  bool (*scalar)(void* at, const Scalar& token) = nullptr;
  bool (*object)(void* at, DirectReader& reader) = nullptr;  // at its `{`, telling the reader what reads on
  bool (*array)(void* at, DirectReader& reader) = nullptr;   // at its `[`
};

// What a container's reader tells the direct reader at its start (core/json/strict.cpp).
class DirectReader {
 public:
  virtual void record(const RecordTable& table, void* at) = 0;
  // next: a fresh item at the list's end; a full list first makes room for `room` items when that is more.
  virtual void list(void* at, const Into& item, void* (*next)(void* list, std::size_t room)) = 0;
  // slot: a new member's place; none for a key given twice.
  virtual void map(void* at, const Into& item, void* (*slot)(void* map, std::string_view key)) = 0;
  virtual void value(Value& container) = 0;  // a free value, built as the strict reader builds it

 protected:
  ~DirectReader() = default;
};

// Reads a text straight into out, under the strict reader's rules; false when the slow way must
// read it, to read it alike or to say why not.
bool read_direct(const Into& into, void* out, std::string_view text, std::size_t deepest);

// Asks for the fresh memory of a long list's block of `size` bytes, past its first `used`, to be
// faulted in by large pages where the system lends them on request: a fault for each small page cost
// more than reading the records written into it.
void prefer_large_pages(const void* block, std::size_t size, std::size_t used);
template <class T>
void room_in_large_pages(const std::vector<T>& list) {
  prefer_large_pages(list.data(), list.capacity() * sizeof(T), list.size() * sizeof(T));
}

template <class T, class = void>
struct IntoOf {
  static constexpr Into into{};
};

template <>
struct IntoOf<std::string> {
  static bool scalar(void* at, const Scalar& token) {
    if (token.kind != Scalar::Kind::string) return false;
    static_cast<std::string*>(at)->assign(token.text);
    return true;
  }
  static constexpr Into into{&scalar};
};

template <>
struct IntoOf<bool> {
  static bool scalar(void* at, const Scalar& token) {
    if (token.kind != Scalar::Kind::boolean) return false;
    *static_cast<bool*>(at) = token.boolean;
    return true;
  }
  static constexpr Into into{&scalar};
};

template <class T>
struct IntoOf<T, std::enable_if_t<is_integer<T>>> {
  static bool scalar(void* at, const Scalar& token) {
    T& out = *static_cast<T*>(at);
    if (token.kind == Scalar::Kind::unsigned_number) {
      if (!fits<T>(token.unsigned_number)) return false;
      out = static_cast<T>(token.unsigned_number);
      return true;
    }
    if (token.kind != Scalar::Kind::integer || !fits<T>(token.integer)) return false;
    out = static_cast<T>(token.integer);
    return true;
  }
  static constexpr Into into{&scalar};
};

template <class T>
struct IntoOf<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool scalar(void* at, const Scalar& token) {
    T& out = *static_cast<T*>(at);
    switch (token.kind) {
      case Scalar::Kind::unsigned_number: out = static_cast<T>(static_cast<double>(token.unsigned_number)); return true;
      case Scalar::Kind::integer: out = static_cast<T>(static_cast<double>(token.integer)); return true;
      case Scalar::Kind::floating: out = static_cast<T>(token.floating); return true;
      default: return false;
    }
  }
  static constexpr Into into{&scalar};
};

template <>
struct IntoOf<Value> {
  static bool scalar(void* at, const Scalar& token) {
    Value& out = *static_cast<Value*>(at);
    switch (token.kind) {
      case Scalar::Kind::string: out = std::string(token.text); break;
      case Scalar::Kind::unsigned_number: out = token.unsigned_number; break;
      case Scalar::Kind::integer: out = token.integer; break;
      case Scalar::Kind::floating: out = token.floating; break;
      case Scalar::Kind::boolean: out = token.boolean; break;
      case Scalar::Kind::null: out = nullptr; break;
    }
    return true;
  }
  static bool object(void* at, DirectReader& reader) {
    Value& out = *static_cast<Value*>(at);
    out = Value::object();
    reader.value(out);
    return true;
  }
  static bool array(void* at, DirectReader& reader) {
    Value& out = *static_cast<Value*>(at);
    out = Value::array();
    reader.value(out);
    return true;
  }
  static constexpr Into into{&scalar, &object, &array};
};

// What holds a value that may be given or not: its place once given.
template <class T>
struct IntoGiven {
  using Inner = IntoOf<T>;
  template <class Holder>
  static bool scalar(Holder& holder, const Scalar& token) {
    if constexpr (requires { &Inner::scalar; })
      return Inner::scalar(&holder.emplace(), token);
    else
      return false;
  }
  template <class Holder>
  static bool object(Holder& holder, DirectReader& reader) {
    if constexpr (requires { &Inner::object; })
      return Inner::object(&holder.emplace(), reader);
    else
      return false;
  }
  template <class Holder>
  static bool array(Holder& holder, DirectReader& reader) {
    if constexpr (requires { &Inner::array; })
      return Inner::array(&holder.emplace(), reader);
    else
      return false;
  }
};

template <class T>
struct IntoOf<std::optional<T>> {
  using Given = IntoGiven<T>;
  static bool scalar(void* at, const Scalar& token) {
    auto& out = *static_cast<std::optional<T>*>(at);
    if (token.kind == Scalar::Kind::null) {
      out.reset();
      return true;
    }
    return Given::scalar(out, token);
  }
  static bool object(void* at, DirectReader& reader) {
    return Given::object(*static_cast<std::optional<T>*>(at), reader);
  }
  static bool array(void* at, DirectReader& reader) {
    return Given::array(*static_cast<std::optional<T>*>(at), reader);
  }
  static constexpr Into into{&scalar, &object, &array};
};

template <class T>
struct IntoOf<Clearable<T>> {
  using Given = IntoGiven<T>;
  static bool scalar(void* at, const Scalar& token) {
    auto& given = static_cast<Clearable<T>*>(at)->give();
    if (token.kind == Scalar::Kind::null) return true;
    return Given::scalar(given, token);
  }
  static bool object(void* at, DirectReader& reader) {
    return Given::object(static_cast<Clearable<T>*>(at)->give(), reader);
  }
  static bool array(void* at, DirectReader& reader) {
    return Given::array(static_cast<Clearable<T>*>(at)->give(), reader);
  }
  static constexpr Into into{&scalar, &object, &array};
};

template <class T>
struct IntoOf<T, std::enable_if_t<is_vector<T>::value && !std::is_same_v<typename T::value_type, bool>>> {
  // Lists of a few short items are common: room for them at once spares a doubling or two.
  static constexpr std::size_t first_room = std::max<std::size_t>(1, 128 / sizeof(typename T::value_type));
  static void* next(void* list, std::size_t room) {
    auto& out = *static_cast<T*>(list);
    if (out.capacity() == 0) out.reserve(first_room);
    else if (out.size() == out.capacity() && room > out.size()) {
      out.reserve(room);
      room_in_large_pages(out);
    }
    return &out.emplace_back();
  }
  static bool array(void* at, DirectReader& reader) {
    auto& out = *static_cast<T*>(at);
    out.clear();
    reader.list(&out, IntoOf<typename T::value_type>::into, &next);
    return true;
  }
  static constexpr Into into{nullptr, nullptr, &array};
};

template <class T>
struct IntoOf<T, std::enable_if_t<is_string_map<T>::value>> {
  static void* slot(void* map, std::string_view key) {
    auto [at, fresh] = static_cast<T*>(map)->try_emplace(std::string(key));
    return fresh ? &at->second : nullptr;
  }
  static bool object(void* at, DirectReader& reader) {
    auto& out = *static_cast<T*>(at);
    out.clear();
    reader.map(&out, IntoOf<typename T::mapped_type>::into, &slot);
    return true;
  }
  static constexpr Into into{nullptr, &object, nullptr};
};

}  // namespace detail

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
