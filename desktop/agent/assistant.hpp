#pragma once
// The chat agent runner's shared object: the connection, the knowledge and skills stores, the change
// announcer, the runtime the turns run on, and the chats whose answer is being written. Also the
// assistant's turn: one answer to one message the member wrote in a chat.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/announce.hpp"
#include "core/chats.hpp"
#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
class Cloud;
namespace knowledge {
class Store;
}
namespace skills {
class Store;
}

class Assistant {
 public:
  Assistant(asio::any_io_executor executor, std::shared_ptr<Cloud> cloud, std::shared_ptr<knowledge::Store> knowledge,
            std::shared_ptr<skills::Store> skills, Announcer announce)
      : executor(std::move(executor)),
        cloud(std::move(cloud)),
        knowledge(std::move(knowledge)),
        skills(std::move(skills)),
        announce(announce) {}

  // Whether any chat's answer is being written now.
  bool answering() {
    std::lock_guard guard(lock);
    return !answering_chats.empty();
  }

  asio::any_io_executor executor;
  std::shared_ptr<Cloud> cloud;
  std::shared_ptr<knowledge::Store> knowledge;
  std::shared_ptr<skills::Store> skills;
  Announcer announce;
  // The MCP configuration a run is given; this executable's own when unset. Tests name another.
  std::function<quorvel::core::Result<std::string>()> mcp_config;

  std::mutex lock;
  std::set<std::string> answering_chats;  // under lock
};

namespace assistant {

struct KnowledgeView;

// One message the user wrote, to be answered in its chat.
struct Turn {
  std::string chat_id;
  std::string text;
  std::vector<core::chats::Image> pictures;
  bool brought_files = false;
  // The sentences of the message's files that could not be kept: the turn then fails with them
  // rather than answering without files the message names.
  std::vector<std::string> refused_files;
};

// Answers the turn in the background; the chat is in the answering set until the answer is posted.
void start(std::shared_ptr<Assistant> state, Turn turn);
// Runs the agent on the turn and posts its answer, or one error message, to the chat; then releases
// the chat and announces `chats`. It never fails: every failure becomes the chat's error message.
Task<void> answer(std::shared_ptr<Assistant> state, Turn turn);

// What the prompt shows of the member's material: the kept files, the kept links, and each of the
// member's folders that the engine may read here (knowledge::usable_folders, else those given) with
// the start of its walk. Blocks on the file system.
quorvel::core::Result<KnowledgeView> knowledge_view(const knowledge::Store& store);
quorvel::core::Result<KnowledgeView> knowledge_view(const knowledge::Store& store,
                                                    const std::vector<std::filesystem::path>& folders);

}  // namespace assistant

}  // namespace quorvel
