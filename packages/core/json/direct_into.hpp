#pragma once
// How each value is read straight from a text into its place, with no value built first: the
// scalars', optionals' and containers' parts, and the direct reader they speak to. Reach it through
// core/json/codec.hpp.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/json/value_codecs.hpp"

namespace quorvel::core::json {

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
// From this size a block is its own mapping and may be faulted in by large pages of this size.
inline constexpr std::size_t large_pages_from = std::size_t(32) << 20;
inline constexpr std::size_t large_page = std::size_t(2) << 20;
void prefer_large_pages(const void* block, std::size_t size, std::size_t used);
// A block inside an arena (from 4 MiB, below large_pages_from) faulted in by large pages while it is
// filled, the ask taken back once it is: the large pages faulted stay with the block, and the arena's
// memory, once the block is freed, is faulted in by small pages again, as the rest of the arena is.
inline constexpr std::size_t large_pages_while_filled_from = std::size_t(4) << 20;
class LargePagesWhileFilled {
 public:
  LargePagesWhileFilled() = default;
  LargePagesWhileFilled(const LargePagesWhileFilled&) = delete;
  LargePagesWhileFilled& operator=(const LargePagesWhileFilled&) = delete;
  ~LargePagesWhileFilled() { filled(); }
  // The block of `size` bytes, its first `used` written already; an earlier block's ask is taken back
  // first. A block mapped on its own is left to prefer_large_pages, for good.
  void filling(const void* block, std::size_t size, std::size_t used);
  void filled();

 private:
  std::uintptr_t begin_ = 0;
  std::uintptr_t end_ = 0;
};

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

}  // namespace quorvel::core::json
