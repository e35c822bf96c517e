/*
 * Takes a page's call from its name to its answer. invoke_handler finds the command in the table,
 * then runs its handler on the calling thread or spawns a task for it on the app's executor; a
 * payload that read_keys can't turn into the handler's arguments yields a refusal sentence. A call
 * that needs the application state before it exists waits on the gate, if one was set. The
 * remaining functions describe a command's keys and answer as schemas and catch commands bound
 * twice or left out.
 */
#include "commands/dispatch.hpp"

#include <array>
#include <cstdint>
#include <limits>

#include "app_state.hpp"
#include "base/app_handle.hpp"
#include "runtime/main_thread.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sync.hpp"

namespace quorvel::commands {

std::string invalid_args(std::string_view command, std::string_view key, std::string_view why) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(why);
}

std::string not_available(std::string_view command) {
  return "The command " + std::string(command) + " is not available in this build.";
}

std::string handler_failed(std::string_view command, std::string_view what) {
  return "The command " + std::string(command) + " failed unexpectedly: " + std::string(what);
}

namespace detail {

awaitable<Answer> answered(Answer answer) { co_return std::move(answer); }

// kept is unused but must stay a parameter taken by value: it then lives in the coroutine's frame
// until run_into is done, so what it holds outlives the running task.
awaitable<Answer> answer_when_done(runtime::AnyTask running, [[maybe_unused]] Kept kept) {
  Answer answer;
  co_await runtime::run_into(std::move(running), &answer);
  co_return answer;
}

// Not a coroutine itself, so the sentence is built from e before it returns; a coroutine body
// would start only when awaited, when the exception may be gone.
awaitable<Answer> failed_to_start(std::string_view command, const std::exception& e) {
  return answered(Answer::failure(handler_failed(command, e.what())));
}

// Fills slots[k] with readers[k] in the order the keys are declared and gives nothing when all
// were read. The first refusal ends the loop, so later slots stay unwritten.
std::optional<std::string> read_keys(std::size_t index, Payload& payload, const ReadInto* readers, void* const* slots) {
  const Command& command = table[index];
  const Keys keys(command.keys);
  static const nlohmann::ordered_json null_value;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const Key& key = keys[k];
    std::string why;
    if (key.kind == Kind::raw_body) {
      readers[k](payload, null_value, slots[k], why);
      continue;
    }
    // Bytes have no members to look up; refusing them here also keeps std::get below from throwing
    // on the wrong alternative.
    if (std::holds_alternative<RawBody>(payload)) {
      return invalid_args(command.name, key.name,
                          "command " + std::string(command.name) + " expected a value for key " + std::string(key.name) +
                              " but the IPC call used a bytes payload");
    }
    const auto& object = std::get<nlohmann::ordered_json>(payload);
    const nlohmann::ordered_json* value = nullptr;
    // A payload that is not an object, such as null, counts as one without members: a command
    // without keys still runs, while a required key is reported as missing.
    if (object.is_object()) {
      auto found = object.find(key.name);
      if (found != object.end()) value = &*found;
    }
    if (!value) {
      if (!may_be_missing(key.kind)) {
        return invalid_args(command.name, key.name,
                            "command " + std::string(command.name) + " missing required key " + std::string(key.name));
      }
      value = &null_value;
    }
    if (!readers[k](payload, *value, slots[k], why)) return invalid_args(command.name, key.name, why);
  }
  return std::nullopt;
}

// Builds one schema for the arguments and one for the answer, each with its own context, so the
// definitions gathered for one don't turn up in the other.
Schemas make_schemas(std::string_view declared_keys, const SchemaOf* key_schemas, SchemaOf answer) {
  using json = nlohmann::ordered_json;
  namespace records = quorvel::core::json;
  const Keys keys(declared_keys);
  Schemas out;
  records::SchemaContext arguments;
  json properties = json::object();
  json required = json::array();
  if (keys.raw()) {
    out.raw = true;
    // Splits the header list at its commas: "x-upload,x-name" gives x-upload, then x-name, and the
    // empty rest ends the loop.
    for (std::string_view rest = keys.headers(); !rest.empty();) {
      auto comma = rest.find(',');
      out.headers.emplace_back(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    for (const auto& header : out.headers) {
      properties[header] = json{{"type", "string"}};
      required.push_back(header);
    }
  } else {
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const Key& key = keys[k];
      json schema = key_schemas[k](arguments, false);
      // A u32 key says its upper bound.
      if (key.kind == Kind::whole || key.kind == Kind::whole_or_null)
        schema["maximum"] = std::numeric_limits<std::uint32_t>::max();
      properties[std::string(key.name)] = std::move(schema);
      if (!may_be_missing(key.kind)) required.push_back(std::string(key.name));
    }
  }
  json object{{"type", "object"}, {"properties", std::move(properties)}};
  if (!required.empty()) object["required"] = std::move(required);
  // Stricter than read_keys, which passes over members that no key names.
  object["additionalProperties"] = false;
  out.arguments = with_defs(std::move(object), arguments);

  records::SchemaContext answer_context;
  out.answer = with_defs(answer ? answer(answer_context, false) : json{{"type", "null"}}, answer_context);
  return out;
}

}  // namespace detail

// Hands out the slot to be filled and throws if it is taken, so a second handler can't silently
// replace the first.
Handler& Registry::unclaimed(std::size_t index) {
  Handler& h = handlers_[index];
  if (h) throw std::logic_error("the command " + std::string(table[index].name) + " is registered twice");
  return h;
}

// The first pass marks the domains with at least one handler, the second lists the commands in
// those domains that have none. A domain without handlers is left out entirely.
std::vector<std::string_view> forgotten_commands(const Registry& registry) {
  std::array<bool, domain_count> registers{};
  for (std::size_t i = 0; i < command_count; ++i)
    if (registry.handler(i)) registers[static_cast<std::size_t>(table[i].domain)] = true;
  std::vector<std::string_view> forgotten;
  for (std::size_t i = 0; i < command_count; ++i) {
    if (registers[static_cast<std::size_t>(table[i].domain)] && !registry.handler(i))
      forgotten.push_back(table[i].name);
  }
  return forgotten;
}

Dispatch::Dispatch(AppHandle& app, std::shared_ptr<const Registry> registry)
    : app_(app), registry_(std::move(registry)) {}

// When this gives true, payload and respond have been moved out of the call, so the caller must
// not use them again.
bool Dispatch::invoke_handler(Call& call) {
  const std::size_t index = find(call.name);
  if (index == no_command) return false;

  const Command& command = table[index];
  if (command.run == Run::at_once) {
    const Handler& handler = registry_->handler(index);
    Invocation inv{index, std::move(call.payload), nullptr};
    auto respond = std::move(call.respond);
    // Checked before the state, so a command without a handler is answered right away instead of
    // waiting for start-up.
    if (!handler.now) {
      respond(Answer::failure(not_available(command.name)));
      return true;
    }
    if (handler.wants_state && !(inv.state = app_.state<AppState>())) {
      if (!state_built_ || state_built_->is_open()) {
        respond(Answer::failure(std::string(still_starting)));
        return true;
      }
      // Answered once the state is built, back on the thread that called when that was the main one.
      runtime::spawn(
          app_.executor(),
          [built = state_built_, registry = registry_, app = &app_, inv = std::move(inv), respond = std::move(respond),
           on_main = app_.main_thread().is_main_thread()]() mutable -> awaitable<void> {
            co_await built->wait();
            // Owns all it needs except the app, since a posted answer may run after this coroutine
            // has ended. The state is looked up again because the gate opens with or without one.
            auto answer = [registry, app, inv = std::move(inv), respond = std::move(respond)]() mutable {
              if ((inv.state = app->state<AppState>())) respond(registry->handler(inv.index).now(inv));
              else respond(Answer::failure(std::string(still_starting)));
            };
            if (on_main) app->main_thread().post(std::move(answer));
            else answer();
          },
          std::string(command.name));
      return true;
    }
    respond(handler.now(inv));
    return true;
  }

  // Everything else runs in a task of its own; the keys are read there, not on the caller's thread.
  runtime::spawn(
      app_.executor(),
      [registry = registry_, app = &app_, built = state_built_, index, payload = std::move(call.payload),
       respond = std::move(call.respond)]() mutable -> awaitable<void> {
        // The task's own share of the registry keeps this reference valid across the waits below.
        const Handler& handler = registry->handler(index);
        Invocation inv{index, std::move(payload), nullptr};
        if (!handler.task) {
          respond(Answer::failure(not_available(table[index].name)));
          co_return;
        }
        if (handler.wants_state && !(inv.state = app->state<AppState>()) && built && !built->is_open()) {
          co_await built->wait();
          inv.state = app->state<AppState>();
        }
        if (handler.wants_state && !inv.state) {
          respond(Answer::failure(std::string(still_starting)));
          co_return;
        }
        auto running = handler.task(inv);
        // A handler that ends by an exception, whichever it is, is answered here.
        std::optional<Answer> answer;
        try {
          answer = co_await std::move(running);
        } catch (const std::exception& e) {
          answer = Answer::failure(handler_failed(table[index].name, e.what()));
        }
        // Outside the try block, so an exception thrown by respond can't lead to a second answer.
        respond(std::move(*answer));
      },
      std::string(command.name));
  return true;
}

}  // namespace quorvel::commands
