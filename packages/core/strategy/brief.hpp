/*
 * Defines the record a writing task works from and declares the two functions around it. build
 * goes from an org strategy, a member strategy and a task to one self-contained Brief, and the
 * task decides which parts are filled and which are left empty. merge is the layering rule for
 * styles and can be called by itself. The lint takes a finished Brief and reads its task and
 * style. Each type lists its JSON fields in describe(), next to the members they bind.
 */
#pragma once
// The writing brief: what one writing task reads, the org's strategy and the member's merged with
// the org's above, cut to the task, with the task's defaults for the style settings neither made.
// Built on demand from the two documents, never stored.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/json/record.hpp"
#include "core/strategy/member.hpp"
#include "core/strategy/org.hpp"
#include "core/strategy/tasks.hpp"

namespace quorvel::core::strategy::brief {

// The member's examples use up the cap before the org's: five of the member's and three of the
// org's give the member's first three, while one of each gives both.
inline constexpr std::size_t MAX_EXAMPLES = 3;

// Holds what has no org counterpart to merge with. A member strategy with nothing filled in still
// yields an Author, equal to Author{}, so its presence tells the kind of task and not whether the
// member wrote anything.
struct Author {
  std::optional<std::string> role;
  std::vector<std::string> expertise;
  std::vector<member::Fact> facts;
  std::vector<member::Aim> goals;
  std::optional<std::string> instructions;

  friend bool operator==(const Author&, const Author&) = default;
  static constexpr auto describe() {
    // The defaulted comparison above picks up a new member by itself; this list does not, so a new
    // field must also be bound here to be described.
    return json::record<Author>(
               "The member a brief writes for: who they are, what may be said of them, and their\n"
               "instructions.",
               json::field<&Author::role>("role"), json::field<&Author::expertise>("expertise"),
               json::field<&Author::facts>("facts"), json::field<&Author::goals>("goals"),
               json::field<&Author::instructions>("instructions"))
        .closed();
  }
};
QV_JSON(Author);

struct Brief {
  Task task{};
  org::Positioning positioning;
  std::vector<org::Audience> audiences;
  org::Messaging messaging;
  // Order carries meaning: the member's picks of org pillars come first, in the order picked and
  // with the pick's share, then the member's own. When neither yields one, a member post gets the
  // org's list.
  std::vector<pillars::Pillar> pillars;
  voice::Voice voice;
  // For a comment or a reply an org's 3 hashtags and in-post links become 0 and never, while its
  // comment length of 600 stands over the default 400.
  style::Style style;
  // An example tied to a pillar is taken only if that pillar is in this brief, so a comment,
  // having no pillars, gets just the untied ones.
  std::vector<examples::Example> examples;
  std::vector<org::Goal> goals;
  std::vector<org::ChannelNote> channels;
  std::vector<std::string> design_system;
  std::optional<Author> author;

  friend bool operator==(const Brief&, const Brief&) = default;
  static constexpr auto describe() {
    return json::record<Brief>(
               "What one writing task reads. The brief of a comment, in JSON:\n"
               "\n"
               "```json\n"
               "{ \"task\": \"comment\",\n"
               "  \"positioning\": { \"oneLiner\": \"Payroll for teams of 5\u2013200 in Egypt and the Gulf.\",\n"
               "                   \"category\": \"payroll software\", \"alternatives\": [], \"differentiators\": [] },\n"
               "  \"audiences\": [{ \"id\": \"hr\", \"name\": \"HR leads\", \"roles\": [\"Head of HR\"], \"goals\": [],\n"
               "                  \"pains\": [\"Month-end by spreadsheet\"], \"objections\": [], \"primary\": true }],\n"
               "  \"messaging\": { \"valueProposition\": \"Payroll that closes in a day.\", \"messages\": [] },\n"
               "  \"pillars\": [],\n"
               "  \"voice\": { \"traits\": [{ \"is\": \"plain\", \"isNot\": \"blunt\", \"example\": null }],\n"
               "             \"tone\": { \"serious\": 1, \"formal\": null, \"respectful\": null, \"matterOfFact\": null },\n"
               "             \"situations\": [] },\n"
               "  \"style\": { \"languages\": [], \"prefer\": [], \"avoid\": [], \"emoji\": \"sparing\", \"hashtags\": 0,\n"
               "             \"ownHashtags\": [], \"links\": \"never\", \"mentions\": true,\n"
               "             \"length\": { \"comment\": 400, \"post\": null }, \"spelling\": null, \"formatting\": null },\n"
               "  \"examples\": [], \"goals\": [], \"channels\": [], \"designSystem\": [],\n"
               "  \"author\": { \"role\": \"Head of Payroll Compliance\", \"expertise\": [], \"facts\": [], \"goals\": [],\n"
               "              \"instructions\": null } }\n"
               "```",
               json::field<&Brief::task>("task"),
               json::field<&Brief::positioning>("positioning",
                                                "The org's, whoever writes: what is said of it holds for all."),
               json::field<&Brief::audiences>("audiences"), json::field<&Brief::messaging>("messaging"),
               json::field<&Brief::pillars>(
                   "pillars", "What a post may be about; none for a comment or a reply, which follow the lead's post."),
               json::field<&Brief::voice>("voice"), json::field<&Brief::style>("style"),
               json::field<&Brief::examples>("examples", "At most [`MAX_EXAMPLES`], the member's first."),
               json::field<&Brief::goals>(
                   "goals", "The org's goals, its channels' notes and its design system's assets: a post's only."),
               json::field<&Brief::channels>("channels"), json::field<&Brief::design_system>("designSystem"),
               json::field<&Brief::author>("author", "The member written for; `None` on the org's own channels."))
        .closed();
  }
};
QV_JSON(Brief);

// The brief of one task. For an org-post the member's strategy is not read at all.
Brief build(const org::Strategy& org, const member::MemberStrategy& member, Task task);

// The upper style's settings where it made them, else the lower's; lists add up, the lower's items
// only where their key (lower-cased in full) is none of the upper's.
style::Style merge(const style::Style& upper, const style::Style& lower);

}  // namespace quorvel::core::strategy::brief
