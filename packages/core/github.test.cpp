#include "core/github.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::github;

// One repository as the server writes it, with `context` put in as given (nullptr leaves it out).
std::string repository(const char* context, const char* owner = "Veskand", const char* name = "Quorvel-App") {
  std::string text = std::string(R"({"id":"r1","owner":")") + owner + R"(","name":")" + name +
                     R"(","description":"The desktop app and API","createdAt":1,"updatedAt":2,"layers":[])";
  if (context) text += std::string(R"(,"context":)") + context;
  return text + "}";
}

TEST(GithubRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Repository"] = json::schema_for<Repository>();
  all["Repositories"] = json::schema_for<Repositories>();
  quorvel::testing::expect_golden("packages/core/golden/github.schemas.json", all.dump(2) + "\n");
}

TEST(GithubRecords, read_a_repository_with_its_case_and_context_as_given) {
  struct Row {
    const char* context;
    std::optional<std::string> read;
  };
  for (const auto& [context, read] : {
           Row{nullptr, std::nullopt},
           Row{"null", std::nullopt},
           Row{R"("")", ""},
           Row{R"(" Releases are tagged vX.Y.Z ")", " Releases are tagged vX.Y.Z "},
       }) {
    auto listed = json::read<Repositories>(R"({"repositories":[)" + repository(context) + R"(],"next":null})");
    ASSERT_TRUE(listed) << listed.error().message;
    ASSERT_EQ(listed->repositories.size(), 1u);
    const auto& r = listed->repositories[0];
    EXPECT_EQ(r.context, read) << (context ? context : "absent");
    EXPECT_EQ(r.owner, "Veskand");
    EXPECT_EQ(r.name, "Quorvel-App");
    EXPECT_EQ(r.description, "The desktop app and API");
    EXPECT_EQ(r.created_at, 1);
    EXPECT_EQ(r.updated_at, 2);
  }
}

TEST(GithubRecords, keep_the_servers_order) {
  auto listed = json::read<Repositories>(R"({"repositories":[)" + repository(nullptr, "b", "z") + "," +
                                         repository(nullptr, "A", "y") + "]}");
  ASSERT_TRUE(listed) << listed.error().message;
  ASSERT_EQ(listed->repositories.size(), 2u);
  EXPECT_EQ(listed->repositories[0].owner + "/" + listed->repositories[0].name, "b/z");
  EXPECT_EQ(listed->repositories[1].owner + "/" + listed->repositories[1].name, "A/y");
  EXPECT_TRUE(json::read<Repositories>(R"({"repositories":[]})")->repositories.empty());
}

TEST(GithubRecords, refuse_an_answer_that_is_no_list_of_repositories) {
  const json::Value whole = json::Value::parse(repository(R"("ctx")"));
  for (const char* key : {"id", "owner", "name", "description", "createdAt", "updatedAt"}) {
    json::Value value = whole;
    value.erase(key);
    auto read = json::read<Repositories>(json::Value{{"repositories", json::Value::array({value})}});
    ASSERT_FALSE(read) << key;
    EXPECT_EQ(read.error().message, std::string("missing field `") + key + "`");
  }
  struct Row {
    std::string text;
    const char* why;
  };
  for (const auto& [text, why] : {
           Row{"{}", "missing field `repositories`"},
           Row{R"({"repositories":[],"repositories":[]})", "a repeated key"},
           Row{R"({"repositories":[)" + repository(nullptr) + R"(],"repositories":[]})", "a repeated key"},
           Row{R"({"repositories":[{"id":"r1","owner":"o","name":"n","description":"d","createdAt":1.5,"updatedAt":2}]})",
               "a time that is no integer"},
           Row{R"({"repositories":[{"id":"r1","owner":"o","name":"n","description":"d","createdAt":"1","updatedAt":2}]})",
               "a time as a text"},
           Row{R"({"repositories":null})", "no array"},
       }) {
    EXPECT_FALSE(json::read<Repositories>(text)) << why;
  }
}

}  // namespace
