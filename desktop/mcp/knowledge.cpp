#include "mcp/knowledge.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/router.hpp"
#include "state/knowledge.hpp"

namespace quorvel::mcp::knowledge_sources {

QV_JSON_DEFINE(InstructionsArgs)
QV_JSON_DEFINE(FolderArgs)
QV_JSON_DEFINE(IdArgs)
QV_JSON_DEFINE(FileNameArgs)
QV_JSON_DEFINE(LinkArgs)
QV_JSON_DEFINE(FileArgs)

namespace {

state::Knowledge& knowledge_of(Server& server) { return *server.state()->knowledge; }

}  // namespace

Task<View> get_knowledge(Server& server) { co_return co_await knowledge_of(server).knowledge(); }

Task<Done> set_instructions(Server& server, InstructionsArgs args) {
  QV_CO_CHECK(co_await knowledge_of(server).set_instructions(std::move(args.text)));
  co_return Done{"Saved."};
}

Task<Folder> add_knowledge_folder(Server& server, FolderArgs args) {
  co_return co_await knowledge_of(server).add_knowledge_folder(std::move(args.path));
}

Task<Changed> remove_knowledge_folder(Server& server, FolderArgs args) {
  QV_CO_TRY(const bool removed, co_await knowledge_of(server).remove_knowledge_folder(std::move(args.path)));
  co_return Changed{removed};
}

Task<File> add_knowledge_file(Server& server, FileArgs args) {
  co_return co_await knowledge_of(server).add_knowledge_file(std::move(args.name), std::move(args.text));
}

Task<Changed> remove_knowledge_file(Server& server, FileNameArgs args) {
  QV_CO_TRY(const bool removed, co_await knowledge_of(server).remove_knowledge_file(std::move(args.name)));
  co_return Changed{removed};
}

Task<Link> add_link(Server& server, LinkArgs args) {
  co_return co_await knowledge_of(server).add_link_for(quorvel::knowledge::Asker::assistant, std::move(args.url));
}

Task<Link> refresh_link(Server& server, IdArgs args) {
  co_return co_await knowledge_of(server).refresh_link_for(quorvel::knowledge::Asker::assistant, std::move(args.id));
}

Task<Changed> remove_link(Server& server, IdArgs args) {
  QV_CO_TRY(const bool removed, co_await knowledge_of(server).remove_link(std::move(args.id)));
  co_return Changed{removed};
}

}  // namespace quorvel::mcp::knowledge_sources
