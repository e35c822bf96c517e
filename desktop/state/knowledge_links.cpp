/*
 * Adds, refreshes and removes the member's saved links. Adding and refreshing both end in
 * fetch_link with an address and who asks; the forms without an asker pass the window. Removal
 * goes to the server first and touches the local copy only once the server says it removed the
 * link.
 */
#include <filesystem>

#include "transport/cloud.hpp"
#include "knowledge/fetch.hpp"
#include "knowledge/names.hpp"
#include "knowledge/store.hpp"
#include "remote/knowledge.hpp"
#include "state/knowledge.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::knowledge;
using quorvel::core::fail;
using quorvel::core::Topic;

Task<records::Link> Knowledge::add_link(std::string url) { return add_link_for(knowledge::Asker::window, std::move(url)); }

Task<records::Link> Knowledge::add_link_for(knowledge::Asker asker, std::string url) {
  QV_CO_TRY(auto scope, co_await knowledge_scope());
  QV_CO_TRY(auto address, knowledge::parse_link(url));
  QV_CO_TRY(auto link, co_await knowledge::fetch_link(*shared_.knowledge_store, scope, std::move(address.href), asker));
  shared_.announce({Topic::knowledge});
  co_return link;
}

Task<records::Link> Knowledge::refresh_link(std::string id) {
  return refresh_link_for(knowledge::Asker::window, std::move(id));
}

Task<records::Link> Knowledge::refresh_link_for(knowledge::Asker asker, std::string id) {
  QV_CO_TRY(auto scope, co_await knowledge_scope());
  QV_CO_TRY(auto kept, co_await remote::knowledge::kept(scope));
  // The id is looked up in the server's list, fetched just now, and not in the store's copy, which
  // may be behind.
  auto found = std::ranges::find(kept.links, id, &records::Link::id);
  if (found == kept.links.end()) co_return fail("no link " + id);
  QV_CO_TRY(auto link, co_await knowledge::fetch_link(*shared_.knowledge_store, scope, std::move(found->url), asker));
  shared_.announce({Topic::knowledge});
  co_return link;
}

Task<bool> Knowledge::remove_link(std::string id) {
  QV_CO_TRY(auto scope, co_await knowledge_scope());
  auto& store = *shared_.knowledge_store;
  // The file name is copied out before the wait below, so it does not depend on the store's list
  // staying as it is.
  std::optional<std::string> file;
  for (const auto& link : store.kept_links())
    if (link.id == id) {
      file = link.file;
      break;
    }
  QV_CO_TRY(const bool removed, co_await remote::knowledge::delete_link(scope, id));
  if (removed) {
    // The name becomes part of a path to delete, so it has to pass the name check first.
    if (file && knowledge::server_file_name(*file, store.refused_names())) {
      std::error_code ignored;
      // The link is already gone from the server, so a copy that cannot be deleted does not turn
      // the removal into a failure.
      std::filesystem::remove(store.folder() / "links" / *file, ignored);
    }
    store.drop_link(id);
  }
  shared_.announce({Topic::knowledge});
  co_return removed;
}

}  // namespace quorvel::state
