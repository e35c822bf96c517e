#pragma once
// The organisation's Ideas board: ideas, their groups and comments, and the content tags, under
// "/v1/orgs/" and the scope's organisation. Ids travel as one encoded path segment each.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ideas.hpp"
#include "remote/endpoint.hpp"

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
// Nothing when the server has no such idea.
inline constexpr Get<std::optional<records::Idea>, "/ideas/{}"> idea;
// All four keys of the new idea.
inline constexpr Post<records::Idea, "/ideas", Whole<records::NewIdea>> add;
// The given fields alone; nothing when the server has no such idea.
inline constexpr Put<std::optional<records::Idea>, "/ideas/{}", Made<&records::body_of>> update;
// Into the group at the index; nothing when the server has no such idea.
inline constexpr Put<std::optional<records::Idea>, "/ideas/{}/place", Keys<Key<"groupId">, Key<"index", std::uint32_t>>>
    move;
inline constexpr Remove<"/ideas/{}"> remove;

inline constexpr Get<records::Groups, "/idea-groups"> groups;
inline constexpr Post<records::IdeaGroup, "/idea-groups", Keys<Key<"name">>> add_group;
// Nothing when the server has no such group.
inline constexpr Put<std::optional<records::IdeaGroup>, "/idea-groups/{}", Keys<Key<"name">>> rename_group;
inline constexpr Put<records::Groups, "/idea-groups/order", Keys<Key<"ids", std::vector<std::string>>>> order_groups;
inline constexpr Remove<"/idea-groups/{}"> remove_group;

inline constexpr Get<records::Tags, "/content-tags"> tags;
inline constexpr Post<records::ContentTag, "/content-tags", Keys<Key<"name">>> add_tag;
// Nothing when the server has no such tag.
inline constexpr Put<std::optional<records::ContentTag>, "/content-tags/{}", Keys<Key<"name">>> rename_tag;
inline constexpr Remove<"/content-tags/{}"> remove_tag;

// GET "/ideas/" + id + "/comments" with from (when given) then limit; nothing when there is no such idea.
Task<std::optional<records::IdeaCommentPage>> comments(const cloud::Scope& scope, const std::string& idea_id,
                                                       const std::optional<std::string>& from, std::uint32_t limit);
// POST "/ideas/" + id + "/comments" with {body, replyTo}, replyTo null when none.
Task<records::IdeaComment> comment(const cloud::Scope& scope, const std::string& idea_id, const std::string& body,
                                   const std::optional<std::string>& reply_to);
// Nothing when the server has no such comment.
inline constexpr Put<std::optional<records::IdeaComment>, "/idea-comments/{}", Keys<Key<"body">>> edit_comment;
inline constexpr Remove<"/idea-comments/{}"> remove_comment;

}  // namespace quorvel::remote::ideas
