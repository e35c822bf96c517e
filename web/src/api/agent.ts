import { call } from "../ipc/call";
import { ClaudeCodeAnswer, type Guide, OpenGuideAnswer } from "../ipc/generated";

// The AI engine on this computer: whether Claude Code is installed (a version) and signed in, and
// its documentation's guides ("install" and "terminal") opened in the browser.
export const agentApi = {
  claudeCode: () => call(ClaudeCodeAnswer, "claude_code"),
  openGuide: (guide: Guide) => call(OpenGuideAnswer, "open_guide", { guide }),
};
