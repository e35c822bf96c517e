/*
 * Pins how the issue and project requests look in JSON: the schemas shown to the assistant, the
 * bodies written, and the words of each refusal. Whole schemas are compared with a golden file,
 * while tables here spell out the properties, defaults and required keys. Another table reads a
 * text into a record and writes it back, so reader and writer are checked together; the issue
 * filter has a test of its own. The tests share helpers but no state, and the table loops trace
 * the row they are on, so a failure names its input.
 */
#include "core/issues/requests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "core/issues/comment.hpp"
#include "core/issues/issue.hpp"
#include "core/issues/label.hpp"
#include "core/issues/project.hpp"
#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using quorvel::core::issues::comment::IssueCommentPage;
using quorvel::core::issues::issue::IssueChange;
using quorvel::core::issues::issue::IssueFilter;
using quorvel::core::issues::issue::IssuePage;
using quorvel::core::issues::issue::NewIssue;
using quorvel::core::issues::label::Labels;
using quorvel::core::issues::project::NewProject;
using quorvel::core::issues::project::ProjectChange;
using quorvel::core::issues::project::ProjectPage;

// Gathers nine schemas under their record names and compares them as one indented text. A reworded
// description or a moved field in any of these records therefore shows up here, even where the
// tables below still hold. The pages and labels, which are read rather than sent, are pinned along
// with the requests.
TEST(IssueRequestRecords, pin_their_schemas) {
  json::Value schemas = json::Value::object();
  schemas["IssueFilter"] = json::schema_for<IssueFilter>();
  schemas["NewIssue"] = json::schema_for<NewIssue>();
  schemas["IssueChange"] = json::schema_for<IssueChange>();
  schemas["NewProject"] = json::schema_for<NewProject>();
  schemas["ProjectChange"] = json::schema_for<ProjectChange>();
  schemas["IssuePage"] = json::schema_for<IssuePage>();
  schemas["IssueCommentPage"] = json::schema_for<IssueCommentPage>();
  schemas["ProjectPage"] = json::schema_for<ProjectPage>();
  schemas["Labels"] = json::schema_for<Labels>();
  quorvel::testing::expect_golden("packages/core/golden/issues.requests.schemas.json", schemas.dump(2) + "\n");
}

// The property names of a schema, in order.
std::string property_names(const json::Value& schema) {
  std::string names;
  // The separator is empty only while `names` is, so `title` and `status` give "title status" with
  // no space at either end.
  for (const auto& [name, property] : schema["properties"].items()) names += (names.empty() ? "" : " ") + name;
  return names;
}

// Lists the properties that show a default, as name=value. The value is dumped as JSON, so a
// default of null reads "assignee=null" and can't be mistaken for having none, which leaves the
// property out of the list.
std::string defaulted(const json::Value& schema) {
  std::string names;
  for (const auto& [name, property] : schema["properties"].items())
    if (property.contains("default")) names += (names.empty() ? "" : " ") + name + "=" + property["default"].dump();
  return names;
}

TEST(IssueRequestRecords, list_the_properties_the_assistant_may_send) {
  struct Row {
    const char* record;
    json::Value schema;
    const char* properties;
    const char* defaults;
  };
  // A field marked `or_default` shows its default, so all seven of the filter's do; one marked
  // `left_out_when_absent` shows none. NewIssue has two `or_default` lists but only "labelIds=[]"
  // appears, because its `json_ops` erases the default of `ideaIds`.
  const Row rows[] = {
      {"IssueFilter", json::schema_for<IssueFilter>(), "statuses priorities assignee label parent project search",
       "statuses=[] priorities=[] assignee=null label=null parent=null project=null search=null"},
      {"NewIssue", json::schema_for<NewIssue>(),
       "title description status priority assigneeId dueOn labelIds parentId projectId ideaIds", "labelIds=[]"},
      // The readers of the two changes take `description`; their schemas never show it.
      {"IssueChange", json::schema_for<IssueChange>(),
       "title status priority assigneeId dueOn labelIds parentId projectId ideaIds", ""},
      {"NewProject", json::schema_for<NewProject>(), "name summary description status priority leadId startOn targetOn",
       ""},
      {"ProjectChange", json::schema_for<ProjectChange>(), "name summary status priority leadId startOn targetOn", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.record);
    EXPECT_EQ(property_names(row.schema), row.properties);
    EXPECT_EQ(defaulted(row.schema), row.defaults);
    // Goes with `.closed()`, which all five records end on; the reader's side of it is the
    // "unknown field" refusals below.
    EXPECT_EQ(row.schema["additionalProperties"], false);
  }
  EXPECT_EQ(json::schema_for<NewIssue>()["required"], json::Value::parse(R"(["title"])"));
  EXPECT_EQ(json::schema_for<NewProject>()["required"], json::Value::parse(R"(["name"])"));
  // Where no field is required the key itself is missing, not an empty list.
  EXPECT_FALSE(json::schema_for<IssueChange>().contains("required"));
  EXPECT_FALSE(json::schema_for<IssueFilter>().contains("required"));
}

// What a record sends for what it was given: the body written, or the reader's refusal.
template <class T>
std::string sent(const char* given) {
  auto read = json::read<T>(given);
  if (!read) return "refused: " + read.error().message;
  // A new issue goes through `body_of`, which drops an empty `ideaIds`; written directly,
  // `{"title":"T"}` would come back with `"ideaIds":[]` too. The branch has to be `if constexpr`,
  // since `body_of` takes no other record and would not compile for them.
  if constexpr (std::is_same_v<T, NewIssue>)
    return quorvel::core::issues::issue::body_of(*read).dump();
  else
    return json::write(*read).dump();
}

TEST(IssueRequestRecords, send_what_was_given_in_field_order_or_refuse_it) {
  const auto new_issue = &sent<NewIssue>;
  const auto issue_change = &sent<IssueChange>;
  const auto new_project = &sent<NewProject>;
  const auto project_change = &sent<ProjectChange>;
  struct Row {
    // Every instance of `sent` has this one signature whatever its record, which lets four record
    // types share a table.
    std::string (*record)(const char*);
    const char* given;
    // Holds either the body or "refused: " and the reader's message, so one column serves both
    // outcomes.
    std::string sent;
  };
  // Serves NewIssue and IssueChange alike, as both have the same keys in the same order.
  // `description` is named even for the change, whose schema hides it: the reader goes by the
  // fields, not by the edited schema.
  const std::string issue_keys =
      "expected one of `title`, `description`, `status`, `priority`, `assigneeId`, `dueOn`, `labelIds`, "
      "`parentId`, `projectId`, `ideaIds`";
  const std::string project_keys =
      "expected one of `name`, `summary`, `description`, `status`, `priority`, `leadId`, `startOn`, `targetOn`";
  // Keys go in shuffled and come out in field order: `ideaIds`, `projectId`, `title` return as
  // `title`, `labelIds`, `projectId`, `ideaIds`. Null has three outcomes. On an optional field it
  // counts as not given, so a null `title` in a change writes `{}`. On a Clearable field it is
  // kept and sent, as with `assigneeId`. On a plain member, such as the `labelIds` of a new issue
  // or the `name` of a new project, it is refused. An empty list in a change is still sent,
  // because there it differs from no list.
  const Row rows[] = {
      {new_issue, R"({"title":"T"})", R"({"title":"T","labelIds":[]})"},
      {new_issue, R"({"ideaIds":["d1"],"projectId":"p1","title":"T","status":null})",
       R"({"title":"T","labelIds":[],"projectId":"p1","ideaIds":["d1"]})"},
      {new_issue, R"({"title":"T","ideaIds":[],"labelIds":["l2","l1"],"dueOn":"2026-11-02","priority":"high"})",
       R"({"title":"T","priority":"high","dueOn":"2026-11-02","labelIds":["l2","l1"]})"},
      {new_issue, R"({"title":"T","labelIds":null})", "refused: invalid type: null, expected a sequence"},
      {new_issue, R"({"description":"d"})", "refused: missing field `title`"},
      {new_issue, R"({"title":"T","labels":[]})", "refused: unknown field `labels`, " + issue_keys},
      {new_issue, R"({"title":"T","status":"in_progress"})",
       "refused: unknown variant `in_progress`, expected one of `backlog`, `todo`, `in-progress`, `in-review`, "
       "`done`, `canceled`"},
      {issue_change, R"({})", "{}"},
      {issue_change, R"({"title":null,"labelIds":null})", "{}"},
      {issue_change, R"({"status":null,"priority":null,"ideaIds":null})", "{}"},
      {issue_change, R"({"assigneeId":null})", R"({"assigneeId":null})"},
      {issue_change, R"({"labelIds":[]})", R"({"labelIds":[]})"},
      {issue_change, R"({"ideaIds":["i1"],"title":"Launch the hiring series"})",
       R"({"title":"Launch the hiring series","ideaIds":["i1"]})"},
      {issue_change,
       R"({"projectId":null,"parentId":"12","dueOn":null,"description":"d","status":"done","priority":"low"})",
       R"({"description":"d","status":"done","priority":"low","dueOn":null,"parentId":"12","projectId":null})"},
      {issue_change, R"({"description":null})", R"({"description":null})"},
      {issue_change, R"({"status":"Done"})",
       "refused: unknown variant `Done`, expected one of `backlog`, `todo`, `in-progress`, `in-review`, `done`, "
       "`canceled`"},
      {issue_change, R"({"labels":[]})", "refused: unknown field `labels`, " + issue_keys},
      {issue_change, R"({"labelIds":[1]})", "refused: invalid type: integer `1`, expected a string"},
      {new_project, R"({"name":"N"})", R"({"name":"N"})"},
      {new_project, R"({"targetOn":"2026-12-18","summary":null,"status":null,"name":"N","leadId":"u1"})",
       R"({"name":"N","leadId":"u1","targetOn":"2026-12-18"})"},
      {new_project, R"({"name":null})", "refused: invalid type: null, expected a string"},
      {new_project, R"({"name":"N","owner":"u1"})", "refused: unknown field `owner`, " + project_keys},
      {project_change, R"({"name":null,"status":null,"priority":null})", "{}"},
      {project_change, R"({"summary":null})", R"({"summary":null})"},
      {project_change, R"({"targetOn":null,"leadId":"u2","description":"# Why","name":"M","status":"canceled"})",
       R"({"name":"M","description":"# Why","status":"canceled","leadId":"u2","targetOn":null})"},
      {project_change, R"({"status":"cancelled"})",
       "refused: unknown variant `cancelled`, expected one of `backlog`, `planned`, `in-progress`, `completed`, "
       "`canceled`"},
      {project_change, R"({"issues":[]})", "refused: unknown field `issues`, " + project_keys},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.given);
    EXPECT_EQ(row.record(row.given), row.sent);
  }
}

TEST(IssueFilter, keeps_the_lists_order_and_repeats_and_refuses_what_it_does_not_know) {
  auto filter = json::read<IssueFilter>(R"({"statuses":["done","todo","done"],"search":"","assignee":null})");
  // Stops the test here on a refusal, since the next check dereferences the result.
  ASSERT_TRUE(filter) << filter.error().message;
  // Unlike a new issue's optional fields, the filter's are written even when not given:
  // `priorities` comes out as `[]` and `label` as null.
  EXPECT_EQ(json::write_text(*filter),
            R"({"statuses":["done","todo","done"],"priorities":[],"assignee":null,"label":null,"parent":null,)"
            R"("project":null,"search":""})");
  struct Row {
    const char* given;
    const char* why;
  };
  // Each element names Row because the loop deduces its list from them, and bare braces would give
  // it no type.
  for (auto [given, why] : {
           Row{R"({"status":["done"]})",
               "unknown field `status`, expected one of `statuses`, `priorities`, `assignee`, `label`, `parent`, "
               "`project`, `search`"},
           Row{R"({"statuses":null})", "invalid type: null, expected a sequence"},
           Row{R"({"statuses":["todo","cancelled"]})",
               "unknown variant `cancelled`, expected one of `backlog`, `todo`, `in-progress`, `in-review`, `done`, "
               "`canceled`"},
           Row{R"({"statuses":[""]})",
               "unknown variant ``, expected one of `backlog`, `todo`, `in-progress`, `in-review`, `done`, "
               "`canceled`"},
           Row{R"({"priorities":["critical"]})",
               "unknown variant `critical`, expected one of `none`, `urgent`, `high`, `medium`, `low`"},
           Row{R"({"label":7})", "invalid type: integer `7`, expected a string"},
       }) {
    SCOPED_TRACE(given);
    auto refused = json::read<IssueFilter>(given);
    // An accepted text ends the whole test, leaving later rows unrun, because there would be no
    // error to read on the next line.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, why);
  }
}

}  // namespace
