/*
 * Offers the claude_desktop functions to the page as commands. Each wrapper is a coroutine that
 * awaits nothing, so its call runs to the end on the thread that resumes it. Adding and removing
 * answer with the same DesktopSetup type as asking for the status.
 */
#include "commands/all.hpp"

#include "integrations/claude_desktop.hpp"

#include "commands/registry.hpp"

namespace quorvel::commands {

namespace {

Task<claude_desktop::DesktopSetup> claude_desktop_command() { co_return claude_desktop::status(); }
Task<claude_desktop::DesktopSetup> add_to_claude_desktop() { co_return claude_desktop::add(); }
Task<claude_desktop::DesktopSetup> remove_from_claude_desktop() { co_return claude_desktop::remove(); }
Task<claude_desktop::McpConnection> mcp_connection() { co_return claude_desktop::connection(); }

}  // namespace

void register_claude_desktop_commands(Registry& registry) {
  registry.add<"claude_desktop">(&claude_desktop_command);
  registry.add<"add_to_claude_desktop">(&add_to_claude_desktop);
  registry.add<"remove_from_claude_desktop">(&remove_from_claude_desktop);
  registry.add<"mcp_connection">(&mcp_connection);
}

}  // namespace quorvel::commands
