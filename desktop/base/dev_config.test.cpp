/*
 * Tests how the development file is laid over the built-in addresses. The fixture tests call
 * read() directly on a temporary folder, so nothing is remembered between them and a file can be
 * rewritten and read again. The last test goes through addresses(), which finds its folder from
 * HOME and keeps its results for the whole process; it therefore needs new folders and puts HOME
 * back afterwards.
 */
#include "base/dev_config.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "config.hpp"
#include "support/temp_home.hpp"

namespace quorvel::dev_config {
namespace {

class DevConfigTest : public ::testing::Test {
 protected:
  testing::TempHome home;
  // Depends on home, so it must stay declared after it: members are initialised in the order of
  // declaration.
  std::filesystem::path folder = home.path();
  // The temporary stream truncates the old file and closes at the end of the statement, so a
  // read() that follows sees the whole new text.
  void write(const std::string& text) { std::ofstream(folder / "dev-config.json") << text; }
};

TEST_F(DevConfigTest, without_a_file_the_built_in_addresses_hold) {
  std::string complaints;
  auto a = read(folder, complaints);
  EXPECT_EQ(a.api, config::api_origin);
  EXPECT_EQ(a.apify, config::apify_base);
  EXPECT_EQ(a.github, config::github_origin);
  EXPECT_EQ(a.updates, config::updates_url);
  EXPECT_EQ(complaints, "");
}

TEST_F(DevConfigTest, each_member_replaces_one_address) {
  // In any other build read() returns the built-in addresses without opening the file, and the
  // checks below would mean nothing.
  ASSERT_TRUE(config::dev_build);
  write(R"({"api":"http://127.0.0.1:8123","apify":"http://127.0.0.1:8124/v2",
            "github":"http://127.0.0.1:8125","updates":"http://127.0.0.1:8126/latest.json","updatesKey":"KEY"})");
  std::string complaints;
  auto a = read(folder, complaints);
  EXPECT_EQ(a.api, "http://127.0.0.1:8123");
  EXPECT_EQ(a.apify, "http://127.0.0.1:8124/v2");
  EXPECT_EQ(a.github, "http://127.0.0.1:8125");
  EXPECT_EQ(a.updates, "http://127.0.0.1:8126/latest.json");
  EXPECT_EQ(a.updates_key, "KEY");
  EXPECT_EQ(complaints, "");
  // The second file names only api. The others come back as built in, which shows that nothing
  // carries over from the first read.
  write(R"({"api":"http://127.0.0.1:9000"})");
  auto b = read(folder, complaints);
  EXPECT_EQ(b.api, "http://127.0.0.1:9000");
  EXPECT_EQ(b.apify, config::apify_base);
  EXPECT_EQ(b.updates_key, config::updates_public_key);
}

TEST_F(DevConfigTest, reports_and_ignores_what_it_cannot_use) {
  struct Case {
    std::string text;
    std::string complaint;
  };
  // The path /v1 is refused because api must be a bare origin, whereas apify above may have /v2.
  // The text with api twice is turned down by the strict JSON reader as a whole, so neither value
  // is taken.
  std::vector<Case> cases{
      {R"({"api":"http://127.0.0.1:1","proxy":"x"})", "unknown member proxy ignored"},
      {R"({"api":"http://127.0.0.1:1/v1"})", "api is not a usable address, ignored"},
      {R"({"api":"ftp://127.0.0.1"})", "api is not a usable address, ignored"},
      {R"({"updates":5})", "updates is not a usable address, ignored"},
      {R"({"updatesKey":""})", "updatesKey is not a usable text, ignored"},
      {R"({"api":"http://a","api":"http://b"})", "is not one JSON object"},
      {"not json", "is not one JSON object"},
  };
  for (const auto& c : cases) {
    write(c.text);
    std::string complaints;
    auto a = read(folder, complaints);
    EXPECT_NE(complaints.find(c.complaint), std::string::npos) << c.text << " -> " << complaints;
    EXPECT_TRUE(complaints.starts_with((folder / "dev-config.json").string() + ": ")) << complaints;
    EXPECT_TRUE(complaints.ends_with("\n"));
    // Besides being reported, a refused value must not have reached the result.
    EXPECT_NE(a.api, "http://127.0.0.1:1/v1");
    EXPECT_NE(a.api, "ftp://127.0.0.1");
  }
}

// A process whose tests each give it a HOME of their own reads each one's file, once.
TEST(RunAddresses, are_read_once_from_each_data_folder_the_process_is_given) {
  const char* was = std::getenv("HOME");
  // Copied now, since the pointer from getenv may no longer hold once setenv has changed the
  // variable.
  const std::optional<std::string> home_before = was ? std::optional<std::string>(was) : std::nullopt;
  testing::TempHome first, second;
  auto serve = [](const testing::TempHome& home, const std::string& api) {
    std::filesystem::create_directories(home.data_folder());
    std::ofstream(home.data_folder() / "dev-config.json") << R"({"api":")" + api + R"("})";
  };
  serve(first, "http://127.0.0.1:7001");
  serve(second, "http://127.0.0.1:7002");
  ::setenv("HOME", first.path().c_str(), 1);
  EXPECT_EQ(addresses().api, "http://127.0.0.1:7001");
  ::setenv("HOME", second.path().c_str(), 1);
  // A changed HOME leads to another folder and so to a read of its own, not to the first folder's
  // answer.
  EXPECT_EQ(addresses().api, "http://127.0.0.1:7002");
  // What a folder's file says later is for the next run.
  serve(first, "http://127.0.0.1:7003");
  ::setenv("HOME", first.path().c_str(), 1);
  // The file now says 7003, but the entry for this folder was filled by the first call and is not
  // read again.
  EXPECT_EQ(addresses().api, "http://127.0.0.1:7001");
  // Later tests in the same process see the same environment, so a HOME that was unset before is
  // unset again.
  if (home_before)
    ::setenv("HOME", home_before->c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace
}  // namespace quorvel::dev_config
