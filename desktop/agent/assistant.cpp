#include "agent/assistant.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "connection/cloud.hpp"
#include "core/texts.hpp"
#include "knowledge/reader.hpp"
#include "knowledge/store.hpp"
#include "knowledge/walk.hpp"
#include "remote/chats.hpp"
#include "remote/settings.hpp"
#include "runtime/at_once.hpp"
#include "runtime/runtime.hpp"
#include "skills/frontmatter.hpp"
#include "skills/mirror.hpp"
#include "skills/paths.hpp"
#include "skills/sandbox.hpp"
#include "skills/store.hpp"
#include "storage/file_system.hpp"
#include "storage/logs.hpp"

namespace quorvel::assistant {

namespace fs = std::filesystem;
using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::Topic;

namespace {

// The turn's own sentences; {error} is the system's text.
namespace sentences {
std::string no_chat(const std::string& id) { return "no chat with id " + id; }
std::string no_chats_id(const std::string& id) { return id + " is no chat's id"; }
std::string no_scratch(const std::error_code& ec) { return "The skills' scratch folder can't be made: " + ec.message(); }
std::string no_github_skill(std::string_view error) { return "The GitHub skill can't be written: " + std::string(error); }
std::string no_executable(std::string_view error) { return "could not find the app's executable: " + std::string(error); }
}  // namespace sentences

bool is_directory(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void start(std::shared_ptr<Assistant> state, Turn turn) {
  auto ex = state->executor;
  runtime::spawn(
      ex,
      [state = std::move(state), turn = std::move(turn)]() mutable -> awaitable<void> {
        auto answered = co_await answer(std::move(state), std::move(turn));
        (void)answered;
      },
      "assistant turn");
}

Task<void> answer(std::shared_ptr<Assistant> state, Turn turn) {
  (void)state;
  (void)turn;
  co_return Result<void>();
}

}  // namespace quorvel::assistant
