#pragma once
// The organisation's Ideas board: ideas, their groups and comments, and the content tags, under
// "/v1/orgs/" and the scope's organisation. Ids travel as one encoded path segment each.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ideas.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::ideas {

namespace records = quorvel::core::ideas;

// What a list asks for; each value is sent only when set.
struct Filter {
  std::optional<std::string> group;
  std::optional<std::string> tag;
  std::optional<std::string> search;
  std::optional<std::string> from;
  std::optional<std::uint32_t> limit;
};

// GET "/ideas" with group, tag, search, from and limit, in this order.
Task<records::IdeaPage> list(const cloud::Scope& scope, const Filter& filter);
// GET "/ideas/" + id; nothing when the server has no such idea.
Task<std::optional<records::Idea>> idea(const cloud::Scope& scope, const std::string& id);
// POST "/ideas" with all four keys of the new idea.
Task<records::Idea> add(const cloud::Scope& scope, const records::NewIdea& idea);
// PUT "/ideas/" + id with the given fields alone; nothing when the server has no such idea.
Task<std::optional<records::Idea>> update(const cloud::Scope& scope, const std::string& id,
                                          const records::IdeaChange& change);
// PUT "/ideas/" + id + "/place" with {groupId, index}; nothing when the server has no such idea.
Task<std::optional<records::Idea>> move(const cloud::Scope& scope, const std::string& id, const std::string& group_id,
                                        std::uint32_t index);
// DELETE "/ideas/" + id: true when removed, false when the server had none.
Task<bool> remove(const cloud::Scope& scope, const std::string& id);

// GET "/idea-groups".
Task<records::Groups> groups(const cloud::Scope& scope);
// POST "/idea-groups" with {name}.
Task<records::IdeaGroup> add_group(const cloud::Scope& scope, const std::string& name);
// PUT "/idea-groups/" + id with {name}; nothing when the server has no such group.
Task<std::optional<records::IdeaGroup>> rename_group(const cloud::Scope& scope, const std::string& id,
                                                     const std::string& name);
// PUT "/idea-groups/order" with {ids}.
Task<records::Groups> order_groups(const cloud::Scope& scope, const std::vector<std::string>& ids);
// DELETE "/idea-groups/" + id: true when removed, false when the server had none.
Task<bool> remove_group(const cloud::Scope& scope, const std::string& id);

// GET "/content-tags".
Task<records::Tags> tags(const cloud::Scope& scope);
// POST "/content-tags" with {name}.
Task<records::ContentTag> add_tag(const cloud::Scope& scope, const std::string& name);
// PUT "/content-tags/" + id with {name}; nothing when the server has no such tag.
Task<std::optional<records::ContentTag>> rename_tag(const cloud::Scope& scope, const std::string& id,
                                                    const std::string& name);
// DELETE "/content-tags/" + id: true when removed, false when the server had none.
Task<bool> remove_tag(const cloud::Scope& scope, const std::string& id);

// GET "/ideas/" + id + "/comments" with from (when given) then limit; nothing when there is no such idea.
Task<std::optional<records::IdeaCommentPage>> comments(const cloud::Scope& scope, const std::string& idea_id,
                                                       const std::optional<std::string>& from, std::uint32_t limit);
// POST "/ideas/" + id + "/comments" with {body, replyTo}, replyTo null when none.
Task<records::IdeaComment> comment(const cloud::Scope& scope, const std::string& idea_id, const std::string& body,
                                   const std::optional<std::string>& reply_to);
// PUT "/idea-comments/" + id with {body}; nothing when the server has no such comment.
Task<std::optional<records::IdeaComment>> edit_comment(const cloud::Scope& scope, const std::string& id,
                                                       const std::string& body);
// DELETE "/idea-comments/" + id: true when removed, false when the server had none.
Task<bool> remove_comment(const cloud::Scope& scope, const std::string& id);

}  // namespace quorvel::remote::ideas
