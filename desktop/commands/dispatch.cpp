#include "commands/dispatch.hpp"

#include <array>

#include "app_state.hpp"
#include "base/app_handle.hpp"
#include "runtime/runtime.hpp"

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

bool Dispatch::invoke_handler(Call& call) {
  const std::size_t index = find(call.name);
  if (index == no_command) return false;

  const Command& command = table[index];
  if (command.run == Run::at_once) {
    const Handler& handler = registry_->handler(index);
    Invocation inv{index, std::move(call.payload), nullptr};
    auto respond = std::move(call.respond);
    if (!handler.now) {
      respond(Answer::failure(not_available(command.name)));
      return true;
    }
    if (handler.wants_state && !(inv.state = app_.state<AppState>())) {
      respond(Answer::failure(std::string(still_starting)));
      return true;
    }
    respond(handler.now(inv));
    return true;
  }

  // Everything else runs in a task of its own; the keys are read there, not on the caller's thread.
  runtime::spawn(
      app_.executor(),
      [registry = registry_, app = &app_, index, payload = std::move(call.payload),
       respond = std::move(call.respond)]() mutable -> awaitable<void> {
        const Handler& handler = registry->handler(index);
        Invocation inv{index, std::move(payload), nullptr};
        if (!handler.task) {
          respond(Answer::failure(not_available(table[index].name)));
          co_return;
        }
        if (handler.wants_state && !(inv.state = app->state<AppState>())) {
          respond(Answer::failure(std::string(still_starting)));
          co_return;
        }
        respond(co_await handler.task(inv));
      },
      std::string(command.name));
  return true;
}

}  // namespace quorvel::commands
