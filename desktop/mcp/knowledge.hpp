#pragma once
// The knowledge tools' records: the member's instructions, their own folders, the files
// they uploaded and the links they gave. What the tools answer is the page's (core/knowledge). The
// tools go the assistant's road: its fetches reach only public addresses and its folders are
// never hidden ones.

#include <string>

#include "core/json/record.hpp"
#include "core/knowledge.hpp"
#include "mcp/answers.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {
class Server;
}

namespace quorvel::mcp::knowledge_sources {

namespace json = quorvel::core::json;
using quorvel::core::knowledge::File;
using quorvel::core::knowledge::Folder;
using quorvel::core::knowledge::Link;
using quorvel::core::knowledge::View;

struct InstructionsArgs {
  std::string text;
  static constexpr auto describe() {
    return json::record<InstructionsArgs>(
               "", json::field<&InstructionsArgs::text>(
                       "text", "All of the user's instructions, replacing the saved ones; an empty string removes them."))
        .closed();
  }
};
QV_JSON(InstructionsArgs);

struct FolderArgs {
  std::string path;
  static constexpr auto describe() {
    return json::record<FolderArgs>(
               "", json::field<&FolderArgs::path>("path", R"(The folder's full path: "/home/maya/Documents/Writing".)"))
        .closed();
  }
};
QV_JSON(FolderArgs);

struct IdArgs {
  std::string id;
  static constexpr auto describe() {
    return json::record<IdArgs>("", json::field<&IdArgs::id>("id", "Its id, from get_knowledge.")).closed();
  }
};
QV_JSON(IdArgs);

struct FileNameArgs {
  std::string name;
  static constexpr auto describe() {
    return json::record<FileNameArgs>(
               "", json::field<&FileNameArgs::name>("name", "The uploaded file's name, from get_knowledge."))
        .closed();
  }
};
QV_JSON(FileNameArgs);

struct LinkArgs {
  std::string url;
  static constexpr auto describe() {
    return json::record<LinkArgs>("", json::field<&LinkArgs::url>("url", "The page's web address.")).closed();
  }
};
QV_JSON(LinkArgs);

struct FileArgs {
  std::string name;
  std::string text;
  static constexpr auto describe() {
    return json::record<FileArgs>(
               "", json::field<&FileArgs::name>("name", R"(The file's name, with a text extension: "bio.md", "talks.txt".)"),
               json::field<&FileArgs::text>("text", "What the file holds."))
        .closed();
  }
};
QV_JSON(FileArgs);

}  // namespace quorvel::mcp::knowledge_sources
