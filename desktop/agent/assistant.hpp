#pragma once
// The chat agent runner's shared object: the connection, the knowledge and skills stores, the change
// announcer, and the chats whose answer is being written. Chats come with the chat work.

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "state/announce.hpp"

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
  Assistant(std::shared_ptr<Cloud> cloud, std::shared_ptr<knowledge::Store> knowledge,
            std::shared_ptr<skills::Store> skills, Announcer announce)
      : cloud(std::move(cloud)), knowledge(std::move(knowledge)), skills(std::move(skills)), announce(announce) {}

  // Whether any chat's answer is being written now.
  bool answering() {
    std::lock_guard guard(lock);
    return !answering_chats.empty();
  }

  std::shared_ptr<Cloud> cloud;
  std::shared_ptr<knowledge::Store> knowledge;
  std::shared_ptr<skills::Store> skills;
  Announcer announce;

  std::mutex lock;
  std::set<std::string> answering_chats;  // under lock
};

}  // namespace quorvel
