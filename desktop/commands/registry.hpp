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
// T or Result<T>. T is a record, enumeration or tagged union declared with QV_JSON, a list or an
// optional of one, text, a boolean, a whole number, or a JSON value passed on whole; void answers
// null. A record key reads into a declared type too. So the page's schemas come from the same
// declarations as the answers (schemas()). Until a domain registers a command, it answers that it
// is not available in this build.

#include <array>
#include <cstdint>
#include <limits>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/args.hpp"
#include "commands/call.hpp"
#include "commands/files.hpp"
#include "commands/table.hpp"
#include "core/fixed_text.hpp"
#include "core/json/codec.hpp"
#include "core/result.hpp"
#include "runtime/asio.hpp"
#include "runtime/awaiting.hpp"
#include "runtime/small_function.hpp"

namespace quorvel {
class AppState;
}

namespace quorvel::commands {

// One call on its way to a handler: the command, its payload, and the state when the handler takes it.
struct Invocation {
  std::size_t index = no_command;
  Payload payload;
  std::shared_ptr<AppState> state;
};

// What a command reads and answers, as JSON Schemas (draft 2020-12, each with its own "$defs"),
// for the page's generated calls and for tests. Made on request from the handler's types; neither
// start-up nor a call pays for them.
struct Schemas {
  nlohmann::ordered_json arguments;  // an object of the keys in order; a file command's headers
  nlohmann::ordered_json answer;
  bool raw = false;                  // a file command: the file is the call's body
  std::vector<std::string> headers;  // the request headers a file command reads
};

struct Handler {
  bool wants_state = false;
  runtime::SmallFunction<Answer(Invocation&)> now;              // commands answered at once
  // Every other command; a handler's exception comes out of its awaitable, for the caller to answer.
  runtime::SmallFunction<awaitable<Answer>(Invocation&)> task;
  Schemas (*schemas)() = nullptr;
  explicit operator bool() const { return now || task; }
};

// "invalid args `{key}` for command `{name}`: {why}"
std::string invalid_args(std::string_view command, std::string_view key, std::string_view why);
// The answer of a command whose domain does not serve it in this build.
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
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

// Text, a boolean or a whole number: a bare scalar answer.
template <class T>
constexpr bool is_plain = std::is_same_v<T, std::string> || std::is_same_v<T, bool> ||
                          (std::is_integral_v<T> && !std::is_same_v<T, char>);

// A declared record, enumeration or tagged union, or a list of them: what a record key reads.
template <class T>
constexpr bool is_record = quorvel::core::json::Declared<T>;
template <class T>
constexpr bool is_record<std::vector<T>> = quorvel::core::json::Declared<T>;

// What an answer may be: never JSON built by hand, so that its schema comes from a declaration.
template <class T>
constexpr bool is_answer = is_record<T> || is_plain<T>;
template <class T>
constexpr bool is_answer<std::vector<T>> = is_answer<T>;
template <class T>
constexpr bool is_answer<std::optional<T>> = is_answer<T>;
// Any JSON value, passed on as the server kept it (a look-up's item); its schema says nothing of it.
template <>
constexpr bool is_answer<quorvel::core::json::Value> = true;

template <class T>
constexpr bool fits(Kind kind) {
  using U = std::remove_cvref_t<T>;
  switch (kind) {
    case Kind::text: return std::is_same_v<U, std::string>;
    case Kind::text_or_null: return std::is_same_v<U, std::optional<std::string>>;
    case Kind::whole: return std::is_same_v<U, std::uint32_t>;
    case Kind::whole_or_null: return std::is_same_v<U, std::optional<std::uint32_t>>;
    case Kind::large: return std::is_same_v<U, std::uint64_t>;
    case Kind::signed_large: return std::is_same_v<U, std::int64_t>;
    case Kind::boolean: return std::is_same_v<U, bool>;
    case Kind::texts: return std::is_same_v<U, std::vector<std::string>>;
    case Kind::record:
      // A required key may still take null when the handler's type says so.
      if constexpr (is_optional<U>::value) {
        return is_record<typename U::value_type>;
      } else {
        return is_record<U>;
      }
    case Kind::record_or_null:
      if constexpr (is_optional<U>::value) {
        return is_record<typename U::value_type>;
      } else {
        return false;
      }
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
      return Answer::success(quorvel::core::json::write(value.value()));
    }
  } else {
    return Answer::success(quorvel::core::json::write(value));
  }
}

// The type a handler's value stands for: R without its awaitable and its Result.
template <class R>
using answer_type = typename result_of<typename awaited<R>::type>::type;

// A type's schema under the context that collects its definitions.
using SchemaOf = nlohmann::ordered_json (*)(quorvel::core::json::SchemaContext& context, bool nullable);

template <class T>
nlohmann::ordered_json schema_of_type(quorvel::core::json::SchemaContext& context, bool nullable) {
  return quorvel::core::json::Codec<T>::schema(context, nullable);
}

// A schema document: the root with the definitions it refers to.
inline nlohmann::ordered_json with_defs(nlohmann::ordered_json root, quorvel::core::json::SchemaContext& context) {
  // Any value's schema `true` becomes the empty schema, which says the same and can carry "$schema".
  if (root.is_boolean() && root.get<bool>()) root = nlohmann::ordered_json::object();
  root["$schema"] = quorvel::core::json::draft_2020_12;
  auto defs = context.take_defs();
  if (!defs.empty()) root["$defs"] = std::move(defs);
  return root;
}

// The schemas of a command from its declared keys, one schema per key (none for a file command)
// and the answer's (none for null). One body for every command: each command's own part is the
// list of its types' schemas.
Schemas make_schemas(std::string_view declared_keys, const SchemaOf* key_schemas, SchemaOf answer);

template <std::size_t Index, class Params, class A>
Schemas schemas_of() {
  constexpr bool raw = Keys(table[Index].keys).raw();
  static constexpr auto key_schemas = []<std::size_t... K>(std::index_sequence<K...>) {
    if constexpr (raw) {
      return std::array<SchemaOf, 0>{};
    } else {
      return std::array<SchemaOf, sizeof...(K)>{&schema_of_type<std::tuple_element_t<K, Params>>...};
    }
  }(std::make_index_sequence<std::tuple_size_v<Params>>());
  SchemaOf answer = nullptr;
  if constexpr (!std::is_void_v<A>) answer = &schema_of_type<A>;
  return make_schemas(table[Index].keys, key_schemas.data(), answer);
}

// Reads one key's value into its slot, a std::optional of the handler's parameter type; false with the
// reader's reason when it does not read. A file command's key takes the payload's bytes instead.
using ReadInto = bool (*)(Payload& payload, const nlohmann::ordered_json& value, void* slot, std::string& why);

template <class T>
bool read_into(Payload& payload, const nlohmann::ordered_json& value, void* slot, std::string& why) {
  auto& out = *static_cast<std::optional<T>*>(slot);
  if constexpr (std::is_same_v<T, RawCall>) {
    RawCall call;
    if (auto* raw = std::get_if<RawBody>(&payload)) call.body = std::move(*raw);
    out.emplace(std::move(call));
    return true;
  } else {
    auto read = ArgReader<T>::read(value);
    if (!read) {
      why = std::move(read).error().message;
      return false;
    }
    out.emplace(std::move(read).value());
    return true;
  }
}

// Reads a command's keys in order, each by its type's reader into its slot; the first one that does
// not read ends the call with the refusal sentence. One body for every command.
std::optional<std::string> read_keys(std::size_t index, Payload& payload, const ReadInto* readers, void* const* slots);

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

// Whether a handler takes its keys by value (the state aside). One that takes a key by reference may
// hold it across its waits, so its keys are kept until its task ends.
template <bool WithState, class... A>
constexpr bool keys_by_value = (!std::is_reference_v<A> && ...);
template <class First, class... A>
constexpr bool keys_by_value<true, First, A...> = (!std::is_reference_v<A> && ...);

// The readers of a handler's parameters, in order; shared by the commands whose handlers take the same.
template <class Params, class Sequence>
struct KeyReaders;
template <class Params, std::size_t... K>
struct KeyReaders<Params, std::index_sequence<K...>> {
  static constexpr ReadInto list[] = {&read_into<std::tuple_element_t<K, Params>>..., nullptr};
};

// Reads the keys of a command whose handler takes Params into their slots.
template <std::size_t Index, class Params, std::size_t... K>
std::optional<std::string> read_all(Invocation& inv, std::tuple<std::optional<std::tuple_element_t<K, Params>>...>& slots,
                                    std::index_sequence<K...> seq) {
  void* const places[] = {static_cast<void*>(&std::get<K>(slots))..., nullptr};
  return read_keys(Index, inv.payload, KeyReaders<Params, decltype(seq)>::list, places);
}

// An answer that is known before any wait: a refusal of the keys, or a handler that threw as it started.
awaitable<Answer> answered(Answer answer);
awaitable<Answer> failed_to_start(std::string_view command, const std::exception& e);

// The keys a handler holds by reference, kept until its task ends; nothing for most handlers.
using Kept = std::unique_ptr<void, void (*)(void*)>;

// Awaits a handler's value and makes its answer: one body for every handler, whatever it answers, the
// handler's type known only to the function that makes the answer of its value. An exception ends it;
// the dispatch answers it for every command at once.
awaitable<Answer> answer_when_done(runtime::AnyTask running, Kept kept);

template <class V>
runtime::AnyTask answering(awaitable<V> running) {
  if constexpr (std::is_void_v<V>) {
    return runtime::AnyTask(std::move(running),
                            [](void* out) { *static_cast<Answer*>(out) = Answer::success(nullptr); });
  } else {
    return runtime::AnyTask(std::move(running),
                            [](V&& value, void* out) { *static_cast<Answer*>(out) = answer_of(std::move(value)); });
  }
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
  template <quorvel::core::FixedText N, class R, class... A>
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
    bind<index, with_state, detail::keys_by_value<with_state, A...>, Params, R>([fn](Invocation& inv, auto&&... keys) -> R {
      if constexpr (with_state) {
        using First = std::tuple_element_t<0, std::tuple<A...>>;
        return fn(detail::state_arg<First>(inv), std::forward<decltype(keys)>(keys)...);
      } else {
        return fn(std::forward<decltype(keys)>(keys)...);
      }
    });
  }

  // A command bound to a method of a domain's service: r.add<"remove_member">(&state::Members::remove).
  // The method's parameters are the command's keys; the service is the state's own, found by
  // AppState::service<S>().
  template <quorvel::core::FixedText N, class S, class R, class... A>
  void add(R (S::*fn)(A...)) {
    constexpr std::size_t index = find(N.view());
    static_assert(index != no_command, "no command has this name");
    using Params = std::tuple<std::remove_cvref_t<A>...>;
    bind<index, true, detail::keys_by_value<false, A...>, Params, R>([fn](Invocation& inv, auto&&... keys) -> R {
      return (detail::service_on<S>(*inv.state).*fn)(std::forward<decltype(keys)>(keys)...);
    });
  }

  // A command bound to a row of a domain's service (state/through.hpp), as a method is:
  // r.add<"remove_idea">(&state::Ideas::remove_idea).
  template <quorvel::core::FixedText N, class S, class T>
    requires(!std::is_function_v<T>)
  void add(T S::*row) {
    constexpr std::size_t index = find(N.view());
    static_assert(index != no_command, "no command has this name");
    [&]<class... A>(std::tuple<A...>*) {
      using R = decltype(std::declval<const T&>()(std::declval<A>()...));
      bind<index, true, detail::keys_by_value<false, A...>, std::tuple<A...>, R>(
          [row](Invocation& inv, auto&&... keys) -> R {
            return (detail::service_on<S>(*inv.state).*row)(std::forward<decltype(keys)>(keys)...);
          });
    }(static_cast<typename T::params*>(nullptr));
  }

  const Handler& handler(std::size_t index) const { return handlers_[index]; }

  // The schemas of a registered command; none for one that is not registered.
  std::optional<Schemas> schemas(std::size_t index) const {
    const Handler& h = handlers_[index];
    if (!h) return std::nullopt;
    return h.schemas();
  }

 private:
  // Checks a handler against its command and stores it. `call(inv, keys...)` runs the handler with
  // the keys read, in order, and answers R; WithState says that it needs the application state.
  // Every form of add ends here.
  template <std::size_t Index, bool WithState, bool ByValue, class Params, class R, class F>
  void bind(F call) {
    constexpr std::size_t key_count = std::tuple_size_v<Params>;
    static_assert(key_count == Keys(table[Index].keys).size(), "the handler's parameters differ from the command's keys");
    static_assert([]<std::size_t... K>(std::index_sequence<K...> seq) {
      return detail::params_fit<Index, std::tuple_element_t<K, Params>...>(seq);
    }(std::make_index_sequence<key_count>()), "a parameter's type does not fit its key's kind (a record key reads "
                                              "into a type declared with QV_JSON, or a list of them)");
    constexpr bool at_once = table[Index].run == Run::at_once;
    static_assert(detail::awaited<R>::is_awaitable != at_once,
                  "a task command's handler answers an awaitable; one answered at once does not");
    using A = detail::answer_type<R>;
    static_assert(std::is_void_v<A> || detail::is_answer<A>,
                  "a command answers a record, enumeration or tagged union declared with QV_JSON, a list or an "
                  "optional of one, text, a boolean, a whole number or nothing; never JSON built by hand");

    Handler& h = unclaimed(Index);
    h.wants_state = WithState;
    h.schemas = &detail::schemas_of<Index, Params, A>;
    if constexpr (at_once) {
      h.now = [call](Invocation& inv) { return call_now<Index, Params>(call, inv); };
    } else {
      h.task = [call](Invocation& inv) { return start_task<Index, ByValue, Params, R>(call, inv); };
    }
  }

  template <std::size_t Index, class Params, class F>
  static Answer call_now(const F& call, Invocation& inv) {
    constexpr auto seq = std::make_index_sequence<std::tuple_size_v<Params>>();
    auto slots = make_slots<Params>(seq);
    if (auto refused = detail::read_all<Index, Params>(inv, slots, seq)) return Answer::failure(std::move(*refused));
    try {
      auto run = [&]<std::size_t... K>(std::index_sequence<K...>) -> decltype(auto) {
        return call(inv, std::move(*std::get<K>(slots))...);
      };
      if constexpr (std::is_void_v<decltype(run(seq))>) {
        run(seq);
        return Answer::success(nullptr);
      } else {
        return detail::answer_of(run(seq));
      }
    } catch (const std::exception& e) {
      return Answer::failure(handler_failed(table[Index].name, e.what()));
    }
  }

  // Reads the keys and starts the handler, then hands its value to the wait shared by every command
  // of the same handler type. A handler that takes its keys by value owns them from here on; the keys
  // of one that takes them by reference are kept with the wait.
  template <std::size_t Index, bool ByValue, class Params, class R, class F>
  static awaitable<Answer> start_task(const F& call, Invocation& inv) {
    constexpr auto seq = std::make_index_sequence<std::tuple_size_v<Params>>();
    using Slots = decltype(make_slots<Params>(seq));
    Slots local;
    Slots* slots = &local;
    detail::Kept kept(nullptr, nullptr);
    if constexpr (!ByValue) {
      slots = new Slots();
      kept = detail::Kept(slots, [](void* held) { delete static_cast<Slots*>(held); });
    }
    if (auto refused = detail::read_all<Index, Params>(inv, *slots, seq))
      return detail::answered(Answer::failure(std::move(*refused)));
    try {
      return detail::answer_when_done(detail::answering([&]<std::size_t... K>(std::index_sequence<K...>) {
        return call(inv, std::move(*std::get<K>(*slots))...);
      }(seq)), std::move(kept));
    } catch (const std::exception& e) {
      return detail::failed_to_start(table[Index].name, e);
    }
  }

  template <class Params, std::size_t... K>
  static auto make_slots(std::index_sequence<K...>) {
    return std::tuple<std::optional<std::tuple_element_t<K, Params>>...>();
  }

  // The command's handler, not yet registered. Two domains serving one command would leave one of
  // them silently unused: std::logic_error.
  Handler& unclaimed(std::size_t index);

  std::array<Handler, command_count> handlers_{};
};

// The commands of the table that a domain leaves without a handler while it registers others, in
// the table's order: a domain serves all of its commands or none.
std::vector<std::string_view> forgotten_commands(const Registry& registry);

}  // namespace quorvel::commands
