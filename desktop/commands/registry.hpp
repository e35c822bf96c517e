#pragma once
// Each domain registers the handlers of its commands here, by name, most of them a method of its
// service on the state:
//
//   void register_tags(Registry& r) {
//     r.add<"remove_tag">(&state::Tags::remove);  // Task<bool> Tags::remove(std::string id)
//     r.add<"pick_tag">(&pick_tag);  // Task<Tag> pick_tag(std::shared_ptr<AppState>): a dialog, then a method
//   }
//
// The name must be one of the table's, and the handler's parameters must match the command's keys
// in order and kind; both are checked when the program is built. A plain handler's first parameter
// may be the application state (std::shared_ptr<AppState> or AppState&), or it takes none at all. A task
// command's handler answers awaitable<T> or Task<T>; a command answered at once answers
// T or Result<T>. T is written with AnswerWriter<T>; void answers null. Until a domain registers a
// command, it answers that it is not available in this build.

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "commands/args.hpp"
#include "commands/call.hpp"
#include "commands/files.hpp"
#include "commands/table.hpp"
#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
class AppState;
}

namespace quorvel::commands {

// A command name as a template argument.
template <std::size_t N>
struct Name {
  char text[N]{};
  constexpr Name(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// One call on its way to a handler: the command, its payload, and the state when the handler takes it.
struct Invocation {
  std::size_t index = no_command;
  Payload payload;
  std::shared_ptr<AppState> state;
};

struct Handler {
  bool wants_state = false;
  std::function<Answer(Invocation&)> now;              // commands answered at once
  std::function<awaitable<Answer>(Invocation&)> task;  // every other command
  explicit operator bool() const { return now || task; }
};

// "invalid args `{key}` for command `{name}`: {why}"
std::string invalid_args(std::string_view command, std::string_view key, std::string_view why);
// The answer of a command whose subsystem is not in this build.
std::string not_available(std::string_view command);
// The answer when a handler ended by an exception.
std::string handler_failed(std::string_view command, std::string_view what);

namespace detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct awaited {
  static constexpr bool is_awaitable = false;
  using type = T;
};
template <class T>
struct awaited<awaitable<T>> {
  static constexpr bool is_awaitable = true;
  using type = T;
};

template <class T>
struct result_of {
  static constexpr bool fallible = false;
  using type = T;
};
template <class T>
struct result_of<quorvel::core::Result<T>> {
  static constexpr bool fallible = true;
  using type = T;
};

template <class T>
constexpr bool is_state =
    std::is_same_v<std::remove_cvref_t<T>, std::shared_ptr<AppState>> || std::is_same_v<std::remove_cvref_t<T>, AppState>;

template <class T>
constexpr bool fits(Kind kind) {
  using U = std::remove_cvref_t<T>;
  switch (kind) {
    case Kind::text: return std::is_same_v<U, std::string>;
    case Kind::text_or_null: return std::is_same_v<U, std::optional<std::string>>;
    case Kind::whole: return std::is_same_v<U, std::uint32_t>;
    case Kind::whole_or_null: return std::is_same_v<U, std::optional<std::uint32_t>>;
    case Kind::large: return std::is_same_v<U, std::uint64_t>;
    case Kind::boolean: return std::is_same_v<U, bool>;
    case Kind::texts: return std::is_same_v<U, std::vector<std::string>>;
    case Kind::record: return !is_optional<U>::value && !std::is_same_v<U, RawCall>;
    case Kind::record_or_null: return is_optional<U>::value || std::is_same_v<U, nlohmann::ordered_json>;
    case Kind::raw_body: return std::is_same_v<U, RawCall>;
  }
  return false;
}

template <std::size_t Index, class... P, std::size_t... K>
constexpr bool params_fit(std::index_sequence<K...>) {
  constexpr Keys keys(table[Index].keys);
  return (fits<P>(keys[K].kind) && ...);
}

template <class V>
Answer answer_of(V&& value) {
  using U = std::remove_cvref_t<V>;
  if constexpr (result_of<U>::fallible) {
    using T = typename result_of<U>::type;
    if (!value) return Answer::failure(std::move(value).error().message);
    if constexpr (std::is_void_v<T>) {
      return Answer::success(nullptr);
    } else {
      return Answer::success(AnswerWriter<T>::write(value.value()));
    }
  } else {
    return Answer::success(AnswerWriter<U>::write(value));
  }
}

// Reads one key of the payload into T, or answers the refusal sentence.
template <class T>
quorvel::core::Result<T> read_key(std::size_t index, const Key& key, Payload& payload) {
  const auto& command = table[index];
  if constexpr (std::is_same_v<T, RawCall>) {
    RawCall call;
    if (auto* raw = std::get_if<RawBody>(&payload)) call.body = std::move(*raw);
    return call;
  } else {
    if (std::holds_alternative<RawBody>(payload)) {
      return quorvel::core::fail(invalid_args(command.name, key.name,
                                             "command " + std::string(command.name) + " expected a value for key " +
                                                 std::string(key.name) + " but the IPC call used a bytes payload"));
    }
    const auto& object = std::get<nlohmann::ordered_json>(payload);
    const nlohmann::ordered_json* value = nullptr;
    if (object.is_object()) {
      auto found = object.find(key.name);
      if (found != object.end()) value = &*found;
    }
    if (!value) {
      if (!may_be_missing(key.kind)) {
        return quorvel::core::fail(invalid_args(
            command.name, key.name, "command " + std::string(command.name) + " missing required key " + std::string(key.name)));
      }
      static const nlohmann::ordered_json null_value;
      value = &null_value;
    }
    auto read = ArgReader<T>::read(*value);
    if (!read) return quorvel::core::fail(invalid_args(command.name, key.name, read.error().message));
    return std::move(read).value();
  }
}

// The handler's parameters without the state, as a tuple type.
template <bool WithState, class... A>
struct key_params;
template <class... A>
struct key_params<false, A...> {
  using type = std::tuple<std::remove_cvref_t<A>...>;
};
template <class First, class... A>
struct key_params<true, First, A...> {
  using type = std::tuple<std::remove_cvref_t<A>...>;
};

template <std::size_t Index, class Tuple, std::size_t... K>
std::optional<std::string> read_all(Invocation& inv, std::tuple<std::optional<std::tuple_element_t<K, Tuple>>...>& slots,
                                    std::index_sequence<K...>) {
  constexpr Keys keys(table[Index].keys);
  std::optional<std::string> refused;
  // Keys are read in order; the first one that does not read ends the call.
  (
      [&] {
        if (refused) return;
        auto r = read_key<std::tuple_element_t<K, Tuple>>(Index, keys[K], inv.payload);
        if (!r) {
          refused = std::move(r).error().message;
        } else {
          std::get<K>(slots).emplace(std::move(r).value());
        }
      }(),
      ...);
  return refused;
}

// The state's service of type S; the state's type is a parameter so that AppState need be complete
// only where a command file binds a method (and includes app_state.hpp).
template <class S, class State>
S& service_on(State& state) {
  return state.template service<S>();
}

template <class State>
decltype(auto) state_arg(Invocation& inv) {
  if constexpr (std::is_same_v<std::remove_cvref_t<State>, AppState>) {
    return (*inv.state);
  } else {
    return (inv.state);
  }
}

}  // namespace detail

class Registry {
 public:
  template <Name N, class R, class... A>
  void add(R (*fn)(A...)) {
    constexpr std::size_t index = find(N.view());
    static_assert(index != no_command, "no command has this name");
    constexpr bool with_state = [] {
      if constexpr (sizeof...(A) == 0) {
        return false;
      } else {
        return detail::is_state<std::tuple_element_t<0, std::tuple<A...>>>;
      }
    }();
    using Params = typename detail::key_params<with_state, A...>::type;
    constexpr std::size_t key_count = std::tuple_size_v<Params>;
    static_assert(key_count == Keys(table[index].keys).size(), "the handler's parameters differ from the command's keys");
    static_assert([]<std::size_t... K>(std::index_sequence<K...> seq) {
      return detail::params_fit<index, std::tuple_element_t<K, Params>...>(seq);
    }(std::make_index_sequence<key_count>()), "a parameter's type does not fit its key's kind");
    constexpr bool at_once = table[index].run == Run::at_once;
    static_assert(detail::awaited<R>::is_awaitable != at_once,
                  "a task command's handler answers an awaitable; one answered at once does not");

    Handler& h = handlers_[index];
    // Two domains serving one command would leave one of them silently unused.
    if (h) throw std::logic_error("the command " + std::string(table[index].name) + " is registered twice");
    h.wants_state = with_state;
    if constexpr (at_once) {
      h.now = [fn](Invocation& inv) { return call_now<index, with_state, Params>(fn, inv); };
    } else {
      h.task = [fn](Invocation& inv) { return call_task<index, with_state, Params>(fn, inv); };
    }
  }

  // A command bound to a method of a domain's service: r.add<"remove_member">(&state::Members::remove).
  // The method's parameters are the command's keys, checked as a plain handler's are; the service is
  // the state's own, found by AppState::service<S>().
  template <Name N, class S, class R, class... A>
  void add(R (S::*fn)(A...)) {
    // The plain form checks and claims the command; its handler then calls the method instead.
    add<N>(static_cast<R (*)(std::shared_ptr<AppState>, A...)>(nullptr));
    constexpr std::size_t index = find(N.view());
    using Params = std::tuple<std::remove_cvref_t<A>...>;
    Handler& h = handlers_[index];
    if constexpr (table[index].run == Run::at_once) {
      h.now = [fn](Invocation& inv) { return call_now<index, true, Params>(fn, inv); };
    } else {
      h.task = [fn](Invocation& inv) { return call_task<index, true, Params>(fn, inv); };
    }
  }

  const Handler& handler(std::size_t index) const { return handlers_[index]; }

 private:
  template <std::size_t Index, bool WithState, class Params, class F>
  static Answer call_now(F fn, Invocation& inv) {
    constexpr auto seq = std::make_index_sequence<std::tuple_size_v<Params>>();
    auto slots = make_slots<Params>(seq);
    if (auto refused = detail::read_all<Index, Params>(inv, slots, seq)) return Answer::failure(std::move(*refused));
    try {
      return invoke<WithState>(fn, inv, slots, seq);
    } catch (const std::exception& e) {
      return Answer::failure(handler_failed(table[Index].name, e.what()));
    }
  }

  template <std::size_t Index, bool WithState, class Params, class F>
  static awaitable<Answer> call_task(F fn, Invocation& inv) {
    constexpr auto seq = std::make_index_sequence<std::tuple_size_v<Params>>();
    auto slots = make_slots<Params>(seq);
    if (auto refused = detail::read_all<Index, Params>(inv, slots, seq)) co_return Answer::failure(std::move(*refused));
    std::optional<std::string> failed;
    try {
      co_return co_await invoke<WithState>(fn, inv, slots, seq);
    } catch (const std::exception& e) {
      failed = e.what();
    }
    co_return Answer::failure(handler_failed(table[Index].name, *failed));
  }

  template <class Params, std::size_t... K>
  static auto make_slots(std::index_sequence<K...>) {
    return std::tuple<std::optional<std::tuple_element_t<K, Params>>...>();
  }

  // Calls the handler with the state (when it takes it) and the keys read; answers its result,
  // or for a task command an awaitable of it.
  template <bool WithState, class R, class... A, class Slots, std::size_t... K>
  static auto invoke(R (*fn)(A...), Invocation& inv, Slots& slots, std::index_sequence<K...>) {
    // fn by value: a task command runs this after invoke has returned.
    auto run = [&inv, &slots, fn]() -> decltype(auto) {
      if constexpr (WithState) {
        using First = std::tuple_element_t<0, std::tuple<A...>>;
        return fn(detail::state_arg<First>(inv), std::move(*std::get<K>(slots))...);
      } else {
        return fn(std::move(*std::get<K>(slots))...);
      }
    };
    return answered<R>(std::move(run));
  }

  // The same for a method, on the service of the state.
  template <bool WithState, class S, class R, class... A, class Slots, std::size_t... K>
  static auto invoke(R (S::*fn)(A...), Invocation& inv, Slots& slots, std::index_sequence<K...>) {
    auto run = [&inv, &slots, fn]() -> decltype(auto) {
      return (detail::service_on<S>(*inv.state).*fn)(std::move(*std::get<K>(slots))...);
    };
    return answered<R>(std::move(run));
  }

  // The answer of what run() returns, awaited first for a task command.
  template <class R, class F>
  static auto answered(F run) {
    if constexpr (detail::awaited<R>::is_awaitable) {
      return [](auto call) -> awaitable<Answer> {
        using V = typename detail::awaited<R>::type;
        if constexpr (std::is_void_v<V>) {
          co_await call();
          co_return Answer::success(nullptr);
        } else {
          co_return detail::answer_of(co_await call());
        }
      }(std::move(run));
    } else {
      if constexpr (std::is_void_v<R>) {
        run();
        return Answer::success(nullptr);
      } else {
        return detail::answer_of(run());
      }
    }
  }

  std::array<Handler, command_count> handlers_{};
};

}  // namespace quorvel::commands
