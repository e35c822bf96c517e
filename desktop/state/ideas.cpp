#include "state/ideas.hpp"

#include <algorithm>

#include "transport/cloud.hpp"
#include "remote/ideas.hpp"
#include "state/found.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace ideas = quorvel::core::ideas;
using quorvel::core::Result;
using quorvel::core::Topic;

namespace {

// The sentences of things the server does not have.
namespace sentences {
constexpr const char* no_such_idea = "no such idea";
constexpr const char* no_such_group = "no such group";
constexpr const char* no_such_tag = "no such tag";
constexpr const char* no_such_comment = "no such comment";
}  // namespace sentences

std::uint32_t bounded(std::uint32_t limit) { return std::clamp<std::uint32_t>(limit, 1, Ideas::largest_page); }

}  // namespace

Task<ideas::IdeaPage> Ideas::ideas(ideas::IdeaFilter filter, std::optional<std::string> from, std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  const remote::ideas::Filter query{.group = std::move(filter.group),
                                    .tag = std::move(filter.tag),
                                    .search = std::move(filter.search),
                                    .from = std::move(from),
                                    .limit = bounded(limit)};
  co_return co_await remote::ideas::list(scope, query);
}

Task<std::optional<ideas::Idea>> Ideas::find_idea(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  co_return co_await remote::ideas::idea(scope, id);
}

Task<ideas::Idea> Ideas::idea(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto idea, co_await remote::ideas::idea(scope, id));
  co_return found(std::move(idea), sentences::no_such_idea);
}

Task<ideas::Idea> Ideas::add_idea(ideas::NewIdea idea) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto added, co_await remote::ideas::add(scope, idea));
  shared_.announce({Topic::ideas});
  co_return added;
}

Task<ideas::Idea> Ideas::update_idea(std::string id, ideas::IdeaChange change) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto updated, co_await remote::ideas::update(scope, id, change));
  QV_CO_TRY(auto idea, found(std::move(updated), sentences::no_such_idea));
  shared_.announce({Topic::ideas});
  co_return idea;
}

Task<ideas::Idea> Ideas::move_idea(std::string id, std::string group_id, std::uint32_t index) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto moved, co_await remote::ideas::move(scope, id, group_id, index));
  QV_CO_TRY(auto idea, found(std::move(moved), sentences::no_such_idea));
  shared_.announce({Topic::ideas});
  co_return idea;
}

Task<bool> Ideas::remove_idea(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto removed, co_await remote::ideas::remove(scope, id));
  if (removed) shared_.announce({Topic::ideas});
  co_return removed;
}

Task<std::vector<ideas::IdeaGroup>> Ideas::idea_groups() {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto listed, co_await remote::ideas::groups(scope));
  co_return std::move(listed.groups);
}

Task<ideas::IdeaGroup> Ideas::add_idea_group(std::string name) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto added, co_await remote::ideas::add_group(scope, name));
  shared_.announce({Topic::ideas});
  co_return added;
}

Task<ideas::IdeaGroup> Ideas::rename_idea_group(std::string id, std::string name) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto renamed, co_await remote::ideas::rename_group(scope, id, name));
  QV_CO_TRY(auto group, found(std::move(renamed), sentences::no_such_group));
  shared_.announce({Topic::ideas});
  co_return group;
}

Task<std::vector<ideas::IdeaGroup>> Ideas::order_idea_groups(std::vector<std::string> ids) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto ordered, co_await remote::ideas::order_groups(scope, ids));
  shared_.announce({Topic::ideas});
  co_return std::move(ordered.groups);
}

Task<bool> Ideas::remove_idea_group(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto removed, co_await remote::ideas::remove_group(scope, id));
  if (removed) shared_.announce({Topic::ideas});
  co_return removed;
}

Task<std::vector<ideas::ContentTag>> Ideas::content_tags() {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto listed, co_await remote::ideas::tags(scope));
  co_return std::move(listed.tags);
}

Task<ideas::ContentTag> Ideas::add_content_tag(std::string name) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto added, co_await remote::ideas::add_tag(scope, name));
  shared_.announce({Topic::content_tags});
  co_return added;
}

Task<ideas::ContentTag> Ideas::rename_content_tag(std::string id, std::string name) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto renamed, co_await remote::ideas::rename_tag(scope, id, name));
  QV_CO_TRY(auto tag, found(std::move(renamed), sentences::no_such_tag));
  shared_.announce({Topic::content_tags});
  co_return tag;
}

Task<bool> Ideas::remove_content_tag(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto removed, co_await remote::ideas::remove_tag(scope, id));
  if (removed) shared_.announce({Topic::content_tags});
  co_return removed;
}

Task<ideas::IdeaCommentPage> Ideas::idea_comments(std::string idea_id, std::optional<std::string> from,
                                                  std::uint32_t limit) {
  QV_CO_TRY(auto scope, shared_.scope());
  const auto size = bounded(limit);
  QV_CO_TRY(auto page, co_await remote::ideas::comments(scope, idea_id, from, size));
  co_return found(std::move(page), sentences::no_such_idea);
}

Task<ideas::IdeaComment> Ideas::comment_on_idea(std::string idea_id, std::string body,
                                                std::optional<std::string> reply_to) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto comment, co_await remote::ideas::comment(scope, idea_id, body, reply_to));
  shared_.announce({Topic::ideas});
  co_return comment;
}

Task<ideas::IdeaComment> Ideas::edit_idea_comment(std::string id, std::string body) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto edited, co_await remote::ideas::edit_comment(scope, id, body));
  QV_CO_TRY(auto comment, found(std::move(edited), sentences::no_such_comment));
  shared_.announce({Topic::ideas});
  co_return comment;
}

Task<bool> Ideas::remove_idea_comment(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto removed, co_await remote::ideas::remove_comment(scope, id));
  if (removed) shared_.announce({Topic::ideas});
  co_return removed;
}

}  // namespace quorvel::state
