// The skill commands the page calls on skills already in the org, through the real dispatch: each
// answers the JSON the page reads (the skill opened with its folder as null when there is none, a
// removal as null), or a sentence.

#include "commands/all.hpp"

#include <gtest/gtest.h>

#include "app_state.hpp"
#include "headless_app.hpp"
#include "skills/store.hpp"
#include "support/app_harness.hpp"
#include "support/skill_server.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;
using testing::SkillServer;
using testing::skill_archive;
using testing::skill_md;
using testing::skill_record;

// Each test gets a signed-in app for org o1 with its own skills store on disk, and a fake server
// that serves that org's skills.
class SkillCommandsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void SetUp() override {
    // The store is opened in the harness's own folder, with separate places for skills and
    // scratch. A failed open has no value to give, so the fixture fails there and not later in a
    // command.
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) {
      parts.skills_store = skills::Store::open(app().executor(), folder() / "skills", folder() / "scratch").value();
    });
  }
  SkillServer server{fake(), "o1"};
};

TEST_F(SkillCommandsTest, answer_the_pages_json_through_the_dispatch) {
  auto brand = skill_record("brand", "v1");
  server.list({brand});
  // The archive helper supplies SKILL.md itself and is given only the extra file, which is why two
  // files are expected below.
  server.archive(brand, skill_archive("brand", {{"notes.md", "# Notes"}}));
  // The commands call the skill brand while these routes call it id-brand, so each change relies
  // on the list served above to get from name to id.
  fake().route("PUT", "/v1/orgs/o1/skills/id-brand", Reply::json(200, brand.dump()));
  fake().route("DELETE", "/v1/orgs/o1/skills/id-brand", Reply::no_content());
  fake().route("POST", "/v1/orgs/o1/skills/id-brand/versions", Reply::json(200, brand.dump()));

  auto listed = call("skills");
  ASSERT_TRUE(listed.ok) << listed.sentence();
  EXPECT_EQ(listed.value, json::array({brand}));

  auto opened = call("skill", {{"name", "brand"}});
  ASSERT_TRUE(opened.ok) << opened.sentence();
  // The 7 bytes of notes.md are the length of "# Notes". SKILL.md is measured from the helper's
  // own text, so it follows any change there.
  const json files = json::array(
      {json{{"path", "SKILL.md"}, {"bytes", skill_md("brand").size()}, {"executable", false}},
       json{{"path", "notes.md"}, {"bytes", 7}, {"executable", false}}});
  // Compared as text further down, so the keys must come in this order, and folder must be present
  // as null and not left out.
  const json expected{{"skill", brand}, {"text", skill_md("brand")}, {"files", files}, {"folder", nullptr}};
  EXPECT_EQ(opened.value.dump(), expected.dump());

  auto read = call("read_skill_file", {{"name", "brand"}, {"path", "notes.md"}});
  ASSERT_TRUE(read.ok) << read.sentence();
  EXPECT_EQ(read.value, "# Notes");

  auto enabled = call("enable_skill", {{"name", "brand"}, {"enabled", true}});
  ASSERT_TRUE(enabled.ok) << enabled.sentence();
  EXPECT_EQ(enabled.value, brand);
  auto edited = call("edit_skill", {{"name", "brand"}, {"text", skill_md("brand", "Better.")}});
  ASSERT_TRUE(edited.ok) << edited.sentence();
  // No name is passed here: it can only come from the text itself, which names brand.
  auto written = call("write_skill", {{"text", skill_md("brand", "Anew.")}});
  ASSERT_TRUE(written.ok) << written.sentence();
  EXPECT_EQ(written.value, brand);
  auto removed = call("remove_skill", {{"name", "brand"}});
  ASSERT_TRUE(removed.ok) << removed.sentence();
  EXPECT_TRUE(removed.value.is_null());
  // Four announcements for four changes: enable, edit, write and remove. The list, the opening and
  // the file read add none.
  EXPECT_EQ(announced(), std::vector<std::string>(4, R"(["skills"])"));

  // The refusal gives the name back as the caller spelled it.
  auto missing = call("remove_skill", {{"name", "Brand"}});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.sentence(), "The org has no skill called Brand");
  // The text "yes" isn't taken for a boolean, and the refusal names both the argument and the
  // command.
  auto unread = call("enable_skill", {{"name", "brand"}, {"enabled", "yes"}});
  EXPECT_FALSE(unread.ok);
  EXPECT_TRUE(unread.sentence().starts_with("invalid args `enabled` for command `enable_skill`")) << unread.sentence();
}

}  // namespace
}  // namespace quorvel::commands
