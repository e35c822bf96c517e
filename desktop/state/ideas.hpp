#pragma once
// The ideas service: the organisation's Ideas board (ideas, their groups and comments) and its
// content tags. Nothing is kept here: every call reads from or writes to the server, and a write
// announces its topic once the server took it (`ideas` for ideas, groups and comments,
// `content-tags` for tags); a removal answers false when the server had nothing to remove, and then
// announces nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/edits.hpp"
#include "core/ideas.hpp"
#include "runtime/asio.hpp"
#include "state/idea_edits.hpp"

namespace quorvel::state {

struct Shared;

class Ideas {
 public:
  using Idea = core::ideas::Idea;
  using IdeaPage = core::ideas::IdeaPage;
  using IdeaGroup = core::ideas::IdeaGroup;
  using ContentTag = core::ideas::ContentTag;
  using IdeaComment = core::ideas::IdeaComment;
  using IdeaCommentPage = core::ideas::IdeaCommentPage;

  // The pages the page's lists ask for; a caller may ask for 1 to 100 (0 asks for 1, more for 100).
  static constexpr std::uint32_t page_size = 50;
  static constexpr std::uint32_t largest_page = 100;

  explicit Ideas(Shared& shared) : shared_(shared) {}

  // One page in the board's order, as the server sends it.
  Task<IdeaPage> ideas(core::ideas::IdeaFilter filter, std::optional<std::string> from, std::uint32_t limit);
  // Nothing when the server has no such idea (a message's reference speaks of that itself).
  Task<std::optional<Idea>> find_idea(std::string id);
  // Fails with "no such idea" when the server has none.
  Task<Idea> idea(std::string id);
  Task<Idea> add_idea(core::ideas::NewIdea idea);
  // Sends the given fields alone; "no such idea" when the server has none.
  Task<Idea> update_idea(std::string id, core::ideas::IdeaChange change);
  // Into the group at the index counted from its top; "no such idea" when the server has none.
  Task<Idea> move_idea(std::string id, std::string group_id, std::uint32_t index);
  Task<bool> remove_idea(std::string id);
  // Defined with the idea locks: reads the idea, makes the edits in turn on its text and writes the
  // whole text back, holding the idea's lock from the read to the write; nothing is written when an
  // edit fails. Answers what the edits made.
  Task<core::edits::Applied> edit_idea(std::string id, std::vector<core::edits::Edit> edits);

  // Left to right, as the server sends them.
  Task<std::vector<IdeaGroup>> idea_groups();
  Task<IdeaGroup> add_idea_group(std::string name);
  // "no such group" when the server has none.
  Task<IdeaGroup> rename_idea_group(std::string id, std::string name);
  // The ids go as given; the server judges their number and repeats.
  Task<std::vector<IdeaGroup>> order_idea_groups(std::vector<std::string> ids);
  Task<bool> remove_idea_group(std::string id);

  // In the server's order.
  Task<std::vector<ContentTag>> content_tags();
  Task<ContentTag> add_content_tag(std::string name);
  // "no such tag" when the server has none.
  Task<ContentTag> rename_content_tag(std::string id, std::string name);
  Task<bool> remove_content_tag(std::string id);

  // One page of an idea's threads; "no such idea" when the server has none.
  Task<IdeaCommentPage> idea_comments(std::string idea_id, std::optional<std::string> from, std::uint32_t limit);
  // Opens a thread, or replies in the one that the comment replied to opens.
  Task<IdeaComment> comment_on_idea(std::string idea_id, std::string body, std::optional<std::string> reply_to);
  // "no such comment" when the server has none.
  Task<IdeaComment> edit_idea_comment(std::string id, std::string body);
  Task<bool> remove_idea_comment(std::string id);

 private:
  Shared& shared_;
  IdeaLocks edit_locks_;
};

}  // namespace quorvel::state
