#pragma once
// A call that only says where it goes, declared once as a constant rather than written as a function:
// its method, its answer (any type the one API-call form takes, or bool for a removal), its path with
// "{}" for each encoded text segment and "{n}" for each number, and its body. It is called as a function
// was, with the scope, the segments in order, then what the body takes:
//
//   // GET "/ideas/" + id; nothing when the server has no such idea.
//   inline constexpr Get<std::optional<records::Idea>, "/ideas/{}"> idea;
//   // PUT "/ideas/" + id + "/place" with {groupId, index}.
//   inline constexpr Put<std::optional<records::Idea>, "/ideas/{}/place",
//                        Keys<Key<"groupId">, Key<"index", std::uint32_t>>> move;
//
//   co_await remote::ideas::idea(scope, id);
//
// A body is Whole<R> (the record written), Keys<...> (an object of the given values, in order), Made<f>
// (what f makes of its one parameter), Json (a value given as it stands), Empty ({}) or none. A call
// whose answer is a list in its record names the list, Listed<&Record::list>, and answers the list.
// Whatever needs more (a query, a limit of its own, a step between two calls) stays a function.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/fixed_text.hpp"
#include "core/json/codec.hpp"
#include "runtime/awaiting.hpp"
#include "transport/api.hpp"

namespace quorvel::remote {

// One key of a body and the type of the value it is given.
template <quorvel::core::FixedText Name, class T = std::string>
struct Key {
  using type = T;
  static constexpr std::string_view name = Name.view();
};

// A key's value as JSON: a declared record or enumeration in its written form.
template <class T>
nlohmann::ordered_json value_of(const T& value) {
  if constexpr (core::json::Declared<T>) {
    return core::json::write(value);
  } else {
    return value;
  }
}

template <class... K>
struct Keys {
  using params = std::tuple<typename K::type...>;
  static nlohmann::ordered_json body(const typename K::type&... values) {
    auto made = nlohmann::ordered_json::object();
    ((made[std::string(K::name)] = value_of(values)), ...);
    return made;
  }
};

template <class R>
struct Whole {
  using params = std::tuple<R>;
  static nlohmann::ordered_json body(const R& record) { return core::json::write(record); }
};

namespace detail {
template <class F>
struct maker_of;
template <class R, class P>
struct maker_of<R (*)(P)> {
  using param = std::remove_cvref_t<P>;
};
}  // namespace detail

template <auto F>
struct Made {
  using params = std::tuple<typename detail::maker_of<decltype(F)>::param>;
  static nlohmann::ordered_json body(const typename detail::maker_of<decltype(F)>::param& value) { return F(value); }
};

struct Json {
  using params = std::tuple<nlohmann::ordered_json>;
  static const nlohmann::ordered_json& body(const nlohmann::ordered_json& value) { return value; }
};

struct Empty {
  using params = std::tuple<>;
  static nlohmann::ordered_json body() { return nlohmann::ordered_json::object(); }
};

struct NoBody {
  using params = std::tuple<>;
};

// An answer whose record holds one list: the list is the answer.
template <auto List>
struct Listed {
  static constexpr auto list = List;
};

namespace detail {

template <class T>
struct list_record;
template <class C, class T>
struct list_record<T C::*> {
  using record = C;
  using list = T;
};

template <class A>
struct Asked {
  using type = A;  // what the form is asked for
};
template <auto List>
struct Asked<Listed<List>> {
  using type = typename list_record<decltype(List)>::record;
  using answer = typename list_record<decltype(List)>::list;
};

// The segments of a path: a text for each "{}", a number for each "{n}".
template <quorvel::core::FixedText Path>
constexpr std::size_t segment_count() {
  std::size_t count = 0;
  const auto p = Path.view();
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    if (p[i] == '{') ++count;
  return count;
}
template <quorvel::core::FixedText Path>
constexpr std::array<bool, segment_count<Path>()> numbered_segments() {
  std::array<bool, segment_count<Path>()> numbered{};
  std::size_t at = 0;
  const auto p = Path.view();
  for (std::size_t i = 0; i + 1 < p.size(); ++i)
    if (p[i] == '{') numbered[at++] = p[i + 1] == 'n';
  return numbered;
}
template <quorvel::core::FixedText Path, std::size_t... I>
auto segment_types(std::index_sequence<I...>)
    -> std::tuple<std::conditional_t<numbered_segments<Path>()[I], std::uint32_t, std::string>...>;
template <quorvel::core::FixedText Path>
using Segments = decltype(segment_types<Path>(std::make_index_sequence<segment_count<Path>()>()));

inline void put_segment(std::string& out, const std::string& text) { out += encode(text); }
inline void put_segment(std::string& out, std::uint32_t number) { out += std::to_string(number); }

// The path with each segment put in its place.
template <quorvel::core::FixedText Path, class... S>
std::string filled(const S&... segments) {
  const auto p = Path.view();
  if constexpr (sizeof...(S) == 0) {
    return std::string(p);
  } else {
    std::string out;
    std::size_t from = 0;
    auto next = [&](const auto& segment) {
      const auto open = p.find('{', from);
      out.append(p.substr(from, open - from));
      put_segment(out, segment);
      from = p.find('}', open) + 1;
    };
    (next(segments), ...);
    out.append(p.substr(from));
    return out;
  }
}

// Compiled in every unit that calls for the list, so it awaits through runtime::Awaiting.
template <class A, class X>
awaitable<quorvel::core::Result<typename Asked<A>::answer>> listed(awaitable<X> asked) {
  runtime::Awaiting<quorvel::core::Result<typename Asked<A>::answer>, X> wait(std::move(asked));
  co_await wait.start();
  QV_CO_TRY(auto record, wait.value());
  co_return std::move(record.*A::list);
}

template <class Self, class Segments, class Params>
struct Callable;
template <class Self, class... S, class... P>
struct Callable<Self, std::tuple<S...>, std::tuple<P...>> {
  using params = std::tuple<S..., P...>;
  template <class Scope>
  auto operator()(const Scope& scope, const S&... segments, const P&... body) const {
    return Self::send(scope, filled<Self::path>(segments...), body...);
  }
};

}  // namespace detail

template <Method M, class A, quorvel::core::FixedText Path, class Body = NoBody>
struct Endpoint
    : detail::Callable<Endpoint<M, A, Path, Body>, detail::Segments<Path>, typename Body::params> {
  static constexpr quorvel::core::FixedText path = Path;
  template <class Scope, class... P>
  static auto send(const Scope& scope, const std::string& where, const P&... values) {
    using Sent = typename detail::Asked<A>::type;
    if constexpr (std::is_same_v<A, bool>) {
      static_assert(M == Method::del, "only a removal answers whether it removed");
      return removed(scope, where);
    } else if constexpr (!std::is_same_v<Sent, A>) {
      return detail::listed<A>(send_as<Sent>(scope, where, values...));
    } else {
      return send_as<Sent>(scope, where, values...);
    }
  }

 private:
  template <class T, class Scope, class... P>
  static Answered<T> send_as(const Scope& scope, const std::string& where, const P&... values) {
    if constexpr (M == Method::get) return get<T>(scope, where);
    else if constexpr (M == Method::del) return del<T>(scope, where);
    else if constexpr (M == Method::post) return post<T>(scope, where, Body::body(values...));
    else return put<T>(scope, where, Body::body(values...));
  }
};

template <class A, quorvel::core::FixedText Path>
using Get = Endpoint<Method::get, A, Path>;
template <class A, quorvel::core::FixedText Path, class Body = Empty>
using Post = Endpoint<Method::post, A, Path, Body>;
template <class A, quorvel::core::FixedText Path, class Body>
using Put = Endpoint<Method::put, A, Path, Body>;
// DELETE: true when removed, false when the server had nothing there.
template <quorvel::core::FixedText Path>
using Remove = Endpoint<Method::del, bool, Path>;
template <class A, quorvel::core::FixedText Path>
using Delete = Endpoint<Method::del, A, Path>;

}  // namespace quorvel::remote
