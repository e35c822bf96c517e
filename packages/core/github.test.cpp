/*
 * Checks the repository records and the reference parser against literal texts. The record tests
 * build most of the server's JSON with one helper and look at what survives reading: values as
 * given, their order, and the refusal of incomplete or malformed lists. The reference tests hold a
 * table of spellings that must all yield one pair, a table of refusals with their exact sentences,
 * and the match against a listed repository.
 */
#include "core/github.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::github;

// One repository as the server writes it, with `context` put in as given (nullptr leaves it out).
std::string repository(const char* context, const char* owner = "Veskand", const char* name = "Quorvel-App") {
  // Context is pasted in as raw JSON, so a caller passes `null` or a text with its own quotes.
  // Repository does not describe `layers`, so the tests that read this text also show that an
  // unknown member is ignored.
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
  // Absent and null both read as no context, while an empty text stays a text and outer spaces are
  // kept.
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

// Owner b comes before A and name z before y: sorting by either, with or without regard to case,
// would swap the two and fail the test.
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
    // Each round starts from a fresh copy, so exactly one member is missing and the message must
    // name it. Context is not among the keys because it may be absent.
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
  // Only the refusal is checked here, not its wording; why labels a row that was read after all. A
  // repeated key is refused even when both lists are empty.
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

TEST(RepositoryReferences, name_one_repository_in_every_form) {
  // What follows the name may be a lone slash or a deeper path; the SSH form has a colon where the
  // others have a slash.
  for (const char* text : {
           "veskand/quorvel",
           "  veskand/quorvel\t\n",
           "\u3000veskand/quorvel\u00a0",
           "veskand/quorvel.git",
           "veskand/quorvel/",
           "veskand/quorvel/pull/118",
           "https://github.com/veskand/quorvel",
           "http://github.com/veskand/quorvel",
           "https://www.github.com/veskand/quorvel",
           "github.com/veskand/quorvel",
           "www.github.com/veskand/quorvel",
           "git@github.com:veskand/quorvel.git",
           "https://github.com/veskand/quorvel.git",
           "https://github.com/veskand/quorvel/pull/118/files",
       }) {
    auto read = read_reference(text);
    ASSERT_TRUE(read) << text << ": " << read.error().message;
    EXPECT_EQ(*read, (Reference{"veskand", "quorvel"})) << text;
  }
  // Only the last ".git" goes; case is kept for the match to ignore.
  EXPECT_EQ(*read_reference("Veskand/Quorvel.git.git"), (Reference{"Veskand", "Quorvel.git"}));
  // The longest owner and the longest name still accepted; the refusals below go one character
  // over each.
  EXPECT_EQ(*read_reference(std::string(39, 'a') + "/" + std::string(100, 'b')),
            (Reference{std::string(39, 'a'), std::string(100, 'b')}));
}

TEST(RepositoryReferences, refuse_with_the_first_rule_broken) {
  const std::string address = "name a repository as owner/name (veskand/quorvel) or by its address on github.com";
  const std::string form = "name a repository as owner/name: veskand/quorvel";
  const std::string owner = "a repository's owner is 1 to 39 letters, digits and hyphens, neither first nor last";
  const std::string name = "a repository's name is 1 to 100 letters, digits, dots, hyphens and underscores";
  struct Row {
    std::string text;
    // Refers to one of the four sentences above, which outlive the table.
    const std::string& sentence;
  };
  // `-bad/..` breaks both the owner's and the name's rule, and the owner's is reported because it
  // is checked first. The bare host has no slash after it, so it counts as another host's address,
  // whereas an address with an owner alone loses its host and then fails for want of a slash.
  for (const auto& [text, sentence] : std::initializer_list<Row>{
           {"https://gitlab.com/veskand/quorvel", address},
           {"http://example.org", address},
           {"gitlab.com/veskand/quorvel", address},
           {"github.com", address},
           {"veskand", form},
           {"", form},
           {"   ", form},
           {"https://github.com/veskand", form},
           {"-veskand/quorvel", owner},
           {"veskand-/quorvel", owner},
           {std::string(40, 'a') + "/quorvel", owner},
           {"ves_kand/quorvel", owner},
           {"v\u00e9skand/quorvel", owner},
           {"/quorvel", owner},
           {"-bad/..", owner},
           {"veskand/", name},
           {"veskand/.git", name},
           {"veskand/.", name},
           {"veskand/..", name},
           {"veskand/" + std::string(101, 'b'), name},
           {"veskand/quor vel", name},
       }) {
    auto read = read_reference(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().message, sentence) << text;
  }
}

TEST(RepositoryReferences, match_a_listed_repository_ignoring_ascii_case_only) {
  Repository listed{"r1", "Veskand", "Quorvel-App", "d", std::nullopt, 1, 2};
  EXPECT_TRUE(names({"veskand", "quorvel-app"}, listed));
  EXPECT_TRUE(names({"VESKAND", "QUORVEL-APP"}, listed));
  // The whole name has to agree: a listed Quorvel-App is not matched by its beginning, nor is an
  // owner one letter short.
  EXPECT_FALSE(names({"veskand", "quorvel"}, listed));
  EXPECT_FALSE(names({"veskan", "quorvel-app"}, listed));
}

}  // namespace
