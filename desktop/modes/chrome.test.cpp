/*
 * Checks the line-by-line answers meant for Chrome and the manifest files written below HOME. The
 * answer tests need no fixture: they feed answer_for_chrome lines, some padded to an exact byte
 * count, and compare its replacement with text assembled by hand, so a change in member order,
 * spacing or wording shows. The manifest tests do real file work under a temporary HOME, where the
 * browser folders a test creates first decide which manifests get written.
 */
#include "modes/chrome.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "integrations/process_path.hpp"
#include "support/temp_home.hpp"
#include "support/wait.hpp"

namespace quorvel::chrome {
namespace {

using Answer = std::optional<std::string>;

// The id is pasted in as raw JSON, so a string id must bring its own quotes and a missing one is
// passed as null.
std::string too_large(std::string_view id_json, std::size_t kb) {
  return "{\"jsonrpc\":\"2.0\",\"id\":" + std::string(id_json) +
         ",\"error\":{\"code\":-32603,\"message\":\"the Quorvel app's answer is too large for Chrome: " +
         std::to_string(kb) + " KB, of at most 1024 KB\"}}";
}

// A line of exactly n bytes: the JSON head, then padding inside a string, then the tail.
std::string line_of(std::size_t n, std::string_view head = "{\"id\":1,\"r\":\"", std::string_view tail = "\"}") {
  // n must be at least the combined size of head and tail, because the unsigned subtraction would
  // wrap. With the default 13-byte head and 2-byte tail, n = 1048576 gives 1048561 bytes of
  // padding.
  return std::string(head) + std::string(n - head.size() - tail.size(), 'x') + std::string(tail);
}

TEST(AnswerForChrome, skips_lines_of_white_space_only) {
  for (std::string line : {"", " ", "\t\t", "\x0b\x0c", "\xc2\x85", "\xc2\xa0", "\xe2\x80\xa8\xe2\x80\xa9",
                           "\xe3\x80\x80", "\xe1\x9a\x80 \xe2\x80\x8a"}) {
    auto answer = answer_for_chrome(line);
    ASSERT_TRUE(answer) << ::testing::PrintToString(line);
    // A blank line is a success that holds no answer, which is distinct from the failure given for
    // invalid UTF-8.
    EXPECT_EQ(*answer, Answer()) << ::testing::PrintToString(line);
  }
}

TEST(AnswerForChrome, passes_other_lines_unchanged) {
  // A zero-width space is not white space.
  for (std::string line : {"{}", " {\"id\":1} ", "\xe2\x80\x8b", "x"}) {
    auto answer = answer_for_chrome(line);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Answer(line));
  }
}

TEST(AnswerForChrome, replaces_an_answer_over_1_mib_keeping_its_id) {
  // The limit itself still passes unchanged; the cases below are one byte longer.
  EXPECT_EQ(*answer_for_chrome(line_of(1048576)), Answer(line_of(1048576)));
  struct Case {
    std::string line;
    std::string id;
  };
  // The id survives only when the whole line parses as a JSON object with an id at its top level.
  // An array, text that is not JSON and an object cut short all fall back to null.
  const std::vector<Case> cases = {
      {line_of(1048577), "1"},
      {line_of(1048577, "{\"jsonrpc\":\"2.0\",\"id\":\"a-7\",\"r\":\""), "\"a-7\""},
      {line_of(1048577, "{\"id\":{\"n\":[1,2]},\"r\":\""), "{\"n\":[1,2]}"},
      {line_of(1048577, "{\"id\":null,\"r\":\""), "null"},
      {line_of(1048577, "{\"no\":1,\"r\":\""), "null"},
      {line_of(1048577, "[{\"id\":1},\""), "null"},
      {line_of(1048577, "not json \""), "null"},
      {line_of(1048577, "{\"id\":3,\"r\":\"", "\""), "null"},  // cut short: not JSON
  };
  for (const auto& c : cases) {
    auto answer = answer_for_chrome(c.line);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Answer(too_large(c.id, 1024))) << c.line.substr(0, 40);
  }
  // The size is divided down to whole KB: 3146751 bytes are one short of 3073 KB, so the message
  // says 3072.
  EXPECT_EQ(*answer_for_chrome(line_of(3 * 1048576 + 1023)), Answer(too_large("1", 3072)));
}

TEST(AnswerForChrome, gives_the_replacement_a_null_id_when_the_id_would_carry_it_over_1_mib) {
  // An answer of 1 MiB and 2 KB whose id fills the replacement to exactly n bytes.
  auto with_id_filling = [](std::size_t n) {
    // The size taken off already counts the two quotes of an empty id, so the number of filler
    // letters is exactly what brings the replacement to n bytes.
    std::string id = "\"" + std::string(n - too_large("\"\"", 1026).size(), 'i') + "\"";
    std::string head = "{\"id\":" + id + ",\"r\":\"";
    // The extra 2 KB leave room for the head and tail around an id of nearly 1 MiB, and make the
    // reported size 1050624 / 1024 = 1026 KB.
    return std::pair{line_of(1048576 + 2048, head), id};
  };
  // Compared whole but printed in part: a failure would print megabytes.
  auto expect_answer = [](const std::string& line, const std::string& expected) {
    auto answer = answer_for_chrome(line);
    // Both layers are checked before the double dereference below: the call succeeded, and it gave
    // an answer.
    ASSERT_TRUE(answer && *answer);
    EXPECT_TRUE(**answer == expected) << (*answer)->substr(0, 80) << "… of " << (*answer)->size() << " bytes";
  };
  auto [fits, fitting_id] = with_id_filling(1048576);
  expect_answer(fits, too_large(fitting_id, 1026));
  EXPECT_EQ(too_large(fitting_id, 1026).size(), largest_answer);
  // One more byte in the id takes the replacement past the limit, so it is built again with a null
  // id.
  expect_answer(with_id_filling(1048577).first, too_large("null", 1026));
  std::string huge_id = "{\"id\":\"" + std::string(3 * 1048576, 'i') + "\",\"r\":\"";
  expect_answer(line_of(3 * 1048576 + 1024, huge_id), too_large("null", 3073));
}

TEST(AnswerForChrome, refuses_a_line_that_is_not_utf8) {
  // In order: a byte UTF-8 never uses, an overlong NUL, a surrogate, a code point above U+10FFFF,
  // a sequence cut short after valid text, and a lone continuation byte.
  for (std::string line : {"\xff", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80", "ok \xe2\x82", "\x80"}) {
    EXPECT_FALSE(answer_for_chrome(line)) << ::testing::PrintToString(line);
  }
}

class Manifest : public ::testing::Test {
 protected:
  std::filesystem::path chrome() const { return home_.path() / ".config" / "google-chrome"; }

  testing::TempHome home_;
  // Declared after home_, whose path it reads while being constructed.
  testing::HomeVariable home_variable_{home_.path()};
};

TEST_F(Manifest, is_written_with_exact_members_order_and_bytes) {
  // Without this folder the write would succeed and leave no file.
  std::filesystem::create_directories(chrome());
  auto written = write_host_manifest();
  ASSERT_TRUE(written) << written.error().message;
  auto manifest = chrome() / "NativeMessagingHosts" / "net.veskand.quorvel.json";
  ASSERT_TRUE(std::filesystem::is_regular_file(manifest));
  std::string text = testing::slurp(manifest);
  auto self = process_path::running_executable();
  ASSERT_TRUE(self);
  EXPECT_EQ(text,
            "{\n"
            "  \"name\": \"net.veskand.quorvel\",\n"
            "  \"description\": \"Quorvel\",\n"
            "  \"path\": \"" + self->string() + "\",\n"
            "  \"type\": \"stdio\",\n"
            "  \"allowed_origins\": [\n"
            "    \"chrome-extension://hkbdmfjpcolgnaeihopkbmcjadlfnjgl/\"\n"
            "  ]\n"
            "}");
  // Written again at the next start, replacing what was there.
  std::ofstream(manifest) << "old and longer than before ...";
  ASSERT_TRUE(write_host_manifest());
  EXPECT_EQ(testing::slurp(manifest), text);
  // A single entry shows that the temporary file used for the replacement was not left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(chrome() / "NativeMessagingHosts"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(Manifest, goes_to_chromium_with_the_same_bytes_when_its_folder_exists) {
  const auto config = home_.path() / ".config";
  const auto name = std::filesystem::path("NativeMessagingHosts") / "net.veskand.quorvel.json";
  // Chromium alone: its manifest, and no folder made for Chrome.
  std::filesystem::create_directories(config / "chromium");
  ASSERT_TRUE(write_host_manifest());
  auto self = process_path::running_executable();
  ASSERT_TRUE(self);
  EXPECT_EQ(testing::slurp(config / "chromium" / name), host_manifest(*self));
  EXPECT_FALSE(std::filesystem::exists(chrome()));
  // Both: the same bytes in each, a stale one replaced.
  std::filesystem::create_directories(chrome());
  std::ofstream(config / "chromium" / name) << "stale";
  ASSERT_TRUE(write_host_manifest());
  EXPECT_EQ(testing::slurp(config / "chromium" / name), host_manifest(*self));
  EXPECT_EQ(testing::slurp(chrome() / name), host_manifest(*self));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(config / "chromium" / "NativeMessagingHosts"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(Manifest, a_browser_whose_hosts_folder_cannot_be_made_does_not_keep_it_from_the_other) {
  const auto config = home_.path() / ".config";
  std::filesystem::create_directories(config / "google-chrome");
  // A regular file under the folder's name makes creating the hosts folder fail. Chrome comes
  // first in browser_folders, so Chromium is reached only if the loop goes on after that failure.
  std::ofstream(config / "google-chrome" / "NativeMessagingHosts") << "a file in the way";
  std::filesystem::create_directories(config / "chromium");
  // The failure is still reported, although Chromium's manifest is written.
  EXPECT_FALSE(write_host_manifest());
  EXPECT_TRUE(std::filesystem::is_regular_file(config / "chromium" / "NativeMessagingHosts" / "net.veskand.quorvel.json"));
}

TEST_F(Manifest, escapes_the_path_as_json) {
  // The path need not exist, as host_manifest only formats it.
  EXPECT_NE(host_manifest("/opt/a \"b\"\\c/quorvel").find("\"path\": \"/opt/a \\\"b\\\"\\\\c/quorvel\""),
            std::string::npos);
}

TEST_F(Manifest, writes_nothing_when_chrome_has_no_folder_here) {
  // Having no browser folder counts as success, and .config is not created on the way.
  ASSERT_TRUE(write_host_manifest());
  EXPECT_FALSE(std::filesystem::exists(home_.path() / ".config"));
}

TEST_F(Manifest, needs_a_home_folder) {
  ::unsetenv("HOME");
  auto written = write_host_manifest();
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "could not find the home folder");
}

}  // namespace
}  // namespace quorvel::chrome
