/*
 * Supplies the rows of the activity tag tools, each joining a tool's name and description to a
 * use-case and the argument fields it takes. Defining, ranking and removing tags goes to
 * state::Tags, while one activity's importance and tags go to state::Review, whose answer is the
 * activity's card. There is no logic of its own here: refusals and announcements come from the
 * use-cases.
 */
#include "mcp/tags.hpp"

#include "app_state.hpp"
#include "core/cards.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/main_tools.hpp"
#include "state/review.hpp"
#include "state/tags.hpp"

namespace quorvel::mcp::tags {

// These definitions sit in the `tags` namespace with their records, which keeps this TagArgs, a
// name and a description, apart from tagging::TagArgs, a subject and an id.
QV_JSON_DEFINE(TagArgs)
QV_JSON_DEFINE(TagEditArgs)
QV_JSON_DEFINE(PriorityTagsArgs)
QV_JSON_DEFINE(TagIdArgs)
QV_JSON_DEFINE(ActivityImportanceArgs)
QV_JSON_DEFINE(ActivityTagsArgs)

}  // namespace quorvel::mcp::tags

namespace quorvel::mcp {

// Gives a list of routes, not a finished Router, so that the main catalogue can register them
// among its other tools. Inside, two types share a name: the Tags in as<Tags> is the core list of
// tags, while state::Tags is the service.
std::vector<Route> tags_tools() {
  using namespace tags;
  // list_tags binds no argument fields, and a call that sends some is answered all the same. In
  // the other rows the fields follow the order of the use-case's parameters. remove_tag answers
  // through Changed, so removing a tag the server no longer has gives {"changed":false}, not a
  // failure.
  return {
      tool("list_tags",
               "The tags the user defined, in the order they added them, each with what it means. The app's AI engine "
               "attaches to every post and comment, with its proposal, the tags whose description fits it.",
               call<&state::Tags::list>, as<Tags>),
      tool("add_tag",
              "Defines a tag, attached from the next proposal on to the posts and comments its description fits. "
              "Write the description as a test the AI engine can apply: what is in, and what is not.",
              call<&state::Tags::add, &TagArgs::name, &TagArgs::description>),
      tool("update_tag",
              "Renames a tag or rewrites its description; the posts and comments that have it keep it.",
              call<&state::Tags::update, &TagEditArgs::tag_id, &TagEditArgs::name, &TagEditArgs::description>),
      tool("set_priority_tags",
              "Ranks the tags by how much the user cares about the posts that carry them, the first id highest; "
              "every tag left out is unranked. Runs check first the leads whose recent posts carry the highest-ranked "
              "tag, after their tier (fresh, active, quiet, dormant), their turn and their posts' importance. "
              "Returns every tag with its `priority` (0 highest, null unranked). Only when the user asks.",
              call<&state::Tags::set_priority, &PriorityTagsArgs::tag_ids>, as<Tags>),
      tool("remove_tag",
              "Removes a tag, and takes it off every post and comment that has it.",
              call<&state::Tags::remove, &TagIdArgs::tag_id>, as<Changed>),
      tool("set_activity_importance",
              "Sets how much one activity (a lead's post or comment) matters to the user, high, medium or low, over "
              "the level the app's AI engine gave it with its proposal; the review lists the most important first. "
              "Returns the activity as review shows it. Only when the user asks.",
              call<&state::Review::set_importance, &ActivityImportanceArgs::activity_id,
                &ActivityImportanceArgs::importance>),
      tool("set_activity_tags",
              "Sets one activity's tags to exactly the ones named (list_tags), replacing those it has (its `tags`); "
              "[] takes them all off. To add a tag, name it with the ones it has; to remove one, name the others. "
              "Returns the activity as review shows it. Only when the user asks.",
              call<&state::Review::set_tags, &ActivityTagsArgs::activity_id, &ActivityTagsArgs::tags>),
  };
}

}  // namespace quorvel::mcp
