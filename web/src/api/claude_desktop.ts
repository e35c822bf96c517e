import { call } from "../ipc/call";
import {
  AddToClaudeDesktopAnswer,
  ClaudeDesktopAnswer,
  McpConnectionAnswer,
  RemoveFromClaudeDesktopAnswer,
} from "../ipc/generated";

// Whether the desktop AI app's configuration names this copy, and the text to add by hand.
export const claudeDesktopApi = {
  state: () => call(ClaudeDesktopAnswer, "claude_desktop"),
  add: () => call(AddToClaudeDesktopAnswer, "add_to_claude_desktop"),
  remove: () => call(RemoveFromClaudeDesktopAnswer, "remove_from_claude_desktop"),
  connection: () => call(McpConnectionAnswer, "mcp_connection"),
};
