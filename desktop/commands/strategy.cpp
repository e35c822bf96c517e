/*
 * Binds the names of the strategy commands to the service that carries them out. Most names go
 * straight to a member function of the service; the two version lists pass through functions here
 * that fix the page size, so a caller gives only the place to start from.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/strategy.hpp"

namespace quorvel::commands {

namespace {

using Service = state::Strategy;

// The page pages through the versions 20 at a time.
constexpr std::uint32_t versions_page = 20;

// Without from, the service asks for the first page; otherwise from is the next value of an
// earlier page.
Task<Service::History<Service::OrgStrategy>> strategy_versions(AppState& state, std::optional<std::string> from) {
  return state.service<state::Strategy>().strategy_versions(std::move(from), versions_page);
}

Task<Service::History<Service::MemberStrategy>> own_strategy_versions(AppState& state,
                                                                      std::optional<std::string> from) {
  return state.service<state::Strategy>().own_strategy_versions(std::move(from), versions_page);
}

}  // namespace

void register_strategy_commands(Registry& r) {
  r.add<"strategy">(&Service::strategy);
  r.add<"strategy_draft">(&Service::strategy_draft);
  r.add<"save_strategy_draft">(&Service::save_strategy_draft);
  r.add<"discard_strategy_draft">(&Service::discard_strategy_draft);
  r.add<"save_strategy">(&Service::save_strategy);
  // Without Service:: this is the function above, which keeps the limit out of the command's
  // arguments. Binding the service's own method would expose it.
  r.add<"strategy_versions">(&strategy_versions);
  r.add<"delete_strategy_version">(&Service::delete_strategy_version);
  r.add<"own_strategy">(&Service::own_strategy);
  r.add<"own_strategy_draft">(&Service::own_strategy_draft);
  r.add<"save_own_strategy_draft">(&Service::save_own_strategy_draft);
  r.add<"discard_own_strategy_draft">(&Service::discard_own_strategy_draft);
  r.add<"save_own_strategy">(&Service::save_own_strategy);
  r.add<"own_strategy_versions">(&own_strategy_versions);
  r.add<"delete_own_strategy_version">(&Service::delete_own_strategy_version);
  r.add<"member_strategy">(&Service::member_strategy);
  r.add<"brief">(&Service::brief);
  r.add<"check_text">(&Service::check_text);
}

}  // namespace quorvel::commands
