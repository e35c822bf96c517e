/*
 * Binds the command names of the Ideas board to the state::Ideas service. Most names go straight
 * to a member function. The two paged lists go through small wrappers that fix the page size, so a
 * caller gives a filter or an id and a place to continue from, but no limit of its own.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/ideas.hpp"

namespace quorvel::commands {

namespace {

using state::Ideas;

// The page's lists always ask for a page of the same size.
Task<core::ideas::IdeaPage> ideas_page(AppState& state, core::ideas::IdeaFilter filter,
                                       std::optional<std::string> from) {
  return state.service<state::Ideas>().ideas(std::move(filter), std::move(from), Ideas::page_size);
}

Task<core::ideas::IdeaCommentPage> comments_page(AppState& state, std::string id, std::optional<std::string> from) {
  return state.service<state::Ideas>().idea_comments(std::move(id), std::move(from), Ideas::page_size);
}

}  // namespace

void register_ideas_commands(Registry& r) {
  r.add<"ideas">(&ideas_page);
  r.add<"idea">(&Ideas::idea);
  r.add<"add_idea">(&Ideas::add_idea);
  r.add<"update_idea">(&Ideas::update_idea);
  r.add<"move_idea">(&Ideas::move_idea);
  r.add<"remove_idea">(&Ideas::remove_idea);
  r.add<"idea_groups">(&Ideas::idea_groups);
  r.add<"add_idea_group">(&Ideas::add_idea_group);
  r.add<"rename_idea_group">(&Ideas::rename_idea_group);
  r.add<"order_idea_groups">(&Ideas::order_idea_groups);
  r.add<"remove_idea_group">(&Ideas::remove_idea_group);
  // Registers the wrapper because Ideas::idea_comments also takes a page size, which would
  // otherwise become part of what the command asks for.
  r.add<"idea_comments">(&comments_page);
  r.add<"comment_on_idea">(&Ideas::comment_on_idea);
  r.add<"edit_idea_comment">(&Ideas::edit_idea_comment);
  r.add<"remove_idea_comment">(&Ideas::remove_idea_comment);
}

}  // namespace quorvel::commands
