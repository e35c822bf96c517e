/*
 * Runs description edits of an issue and a project through the real services against a fake
 * server, then checks the PUT bodies, the text the server ends up holding, the topics announced
 * and the error sentences. Kept stands in for one stored record that answers reads with what was
 * last written, and the DescriptionEdits fixture starts the app and waits for each edit to finish.
 * The last test sends two edits at once to show that reads and writes of one record do not
 * interleave.
 */
#include "state/issue_edits.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "headless_app.hpp"
#include "state/issues.hpp"
#include "state/projects.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::state {
namespace {

using json = nlohmann::ordered_json;
using core::edits::Edit;
using testing::Recorded;
using testing::Reply;

// A missing description goes out as an explicit null, not as an absent field.
json issue_with(const std::optional<std::string>& description) {
  json issue = {{"id", "i1"},
                {"number", 42},
                {"title", "Draft"},
                {"status", "todo"},
                {"priority", "none"},
                {"labels", json::array()},
                {"ideas", json::array()},
                {"subIssues", {{"done", 0}, {"total", 0}}},
                {"createdBy", "u1"},
                {"createdAt", 1},
                {"updatedAt", 2}};
  issue["description"] = description ? json(*description) : json(nullptr);
  return issue;
}

json project_with(const std::optional<std::string>& description) {
  json project = {{"id", "p1"},
                  {"name", "Hiring"},
                  {"status", "planned"},
                  {"priority", "none"},
                  {"issues", {{"done", 0}, {"total", 0}}},
                  {"createdBy", "u1"},
                  {"createdAt", 1},
                  {"updatedAt", 2}};
  project["description"] = description ? json(*description) : json(nullptr);
  return project;
}

// The server keeps the description as the last PUT left it, so a lost edit shows in what it holds.
class Kept {
 public:
  // The record builder is a plain function pointer, so one class serves both kinds of record:
  // issue_with or project_with.
  Kept(std::optional<std::string> description, json (*record)(const std::optional<std::string>&))
      : description_(std::move(description)), record_(record) {}
  // Answers every request, a PUT included, with the record as it stands afterwards, so a GET that
  // follows a PUT reads what that PUT wrote. The mutex is taken wherever description_ is touched,
  // so a test can set or read it while requests are being answered.
  Reply answer(const Recorded& request) {
    std::lock_guard lock(mutex_);
    if (request.method == "PUT") {
      const auto change = json::parse(request.body);
      // A PUT without a description makes at() throw, so the field has to be in each change sent
      // here.
      const auto& description = change.at("description");
      // Null has to be told apart first, for get<std::string>() throws on it.
      description_ = description.is_null() ? std::nullopt : std::optional(description.get<std::string>());
    }
    return Reply::json(200, record_(description_).dump());
  }
  void keep(std::optional<std::string> description) {
    std::lock_guard lock(mutex_);
    description_ = std::move(description);
  }
  std::optional<std::string> description() {
    std::lock_guard lock(mutex_);
    return description_;
  }

 private:
  std::mutex mutex_;
  std::optional<std::string> description_;
  json (*record_)(const std::optional<std::string>&);
};

// Starts the app signed in to organisation o1, the one in every path the tests serve. The two edit
// helpers block until the task is done, so a test can look at the requests and announcements
// straight after the call.
class DescriptionEdits : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  core::Result<core::edits::Applied> edit_issue(std::vector<Edit> edits, std::string key = "42") {
    return testing::run_task(app().executor(),
                             state()->service<state::Issues>().edit_issue(std::move(key), std::move(edits)));
  }
  core::Result<core::edits::Applied> edit_project(std::vector<Edit> edits) {
    return testing::run_task(app().executor(),
                             state()->service<state::Projects>().edit_project("p1", std::move(edits)));
  }
  // The bodies of the PUTs sent.
  std::vector<std::string> puts() {
    std::vector<std::string> bodies;
    for (const auto& r : fake().requests())
      if (r.method == "PUT") bodies.push_back(r.body);
    return bodies;
  }
};

// Each row sets the stored text, makes its edits and expects exactly one PUT whose body holds
// nothing but the description. The hunk count is that of the places changed: "ab" to "c" with all
// set on "ab ab ab" gives 3, while replacing "a" by "a" gives 0 and still sends. A text of blank,
// newline, tab and U+3000 counts as only white space and goes as null.
TEST_F(DescriptionEdits, send_the_whole_edited_description_alone_and_take_a_blank_one_off) {
  struct Row {
    const char* what;
    std::optional<std::string> before;
    std::vector<Edit> edits;
    std::string sent;
    std::size_t hunks;
  };
  const std::vector<Row> rows{
      {"a first line on no description", std::nullopt, {{"", "A line", false}}, R"({"description":"A line"})", 1},
      {"every place with all", "ab ab ab", {{"ab", "c", true}}, R"({"description":"c c c"})", 3},
      {"nothing changed still sends", "a\nb", {}, R"({"description":"a\nb"})", 0},
      {"the same text still sends", "a\nb", {{"a", "a", false}}, R"({"description":"a\nb"})", 0},
      {"no edits on none sends null", std::nullopt, {}, R"({"description":null})", 0},
      {"only white space left", "keep", {{"keep", " \n\t\u3000", false}}, R"({"description":null})", 1},
      {"untrimmed otherwise", "keep", {{"keep", "  x\n", false}}, R"({"description":"  x\n"})", 1},
  };
  Kept kept(std::nullopt, &issue_with);
  fake().handle("/v1/orgs/o1/issues/42", [&](const Recorded& r) { return kept.answer(r); });
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    fake().forget_requests();
    // Called to drop what earlier rows announced; the call at the end of the row then has to hold
    // this row's announcement alone.
    announced_since();
    kept.keep(row.before);
    auto applied = edit_issue(row.edits);
    ASSERT_TRUE(applied) << applied.error().message;
    EXPECT_EQ(applied->hunks.size(), row.hunks);
    EXPECT_EQ(puts(), std::vector<std::string>{row.sent});
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["issues","ideas"])"});
  }
}

// Edits are made in memory before anything is written, so a later edit that fails also drops the
// earlier ones: on "a b" the first edit succeeds, the second finds no "c", and no PUT goes out.
// Places are counted without overlap, so "aa" is in "aaaa" 2 times (at 0 and 2), not 3.
TEST_F(DescriptionEdits, send_nothing_when_the_read_or_an_edit_fails) {
  struct Row {
    std::optional<std::string> before;
    std::vector<Edit> edits;
    std::string sentence;
  };
  const std::vector<Row> rows{
      {"has text", {{"", "x", false}}, "Edit 1's old text is empty, but the text isn't: name the piece to change."},
      {"a b",
       {{"a", "A", false}, {"c", "C", false}},
       "Edit 2's old text isn't in it: read it again, and give the piece exactly as it stands."},
      {"x x x",
       {{"x", "y", false}},
       "Edit 1's old text is in it 3 times: give more of the text around it, or set all."},
      {"aaaa",
       {{"aa", "b", false}},
       "Edit 1's old text is in it 2 times: give more of the text around it, or set all."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sentence);
    fake().route("GET", "/v1/orgs/o1/issues/42", Reply::json(200, issue_with(row.before).dump()));
    auto refused = edit_issue(row.edits);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, row.sentence);
  }
  fake().route("GET", "/v1/orgs/o1/issues/9", Reply::refusal(404, "No issue 9."));
  fake().route("GET", "/v1/orgs/o1/projects/p1", Reply::refusal(404, "No project p1."));
  // The service answers with its own sentence, not with the text of the server's 404.
  EXPECT_EQ(edit_issue({{"a", "b", false}}, "9").error().message, "no such issue");
  EXPECT_EQ(edit_project({{"a", "b", false}}).error().message, "no such project");
  // Requests are not forgotten between rows here, so this one check covers all the refusals above.
  EXPECT_TRUE(puts().empty());
  EXPECT_TRUE(announced().empty());
}

TEST_F(DescriptionEdits, a_project_takes_the_same_flow_and_announces_its_own_topics) {
  Kept kept(std::string("Why\n\nCandidates read us."), &project_with);
  fake().handle("/v1/orgs/o1/projects/p1", [&](const Recorded& r) { return kept.answer(r); });
  auto applied = edit_project({{"Why", "# Why", false}});
  ASSERT_TRUE(applied) << applied.error().message;
  EXPECT_EQ(kept.description(), "# Why\n\nCandidates read us.");
  EXPECT_EQ(puts(), std::vector<std::string>{R"({"description":"# Why\n\nCandidates read us."})"});
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["projects","issues"])"});
}

// Without a lock held from read to write, both edits could read "alpha\nbeta\n", and the later
// PUT, say "alpha\nBETA\n", would undo the earlier one.
TEST_F(DescriptionEdits, two_edits_of_one_description_sent_at_once_both_land) {
  Kept kept(std::string("alpha\nbeta\n"), &issue_with);
  fake().handle("/v1/orgs/o1/issues/42", [&](const Recorded& r) { return kept.answer(r); });
  // Returns a future without waiting for the edit, so the second can start while the first is
  // still in flight.
  auto started = [&](const char* old_text, const char* new_text) {
    return asio::co_spawn(state()->executor,
                          testing::as_optional(
                              state()->service<state::Issues>().edit_issue("42", {Edit{old_text, new_text, false}})),
                          asio::use_future);
  };
  auto first = started("alpha", "ALPHA");
  auto second = started("beta", "BETA");
  for (auto* done : {&first, &second}) {
    auto result = *done->get();
    ASSERT_TRUE(result) << result.error().message;
  }
  // The edits touch different lines, so the result is the same whichever gets the lock first.
  EXPECT_EQ(kept.description(), "ALPHA\nBETA\n");
  std::vector<std::string> methods;
  for (const auto& r : fake().requests()) methods.push_back(r.method);
  // The order is the proof that the lock spans both calls: an overlap would show as two GETs in a
  // row.
  EXPECT_EQ(methods, (std::vector<std::string>{"GET", "PUT", "GET", "PUT"}));
}

}  // namespace
}  // namespace quorvel::state
