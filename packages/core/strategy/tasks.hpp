#pragma once
// The four writing tasks and the style settings a brief falls back on for each. They belong to the
// brief's namespace, where the brief reads them; they sit in a file of their own so that the lint
// and the records can use them without the brief.

#include <cstdint>

#include "core/json/record.hpp"
#include "core/strategy/style.hpp"

namespace quorvel::core::strategy::brief {

// The order carries meaning: the posts come first, then the texts that answer a lead.
enum class Task : std::uint8_t {
  org_post,     // on one of the org's channels, as "we"
  member_post,  // on the member's own account, as "I"
  comment,      // on a lead's post
  reply,        // to a lead's comment
};
constexpr auto describe(Task) {
  using enum Task;
  return json::enumeration<Task>("", json::word(org_post, "org-post"), json::word(member_post, "member-post"),
                                 json::word(comment, "comment"), json::word(reply, "reply"));
}
QV_JSON(Task);

constexpr bool is_post(Task task) { return task <= Task::member_post; }
// Every task but the org's own posts reads the member's strategy.
constexpr bool written_for_member(Task task) { return task != Task::org_post; }

// A fresh style holding only the task's default settings: comments and replies get theirs, posts
// none.
style::Style defaults(Task task);

}  // namespace quorvel::core::strategy::brief
