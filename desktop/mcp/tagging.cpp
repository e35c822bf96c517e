/*
 * Binds each subject-tag tool's name and description to a use-case of the state::Tags service.
 * Four rows name a service method directly, with the argument fields that feed it. The two bulk
 * rows go through a coroutine instead, since their set, add and remove lists must first become one
 * checked change; both end in retag and differ by subject and ids.
 */
#include "mcp/tagging.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "state/tags.hpp"

namespace quorvel::mcp {

namespace tagging {

// Counterparts of the QV_JSON lines in tagging.hpp: a record added there gets its line here as
// well.
QV_JSON_DEFINE(SetArgs)
QV_JSON_DEFINE(NewTagArgs)
QV_JSON_DEFINE(UpdateTagArgs)
QV_JSON_DEFINE(TagArgs)
QV_JSON_DEFINE(SubjectTagList)
QV_JSON_DEFINE(TagLeadsArgs)
QV_JSON_DEFINE(TagCompaniesArgs)

}  // namespace tagging

namespace {

using namespace tagging;
using quorvel::core::tagging::Retagged;

// Looked up through the server's state at each call, so nothing here holds on to the service.
state::Tags& tags_of(Server& server) { return server.state()->service<state::Tags>(); }

// The change is checked before anything is read or sent.
Task<Retagged> retag(Server& server, Subject subject, std::vector<std::string> ids,
                     std::optional<std::vector<std::string>> set, std::vector<std::string> add,
                     std::vector<std::string> remove) {
  // A refused change leaves the coroutine here with its error. A `set` of [] together with an
  // `add` of "Champion" ends at this line, so no tag list is fetched for it.
  QV_CO_TRY(auto change, core::tagging::tag_change(std::move(set), std::move(add), std::move(remove)));
  // The change still holds names as the caller typed them; the subject decides which of the two
  // sets they are matched against.
  co_return co_await tags_of(server).retag(subject, std::move(ids), std::move(change));
}

// The arguments are taken by value, so they live in the coroutine's frame and stay valid across a
// suspension. The server is held by reference and has to outlive the task.
Task<Retagged> tag_leads(Server& server, TagLeadsArgs args) {
  co_return co_await retag(server, Subject::lead, std::move(args.lead_ids), std::move(args.set), std::move(args.add),
                           std::move(args.remove));
}

Task<Retagged> tag_companies(Server& server, TagCompaniesArgs args) {
  co_return co_await retag(server, Subject::company, std::move(args.company_ids), std::move(args.set),
                           std::move(args.add), std::move(args.remove));
}

}  // namespace

Router tagging_tool_router() {
  // In a call<> row the fields stand in the order of the use-case's parameters. Name and
  // description are both strings, so swapping them may well compile and store each in the other's
  // place. as<> names the type the answer is written as: Removed gives {"removed":false} when
  // there was no such tag.
  return Router{
      tool("list_subject_tags",
           "The org's lead tags (`subject` \"lead\") or company tags (\"company\"), apart from the activities' tags "
           "(list_tags): each a name and what a lead or company must be to get it (`description`), in the order added. "
           "Leads and companies carry theirs as `tagIds`.",
           call<&state::Tags::subject_tags, &SetArgs::subject>, as<SubjectTagList>),
      tool("add_subject_tag",
           "Adds a lead tag (`subject` \"lead\") or company tag (\"company\"): a `name` (up to 40 characters, unique in "
           "its set) and a `description` of what a lead or company must be to get it. Only when the user asks. Returns "
           "the tag.",
           call<&state::Tags::add_subject_tag, &NewTagArgs::subject, &NewTagArgs::name, &NewTagArgs::description>),
      tool("update_subject_tag",
           "Renames and redescribes a lead tag or company tag, both given whole. Only when the user asks. Returns the "
           "tag.",
           call<&state::Tags::update_subject_tag, &UpdateTagArgs::subject, &UpdateTagArgs::id, &UpdateTagArgs::name,
                &UpdateTagArgs::description>),
      tool("remove_subject_tag",
           "Removes a lead tag or company tag, taking it off every lead or company it was on. Only when the user asks "
           "to delete it.",
           call<&state::Tags::remove_subject_tag, &TagArgs::subject, &TagArgs::id>, as<Removed>),
      tool("tag_leads",
           "Changes the lead tags (list_subject_tags with \"lead\", by name) of up to 500 leads at once, in one call: "
           "`add` puts tags on each and `remove` takes them off, each lead's other tags kept; or `set` gives each "
           "exactly the tags named, in place of its own ([] takes them all off), never with `add` or `remove`. Tag "
           "every lead a tag fits in one call, never one lead at a time; for one lead, name it alone. Tag by each "
           "tag's description; when the user asks. Returns how many leads were retagged (`tagged`) and the ids that "
           "are none of the org's leads (`missing`).",
           &tag_leads),
      tool("tag_companies",
           "Changes the company tags (list_subject_tags with \"company\", by name) of up to 500 companies at once, in "
           "one call: `add` puts tags on each and `remove` takes them off, each company's other tags kept; or `set` "
           "gives each exactly the tags named, in place of its own ([] takes them all off), never with `add` or "
           "`remove`. Tag every company a tag fits in one call, never one at a time. Tag by each tag's description; "
           "when the user asks. Returns how many companies were retagged (`tagged`) and the ids that are none of the "
           "org's companies (`missing`).",
           &tag_companies),
  };
}

}  // namespace quorvel::mcp
