#pragma once
// The one state of the window application, shared by every command, MCP tool and background task.

namespace quorvel {

class AppState {
 public:
  virtual ~AppState() = default;
};

}  // namespace quorvel
