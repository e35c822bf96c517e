#pragma once
// A use-case that is one call to the server in the organisation this device works in, declared as a
// row of its service rather than written as a method: the endpoint it calls and what follows the
// answer, in order (the call may also be a function of remote/ that takes the scope first). A command or
// a tool binds the row as it binds a method, and a caller calls it as one:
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
// the call (for a removal, only when it removed something); a write whose failure comes unsettled takes
// the one rule that settles it (state/issues.hpp's Settled). ThroughAccount calls in the account's scope,
// ThroughOrg in the organisation its first argument names. A use-case with a rule of its own (a cache, a
// check, a mapping of its arguments) stays a method.

#include <array>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/result.hpp"
#include "runtime/asio.hpp"
#include "runtime/awaiting.hpp"
#include "state/shared.hpp"
#include "transport/cloud.hpp"

namespace quorvel::state {

// Nothing from the server becomes this failure.
template <const auto& Sentence>
struct Found {
  template <class T>
  static quorvel::core::Result<T> after(Shared&, std::optional<T>&& value) {
    if (!value) return quorvel::core::fail(std::string(Sentence));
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

// The topics, once the server took the call; a removal that removed nothing announces nothing, but
// with AnnounceAnyway.
enum class Removal : bool { announced_when_removed, announced_anyway };
template <Removal When, quorvel::core::Topic... Topics>
struct Announcing {
  static constexpr std::array<quorvel::core::Topic, sizeof...(Topics)> topics{Topics...};
  static void done(Shared& shared) { shared.announce(topics); }
  template <class T>
  static quorvel::core::Result<T> after(Shared& shared, T&& value) {
    if constexpr (std::is_same_v<T, bool> && When == Removal::announced_when_removed) {
      if (value) shared.announce(topics);
    } else {
      shared.announce(topics);
    }
    return std::move(value);
  }
};
template <quorvel::core::Topic... Topics>
using Announce = Announcing<Removal::announced_when_removed, Topics...>;
template <quorvel::core::Topic... Topics>
using AnnounceAnyway = Announcing<Removal::announced_anyway, Topics...>;

// A call in the account's scope rather than an organisation's.
struct InAccount {};

namespace detail {

// What a call answers, and whether its failure comes unsettled (a write that its rule settles).
template <class T>
struct answered;
template <class T, class E>
struct answered<awaitable<quorvel::core::Result<T, E>>> {
  using type = T;
  static constexpr bool unsettled = !std::is_same_v<E, quorvel::core::Error>;
};

// The value after the rules, each taking the one before's; nothing stays nothing.
template <class T, class Rule>
struct step {
  using type = typename decltype(Rule::after(std::declval<Shared&>(), std::declval<T&&>()))::value_type;
};
template <class Rule>
struct step<void, Rule> {
  using type = void;
};
template <class T, class... Rules>
struct after_rules {
  using type = T;
};
template <class T, class First, class... Rest>
struct after_rules<T, First, Rest...> {
  using type = typename after_rules<typename step<T, First>::type, Rest...>::type;
};

template <class T>
quorvel::core::Result<T> apply(Shared&, quorvel::core::Result<T>&& value) {
  return std::move(value);
}
template <class T, class First, class... Rest>
auto apply(Shared& shared, quorvel::core::Result<T>&& value) {
  using Next = typename after_rules<T, First>::type;
  if (!value) {
    return apply<Next, Rest...>(shared, quorvel::core::Result<Next>(quorvel::core::fail(std::move(value).error())));
  }
  return apply<Next, Rest...>(shared, First::after(shared, std::move(value).value()));
}

// The scope of a call: the organisation this device works in, the account's, or the organisation named.
inline auto scope_of(Shared& shared, std::tuple<>) { return shared.scope(); }
inline auto scope_of(Shared& shared, InAccount) { return shared.account_scope(); }
inline auto scope_of(Shared& shared, std::string org) { return shared.scope_in(std::move(org)); }

// What follows the answer, the call's value after the rules, or nothing done for a call that answers nothing.
template <class Sent, class... Rules>
quorvel::core::Result<typename after_rules<Sent, Rules...>::type> followed(Shared& shared,
                                                                          quorvel::core::Result<Sent>&& answer) {
  if constexpr (std::is_void_v<Sent>) {
    if (answer) (Rules::done(shared), ...);
    return std::move(answer);
  } else {
    return apply<Sent, Rules...>(shared, std::move(answer));
  }
}

// The waits of the rows. A row is not a coroutine of its own: it makes its call at once and hands what
// the call answers to one of these, one body for each of the types it joins whatever the row, so that
// the rows add few frames and each frame is alike in every unit (runtime/awaiting.hpp).
template <class V>
Task<V> refused(quorvel::core::Error error) {
  co_return quorvel::core::fail(std::move(error));
}

// The answer, then what follows it.
template <class V, class X>
Task<V> followed_by(awaitable<X> sent, Shared& shared, quorvel::core::Result<V> (*follow)(Shared&, X&&)) {
  runtime::Awaiting<quorvel::core::Result<V>, X> wait(std::move(sent));
  co_await wait.start();
  co_return follow(shared, wait.value());
}

// The same for a rule that reads the scope the call was made in (an unsettled write's).
template <class V, class X, class S>
Task<V> settled_by(awaitable<X> sent, Shared& shared, S scope,
                   quorvel::core::Result<V> (*follow)(Shared&, const S&, X&&)) {
  runtime::Awaiting<quorvel::core::Result<V>, X> wait(std::move(sent));
  co_await wait.start();
  co_return follow(shared, scope, wait.value());
}

// A function of remote/ may hold its scope and arguments by reference until it answers: they are kept
// here meanwhile. One body for each of the functions' types.
template <class V, class X, class S, class... A>
Task<V> kept_call(awaitable<X> (*call)(const S&, A...), quorvel::core::Result<V> (*follow)(Shared&, const S&, X&&),
                  Shared& shared, S scope, std::remove_cvref_t<A>... args) {
  runtime::Awaiting<quorvel::core::Result<V>, X> wait(call(scope, args...));
  co_await wait.start();
  co_return follow(shared, scope, wait.value());
}

template <class Where, auto Call, class Params, class... Rules>
struct Row;
template <class Where, auto Call, class... P, class... Rules>
struct Row<Where, Call, std::tuple<P...>, Rules...> {
  using Scope = typename decltype(scope_of(std::declval<Shared&>(), std::declval<Where>()))::value_type;
  using Sent = decltype(Call(std::declval<const Scope&>(), std::declval<const P&>()...));
  using Answered = answered<Sent>;
  using sent = typename Answered::type;
  using value =
      typename std::conditional_t<Answered::unsettled, std::type_identity<sent>, after_rules<sent, Rules...>>::type;
  using params =
      std::conditional_t<std::is_same_v<Where, std::string>, std::tuple<std::string, P...>, std::tuple<P...>>;
  using Outcome = typename Sent::value_type;

  Shared& shared;

  Task<value> operator()(P... args) const
    requires(!std::is_same_v<Where, std::string>)
  {
    return run(shared, Where{}, std::move(args)...);
  }
  Task<value> operator()(std::string org, P... args) const
    requires std::is_same_v<Where, std::string>
  {
    return run(shared, std::move(org), std::move(args)...);
  }

  // An endpoint has its path and body made before it returns, so only a function keeps what it was given.
  static Task<value> run(Shared& shared, Where where, P... args) {
    auto scope = scope_of(shared, std::move(where));
    if (!scope) return refused<value>(std::move(scope).error());
    if constexpr (std::is_pointer_v<decltype(Call)>) {
      return kept_call<value>(Call, &finish, shared, std::move(scope).value(), std::move(args)...);
    } else if constexpr (Answered::unsettled) {
      auto sent = Call(scope.value(), args...);  // before the scope is moved into the wait
      return settled_by<value>(std::move(sent), shared, std::move(scope).value(), &finish);
    } else if constexpr (sizeof...(Rules) == 0) {
      return Call(scope.value(), args...);
    } else {
      return followed_by<value>(Call(scope.value(), args...), shared, &followed<sent, Rules...>);
    }
  }

  static quorvel::core::Result<value> finish(Shared& shared, const Scope& scope, Outcome&& answer) {
    if constexpr (Answered::unsettled) {
      static_assert(sizeof...(Rules) == 1, "an unsettled write takes the one rule that settles it");
      return (Rules::settle(shared, scope, std::move(answer)), ...);
    } else {
      return followed<sent, Rules...>(shared, std::move(answer));
    }
  }
};

// What a call takes after its scope: an endpoint's parameters, or a function's.
template <class C>
struct params_of {
  using type = typename C::params;
};
template <class R, class S, class... A>
struct params_of<R (*)(const S&, A...)> {
  using type = std::tuple<std::remove_cvref_t<A>...>;
};
}  // namespace detail

template <auto Call, class... Rules>
using Through = detail::Row<std::tuple<>, Call, typename detail::params_of<decltype(Call)>::type, Rules...>;
// The same in the account's scope, and in the organisation its first argument names.
template <auto Call, class... Rules>
using ThroughAccount = detail::Row<InAccount, Call, typename detail::params_of<decltype(Call)>::type, Rules...>;
template <auto Call, class... Rules>
using ThroughOrg = detail::Row<std::string, Call, typename detail::params_of<decltype(Call)>::type, Rules...>;

}  // namespace quorvel::state
