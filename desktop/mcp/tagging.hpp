/*
 * Declares the arguments and answers of the subject-tag tools as plain structs, each with a
 * describe() that ties its members to their JSON keys and to the texts shown in the tool's schema.
 * The argument records are closed, so a key they do not list is refused instead of ignored. A
 * field has to be given unless it is optional or marked or_default. The rows in tagging.cpp pick
 * members by pointer, so renaming a member touches those rows, while renaming a key changes what
 * callers must send.
 */
#pragma once
// The tagging tools: how the assistant reads and keeps the org's lead tags and company tags, each
// through the same use-case as the page's subject-tag commands, and retags many leads or companies
// at once by the tags' names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/tagging.hpp"

namespace quorvel::mcp {

// Enough for the declaration at the end; code that uses the returned Router includes
// mcp/router.hpp.
class Router;

namespace tagging {

namespace json = quorvel::core::json;
using quorvel::core::tagging::Subject;
using quorvel::core::tagging::SubjectTag;

// Shared by the records that have a subject, so that their schemas word it alike.
inline constexpr std::string_view subject_description = R"(Whose tags: "lead" or "company".)";
inline constexpr std::string_view tag_id_description = "The tag's id, from list_subject_tags.";

struct SetArgs {
  // The braces merely give the member a defined value before reading. The word is matched exactly:
  // "Lead" and "leads" are both refused as unknown variants.
  Subject subject{};
  static constexpr auto describe() {
    return json::record<SetArgs>("", json::field<&SetArgs::subject>("subject", subject_description)).closed();
  }
};
QV_JSON(SetArgs);

// A blank name still reads here; the use-case behind add_subject_tag refuses it afterwards with "a
// tag needs a name".
struct NewTagArgs {
  Subject subject{};
  std::string name;
  std::string description;
  static constexpr auto describe() {
    return json::record<NewTagArgs>(
               "", json::field<&NewTagArgs::subject>("subject", subject_description),
               json::field<&NewTagArgs::name>(
                   "name", R"(Its name, up to 40 characters, unique in its set whatever its case: "Decision maker".)"),
               json::field<&NewTagArgs::description>(
                   "description", R"(What a lead or company must be to get it: "Signs off on what their team buys.")"))
        .closed();
  }
};
QV_JSON(NewTagArgs);

// Name and description are both required: a call with a new name but no description is refused,
// not taken to mean that the old description stays.
struct UpdateTagArgs {
  Subject subject{};
  std::string id;
  std::string name;
  std::string description;
  static constexpr auto describe() {
    return json::record<UpdateTagArgs>("", json::field<&UpdateTagArgs::subject>("subject", subject_description),
                                       json::field<&UpdateTagArgs::id>("id", tag_id_description),
                                       json::field<&UpdateTagArgs::name>("name", "Its name from now on."),
                                       json::field<&UpdateTagArgs::description>("description",
                                                                                "What it means from now on."))
        .closed();
  }
};
QV_JSON(UpdateTagArgs);

// The key is `id`, not `tagId` as in the activity tags' tools; since the record is closed, sending
// the other one is an error.
struct TagArgs {
  Subject subject{};
  std::string id;
  static constexpr auto describe() {
    return json::record<TagArgs>("", json::field<&TagArgs::subject>("subject", subject_description),
                                 json::field<&TagArgs::id>("id", tag_id_description))
        .closed();
  }
};
QV_JSON(TagArgs);

// The answer of list_subject_tags.
struct SubjectTagList {
  std::vector<SubjectTag> tags;
  static constexpr auto describe() {
    return json::record<SubjectTagList>("A set's tags.", json::field<&SubjectTagList::tags>("tags"));
  }
};
QV_JSON(SubjectTagList);

struct TagLeadsArgs {
  std::vector<std::string> lead_ids;
  // Keeps three cases apart: absent or null means no set was given, [] means take all the tags
  // off, and a list replaces the tags. A plain vector could not tell the first two apart.
  std::optional<std::vector<std::string>> set;
  // Leaving `add` or `remove` out reads as [], through or_default, but an explicit null is
  // refused, unlike a null `set`.
  std::vector<std::string> add;
  std::vector<std::string> remove;
  static constexpr auto describe() {
    return json::record<TagLeadsArgs>(
               "",
               json::field<&TagLeadsArgs::lead_ids>("leadIds", "The leads' ids, from list_leads or find_lead: 1 to 500."),
               json::field<&TagLeadsArgs::set>(
                   "set", "The names of every lead tag each has from now on, in place of its own; [] takes them all\n"
                          "off. Never with `add` or `remove`."),
               json::field<&TagLeadsArgs::add>("add", "The names of the lead tags to put on each; those it has are kept.")
                   .or_default(),
               json::field<&TagLeadsArgs::remove>(
                   "remove", "The names of the lead tags to take off each; those it has besides are kept.")
                   .or_default())
        .closed();
  }
};
QV_JSON(TagLeadsArgs);

// Follows the same rules as TagLeadsArgs with its own id key, so `leadIds` here is an unknown
// field and not an alias.
struct TagCompaniesArgs {
  std::vector<std::string> company_ids;
  std::optional<std::vector<std::string>> set;
  std::vector<std::string> add;
  std::vector<std::string> remove;
  static constexpr auto describe() {
    return json::record<TagCompaniesArgs>(
               "",
               json::field<&TagCompaniesArgs::company_ids>(
                   "companyIds", "The companies' ids, from list_companies or find_company: 1 to 500."),
               json::field<&TagCompaniesArgs::set>(
                   "set", "The names of every company tag each has from now on, in place of its own; [] takes them\n"
                          "all off. Never with `add` or `remove`."),
               json::field<&TagCompaniesArgs::add>(
                   "add", "The names of the company tags to put on each; those it has are kept.")
                   .or_default(),
               json::field<&TagCompaniesArgs::remove>(
                   "remove", "The names of the company tags to take off each; those it has besides are kept.")
                   .or_default())
        .closed();
  }
};
QV_JSON(TagCompaniesArgs);

}  // namespace tagging

// The tagging tools' catalogue.
Router tagging_tool_router();

}  // namespace quorvel::mcp
