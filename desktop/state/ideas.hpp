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
#include "core/topics.hpp"
#include "remote/ideas.hpp"
#include "runtime/asio.hpp"
#include "state/idea_edits.hpp"
#include "state/through.hpp"

namespace quorvel::state {

class Ideas {
 public:
  using IdeaPage = core::ideas::IdeaPage;
  using IdeaComment = core::ideas::IdeaComment;
  using IdeaCommentPage = core::ideas::IdeaCommentPage;

  // The pages the page's lists ask for; a caller may ask for 1 to 100 (0 asks for 1, more for 100).
  static constexpr std::uint32_t page_size = 50;
  static constexpr std::uint32_t largest_page = 100;

  // The sentences of things the server does not have.
  static constexpr char no_such_idea[] = "no such idea";
  static constexpr char no_such_group[] = "no such group";
  static constexpr char no_such_tag[] = "no such tag";
  static constexpr char no_such_comment[] = "no such comment";

  explicit Ideas(Shared& shared) : shared_(shared) {}

  // One page in the board's order, as the server sends it.
  Task<IdeaPage> ideas(core::ideas::IdeaFilter filter, std::optional<std::string> from, std::uint32_t limit);
  // Defined with the idea locks: reads the idea, makes the edits in turn on its text and writes the
  // whole text back, holding the idea's lock from the read to the write; nothing is written when an
  // edit fails. Answers what the edits made.
  Task<core::edits::Applied> edit_idea(std::string id, std::vector<core::edits::Edit> edits);



  // One page of an idea's threads; "no such idea" when the server has none.
  Task<IdeaCommentPage> idea_comments(std::string idea_id, std::optional<std::string> from, std::uint32_t limit);
  // Opens a thread, or replies in the one that the comment replied to opens.
  Task<IdeaComment> comment_on_idea(std::string idea_id, std::string body, std::optional<std::string> reply_to);

 private:
  Shared& shared_;
  IdeaLocks edit_locks_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // Nothing when the server has no such idea (a message's reference speaks of that itself).
  Through<remote::ideas::idea> find_idea{shared_};
  Through<remote::ideas::idea, Found<no_such_idea>> idea{shared_};
  Through<remote::ideas::add, Announce<Topic::ideas>> add_idea{shared_};
  // Sends the given fields alone.
  Through<remote::ideas::update, Found<no_such_idea>, Announce<Topic::ideas>> update_idea{shared_};
  // Into the group at the index counted from its top.
  Through<remote::ideas::move, Found<no_such_idea>, Announce<Topic::ideas>> move_idea{shared_};
  Through<remote::ideas::remove, Announce<Topic::ideas>> remove_idea{shared_};

  // Left to right, as the server sends them.
  Through<remote::ideas::groups, Field<&core::ideas::Groups::groups>> idea_groups{shared_};
  Through<remote::ideas::add_group, Announce<Topic::ideas>> add_idea_group{shared_};
  Through<remote::ideas::rename_group, Found<no_such_group>, Announce<Topic::ideas>> rename_idea_group{shared_};
  // The ids go as given; the server judges their number and repeats.
  Through<remote::ideas::order_groups, Announce<Topic::ideas>, Field<&core::ideas::Groups::groups>> order_idea_groups{
      shared_};
  Through<remote::ideas::remove_group, Announce<Topic::ideas>> remove_idea_group{shared_};

  // In the server's order.
  Through<remote::ideas::tags, Field<&core::ideas::Tags::tags>> content_tags{shared_};
  Through<remote::ideas::add_tag, Announce<Topic::content_tags>> add_content_tag{shared_};
  Through<remote::ideas::rename_tag, Found<no_such_tag>, Announce<Topic::content_tags>> rename_content_tag{shared_};
  Through<remote::ideas::remove_tag, Announce<Topic::content_tags>> remove_content_tag{shared_};

  Through<remote::ideas::edit_comment, Found<no_such_comment>, Announce<Topic::ideas>> edit_idea_comment{shared_};
  Through<remote::ideas::remove_comment, Announce<Topic::ideas>> remove_idea_comment{shared_};
};

}  // namespace quorvel::state
