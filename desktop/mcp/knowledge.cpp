/*
 * Registers the knowledge tools, each as a name, a description for the assistant and a binding to
 * one state::Knowledge use-case. There are no handlers here: a call's arguments are decoded into a
 * record, the chosen fields are passed to the use-case, and its result is answered as it is or
 * reshaped. What may be read, saved or fetched is decided behind those use-cases.
 */
#include "mcp/knowledge.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/main_tools.hpp"
#include "state/knowledge.hpp"

namespace quorvel::mcp::knowledge_sources {

// Needs the codec, which is why these stand here and not beside the records in the header.
QV_JSON_DEFINE(InstructionsArgs)
QV_JSON_DEFINE(FolderArgs)
QV_JSON_DEFINE(IdArgs)
QV_JSON_DEFINE(FileNameArgs)
QV_JSON_DEFINE(LinkArgs)
QV_JSON_DEFINE(FileArgs)

}  // namespace quorvel::mcp::knowledge_sources

namespace quorvel::mcp {

// In call<>, the use-case comes first and then what it is given, in the order of its parameters:
// add_knowledge_file gets the name, then the text. Both are strings, so a swap could go unnoticed
// by the compiler. as<Changed> turns a removal's yes or no into {"changed":true} or
// {"changed":false}, and said<"Saved."> answers a fixed message.
std::vector<Route> knowledge_tools() {
  using namespace knowledge_sources;
  // Both link fetches get Asker::assistant through fixed<>, not from an argument, so a caller
  // cannot choose another asker. With it, an address inside this computer or its local network is
  // refused.
  return {
      tool("get_knowledge",
           "Everything the app's AI engine knows about the user, whose LinkedIn account it writes for: their "
           "instructions, followed in everything written for them; their folders, which it only ever reads; the "
           "files they uploaded; and the links they gave, each saved once.",
           call<&state::Knowledge::knowledge>),
      tool("set_instructions",
           "Replaces the user's instructions, followed in everything the app writes for them; an empty text "
           "removes them. Read the current ones with get_knowledge first, and change only what the user asked.",
           call<&state::Knowledge::set_instructions, &InstructionsArgs::text>, said<"Saved.">),
      tool("add_knowledge_folder",
           "Lets the app's AI engine read a folder of the user's, where it is, for what it holds about them. It "
           "is only ever read, never written to. Not the whole disk or home folder.",
           call<&state::Knowledge::add_knowledge_folder, &FolderArgs::path>),
      tool("remove_knowledge_folder",
           "Stops the app's AI engine reading one of the user's folders, by its path as get_knowledge lists it; "
           "nothing in it is touched.",
           call<&state::Knowledge::remove_knowledge_folder, &FolderArgs::path>, as<Changed>),
      tool("add_knowledge_file",
           "Saves a text file about the user in the app's own knowledge (a bio, notes, a talk's transcript), "
           "under its name, or \"name (2).md\" when taken. At most 10 MB.",
           call<&state::Knowledge::add_knowledge_file, &FileArgs::name, &FileArgs::text>),
      tool("remove_knowledge_file",
           "Deletes a file the user uploaded to the app's own knowledge.",
           call<&state::Knowledge::remove_knowledge_file, &FileNameArgs::name>, as<Changed>),
      tool("add_link",
           "Fetches a web page about the user (their site, an interview, a talk) and saves it for the app's AI "
           "engine to read; a link given before is fetched again. Pages behind a sign-in, LinkedIn's among them, "
           "cannot be read.",
           call<&state::Knowledge::add_link_for, fixed<quorvel::knowledge::Asker::assistant>, &LinkArgs::url>),
      tool("refresh_link",
           "Fetches a saved link's page again; what was saved stays if it can no longer be fetched.",
           call<&state::Knowledge::refresh_link_for, fixed<quorvel::knowledge::Asker::assistant>, &IdArgs::id>),
      tool("remove_link",
           "Forgets a link and deletes its saved page.",
           call<&state::Knowledge::remove_link, &IdArgs::id>, as<Changed>),
  };
}

}  // namespace quorvel::mcp
