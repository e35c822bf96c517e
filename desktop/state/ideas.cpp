/*
 * Reads pages of ideas and comments and posts comments, taking a scope before each request and
 * keeping page sizes within the allowed range.
 */
#include "state/ideas.hpp"

#include <algorithm>

#include "transport/cloud.hpp"
#include "remote/ideas.hpp"
#include "state/found.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace ideas = quorvel::core::ideas;
using quorvel::core::Topic;

namespace {

// Clamps instead of refusing: 0 becomes 1, 50 stays, 250 becomes 100.
std::uint32_t bounded(std::uint32_t limit) { return std::clamp<std::uint32_t>(limit, 1, Ideas::largest_page); }

}  // namespace

Task<ideas::IdeaPage> Ideas::ideas(ideas::IdeaFilter filter, std::optional<std::string> from, std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  // The filter's parts are moved into a local that lives in this frame until the awaited request
  // ends.
  const remote::ideas::Filter query{.group = std::move(filter.group),
                                    .tag = std::move(filter.tag),
                                    .search = std::move(filter.search),
                                    .from = std::move(from),
                                    .limit = bounded(limit)};
  co_return co_await remote::ideas::list(scope, query);
}

Task<ideas::IdeaCommentPage> Ideas::idea_comments(std::string idea_id, std::optional<std::string> from,
                                                  std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  const auto size = bounded(limit);
  QV_CO_TRY(auto page, co_await remote::ideas::comments(scope, idea_id, from, size));
  // An empty page value means the server has no such idea, which becomes a failure; an idea
  // without comments still gives a page.
  co_return found(std::move(page), no_such_idea);
}

Task<ideas::IdeaComment> Ideas::comment_on_idea(std::string idea_id, std::string body,
                                                std::optional<std::string> reply_to) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto comment, co_await remote::ideas::comment(scope, idea_id, body, reply_to));
  // Reached only after the server accepted the comment, so a failed post makes no listener read
  // again.
  shared_.announce({Topic::ideas});
  co_return comment;
}

}  // namespace quorvel::state
