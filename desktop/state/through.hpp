#pragma once
// A use-case that is one call to the server in the organisation this device works in, declared as a
// row of its service rather than written as a method: the endpoint it calls and what follows the
// answer, in order. A command or a tool binds the row as it binds a method, and a caller calls it as
// one:
//
//   class Ideas {
//     ...
//     Through<remote::ideas::idea> find_idea{shared_};
//     Through<remote::ideas::remove, Announce<Topic::ideas>> remove_idea{shared_};
//   };
//   r.add<"remove_idea">(&Ideas::remove_idea);
//
// After the answer: Found<sentence> makes nothing (the server had none) that failure, Field<&R::list>
// answers one field of the answer, and Announce<topics...> announces the topics once the server took
// the call (for a removal, only when it removed something). A use-case with a rule of its own (a
// cache, a check, a mapping of its arguments) stays a method.

#include <array>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/result.hpp"
#include "runtime/asio.hpp"
#include "state/shared.hpp"
#include "transport/cloud.hpp"

namespace quorvel::state {

// Nothing from the server becomes this failure.
template <const char* Sentence>
struct Found {
  template <class T>
  static quorvel::core::Result<T> after(Shared&, std::optional<T>&& value) {
    if (!value) return quorvel::core::fail(Sentence);
    return std::move(*value);
  }
};

// The answer's one field.
template <auto Member>
struct Field {
  template <class T>
  static auto after(Shared&, T&& value) -> quorvel::core::Result<std::remove_cvref_t<decltype(value.*Member)>> {
    return std::move(value.*Member);
  }
};

// The topics, once the server took the call; a removal that removed nothing announces nothing.
template <quorvel::core::Topic... Topics>
struct Announce {
  template <class T>
  static quorvel::core::Result<T> after(Shared& shared, T&& value) {
    static constexpr std::array<quorvel::core::Topic, sizeof...(Topics)> topics{Topics...};
    if constexpr (std::is_same_v<T, bool>) {
      if (value) shared.announce(topics);
    } else {
      shared.announce(topics);
    }
    return std::move(value);
  }
};

namespace detail {

template <class T>
struct answered;
template <class T>
struct answered<awaitable<quorvel::core::Result<T>>> {
  using type = T;
};

// The value after the rules, each taking the one before's.
template <class T, class... Rules>
struct after_rules {
  using type = T;
};
template <class T, class First, class... Rest>
struct after_rules<T, First, Rest...> {
  using type = typename after_rules<
      typename decltype(First::after(std::declval<Shared&>(), std::declval<T&&>()))::value_type, Rest...>::type;
};

template <class T>
quorvel::core::Result<T> apply(Shared&, quorvel::core::Result<T>&& value) {
  return std::move(value);
}
template <class T, class First, class... Rest>
auto apply(Shared& shared, quorvel::core::Result<T>&& value) {
  using Next = typename after_rules<T, First>::type;
  if (!value) return apply<Next, Rest...>(shared, quorvel::core::Result<Next>(quorvel::core::fail(std::move(value).error())));
  return apply<Next, Rest...>(shared, First::after(shared, std::move(value).value()));
}

template <auto Call, class Params, class... Rules>
struct Row;
template <auto Call, class... P, class... Rules>
struct Row<Call, std::tuple<P...>, Rules...> {
  using sent = typename answered<decltype(Call(std::declval<const cloud::Scope&>(), std::declval<const P&>()...))>::type;
  using value = typename after_rules<sent, Rules...>::type;
  using params = std::tuple<P...>;

  Shared& shared;

  Task<value> operator()(P... args) const { return run(shared, std::move(args)...); }

  static Task<value> run(Shared& shared, P... args) {
    QV_CO_TRY(auto scope, shared.scope());
    QV_CO_TRY(auto answer, co_await Call(scope, args...));
    co_return apply<sent, Rules...>(shared, quorvel::core::Result<sent>(std::move(answer)));
  }
};

}  // namespace detail

template <auto Call, class... Rules>
using Through = detail::Row<Call, typename decltype(Call)::params, Rules...>;

}  // namespace quorvel::state
