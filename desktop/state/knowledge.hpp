#pragma once
// The knowledge service: the member's uploaded files, saved links, own folders and instructions,
// and the view that gathers them. Every operation takes the knowledge scope first, which is refused
// while this computer's data moves to the cloud; a change announces `knowledge` (the instructions,
// a member setting, announce `settings`). Bodies the assistant's tools call with who asks have a
// `_for` twin.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/knowledge.hpp"
#include "knowledge/asker.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
namespace cloud {
struct Scope;
}
}  // namespace quorvel

namespace quorvel::state {

struct Shared;

inline constexpr std::string_view data_is_moving = "Your data is moving to the cloud. Try again once it's done.";

class Knowledge {
 public:
  // `moving` reads the move flag without waiting: true while local data moves to the server.
  Knowledge(Shared& shared, std::function<bool()> moving) : shared_(shared), moving_(std::move(moving)) {}

  // The scope of one organisation call for a knowledge operation.
  Task<cloud::Scope> knowledge_scope();

  // Files (knowledge.cpp). The command's dialog, then the chosen paths kept in order.
  Task<std::vector<core::knowledge::File>> choose_knowledge_files();
  Task<std::vector<core::knowledge::File>> keep_files(std::vector<std::filesystem::path> paths);
  Task<bool> remove_knowledge_file(std::string name);
  // A text given whole (the assistant's), kept as one file after the mirror is brought in step.
  Task<core::knowledge::File> add_knowledge_file(std::string name, std::string text);

  // The view and the instructions (knowledge.cpp).
  Task<core::knowledge::View> knowledge();
  Task<void> set_instructions(std::string text);

  // Links (knowledge_links.cpp).
  Task<core::knowledge::Link> add_link(std::string url);
  Task<core::knowledge::Link> add_link_for(knowledge::Asker asker, std::string url);
  Task<core::knowledge::Link> refresh_link(std::string id);
  Task<core::knowledge::Link> refresh_link_for(knowledge::Asker asker, std::string id);
  Task<bool> remove_link(std::string id);

  // Folders (knowledge_folders.cpp).
  Task<std::optional<core::knowledge::Folder>> choose_knowledge_folder();
  Task<core::knowledge::Folder> add_knowledge_folder(std::string path);
  Task<bool> remove_knowledge_folder(std::string path);

 private:
  Shared& shared_;
  std::function<bool()> moving_;
};

}  // namespace quorvel::state
