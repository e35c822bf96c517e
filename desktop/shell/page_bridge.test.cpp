/*
 * Checks the bridge by calling its functions directly, with hand-built requests and no web view or
 * running command. Routing tests look at which alternative of Routed::what comes back, and
 * refusals are compared by status or by exact sentence. The upload tests share one StagedUploads
 * store between upload_request and route_ipc within a test, so the order of their requests
 * matters. The rest cover origins, the message channel and the event script.
 */
#include "shell/page_bridge.hpp"

#include <gtest/gtest.h>

#include "base/app_handle.hpp"
#include "support/temp_home.hpp"

namespace quorvel::shell {
namespace {

// Defaults to a JSON call with an empty object, so a test spells out just what it is about; file
// calls pass their own headers and body.
PageRequest post(std::string path, std::string body = "{}", Headers headers = {{"content-type", "application/json"}}) {
  return {"POST", std::move(path), std::move(headers), std::move(body)};
}

TEST(PageBridge, decodes_the_command_name_and_keeps_it_exact) {
  auto routed = route_ipc(post("/ipc/Say"), "main");
  auto* call = std::get_if<commands::Call>(&routed.what);
  // ASSERT and not EXPECT, because the next line dereferences the pointer and would crash if
  // routing had refused.
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->name, "Say");
  // %3A is ":" and %7C is "|", so this decodes to "plugin:event|listen". It shows that the name is
  // decoded before the "plugin:" test; otherwise it would pass as an ordinary command.
  auto native = route_ipc(post("/ipc/plugin%3Aevent%7Clisten"), "main");
  using Native = std::pair<NativeCall, nlohmann::ordered_json>;
  EXPECT_NE(std::get_if<Native>(&native.what), nullptr);
}

TEST(PageBridge, refuses_what_is_no_call) {
  struct Case {
    PageRequest request;
    std::string window;
    int status;
  };
  // One row for each check in route_ipc, in the order it makes them: method, empty name, broken
  // percent escape, wrong window, unlisted native call. The last row, "[1]", is valid JSON but an
  // array, so it gets past the parser and fails the object check.
  for (const Case& c : std::vector<Case>{{{"GET", "/ipc/leads", {}, ""}, "main", 405},
                                         {post("/ipc/"), "main", 404},
                                         {post("/ipc/bad%zz"), "main", 404},
                                         {post("/ipc/plugin:event|listen"), "other", 403},
                                         {post("/ipc/plugin:event|emit"), "main", 403},
                                         {post("/ipc/plugin:event|listen", "[1]"), "main", 400}}) {
    // The case is const, so route_ipc gets a copy of the request and the path is still there for
    // the failure messages.
    auto routed = route_ipc(c.request, c.window);
    auto* answer = std::get_if<HttpAnswer>(&routed.what);
    ASSERT_NE(answer, nullptr) << c.request.path;
    EXPECT_EQ(answer->status, c.status) << c.request.path;
    EXPECT_EQ(answer->content_type, "application/json");
  }
}

TEST(PageBridge, refuses_a_key_given_twice_at_any_depth_as_the_assistants_road_does) {
  struct Case {
    std::string command, body, key;
  };
  // The rows put the repeated key at the top level, one object down, and with another key between
  // the two, so comparing neighbours alone would not pass. The set_theme row takes the native
  // branch, which reads its arguments with the same reader.
  for (const Case& c : std::vector<Case>{
           {"list_leads", R"({"query":{"limit":1,"limit":3}})", "limit"},
           {"schedule_engagement",
            R"({"activityId":"a1","engage":{"reaction":"like","repost":false,"reaction":"love"},"now":true})", "reaction"},
           {"update_ref", R"({"id":"r1","change":{"title":"a","title":"b"}})", "title"},
           {"update_asset", R"({"id":"a1","change":{"note":"a"},"id":"a2"})", "id"},
           {"update_publication", R"({"id":"p1","change":{"tagIds":[],"tagIds":["t1"]}})", "tagIds"},
           {"draft_publication", R"({"draft":{"content":"a","channels":["c1"],"content":"b"}})", "content"},
           {"check_publication", R"({"asked":{"content":"a","content":"b"}})", "content"},
           {"plugin:window|set_theme", R"({"theme":"dark","theme":"light"})", "theme"},
       }) {
    auto routed = route_ipc(post("/ipc/" + c.command, c.body), "main");
    auto* answer = std::get_if<HttpAnswer>(&routed.what);
    ASSERT_NE(answer, nullptr) << c.command;
    EXPECT_EQ(answer->status, 400) << c.command;
    // The body is a JSON string with its quotes, so it is parsed back before it is compared with
    // the plain sentence.
    EXPECT_EQ(nlohmann::ordered_json::parse(answer->body),
              "the call's arguments don't read: duplicate field `" + c.key + "`")
        << c.command;
  }
  // The same value twice is still twice; the same key in two objects is not.
  auto twice = route_ipc(post("/ipc/list_leads", R"({"query":{},"query":{}})"), "main");
  EXPECT_NE(std::get_if<HttpAnswer>(&twice.what), nullptr);
  auto apart = route_ipc(post("/ipc/update_ref", R"({"id":"r1","change":{"id":"r2"}})"), "main");
  auto* call = std::get_if<commands::Call>(&apart.what);
  ASSERT_NE(call, nullptr);
  // Compared as text, which also pins the order of the keys: ordered_json keeps them as they were
  // sent.
  EXPECT_EQ(std::get<nlohmann::ordered_json>(call->payload).dump(), R"({"id":"r1","change":{"id":"r2"}})");
  // What is no JSON keeps its own sentence.
  auto broken = route_ipc(post("/ipc/list_leads", R"({"query":)"), "main");
  ASSERT_NE(std::get_if<HttpAnswer>(&broken.what), nullptr);
  EXPECT_EQ(std::get<HttpAnswer>(broken.what).body, R"("the call's arguments are not JSON")");
}

// The look-alike host "localhost.evil.test" begins with the whole origin and differs just in what
// follows, which is why stays_in_view looks at the next character. The third case has the right
// page but a foreign origin header: both must agree.
TEST(PageBridge, tells_own_pages_from_others) {
  EXPECT_TRUE(is_own_origin("quorvel-app://localhost/index.html", std::nullopt));
  EXPECT_TRUE(is_own_origin("quorvel-app://localhost/", std::string("quorvel-app://localhost")));
  EXPECT_FALSE(is_own_origin("quorvel-app://localhost/", std::string("http://evil.test")));
  EXPECT_FALSE(is_own_origin("quorvel-app://localhost.evil.test/", std::nullopt));
  EXPECT_FALSE(is_own_origin("http://localhost/", std::nullopt));
  // The links that leave the page go through the application's opener rule.
  EXPECT_TRUE(opener_allows("HTTPS://example.com"));
  EXPECT_TRUE(opener_allows("tel:+441234"));
  EXPECT_FALSE(opener_allows("file:///etc/passwd"));
  EXPECT_FALSE(opener_allows("javascript:alert(1)"));
}

TEST(PageBridge, a_message_of_the_rooms_channel_is_a_say_call_from_the_own_page_only) {
  auto call = said_call("quorvel-app://localhost/index.html", R"({"said": {"type": "close"}})", "main");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->name, "say");
  EXPECT_EQ(call->window, "main");
  EXPECT_EQ(std::get<nlohmann::ordered_json>(call->payload),
            nlohmann::ordered_json::parse(R"({"said": {"type": "close"}})"));
  EXPECT_FALSE(said_call("http://foreign.test/", R"({"said": {"type": "close"}})", "main"));
  EXPECT_FALSE(said_call("quorvel-app://localhost.evil.test/", R"({"said": {"type": "close"}})", "main"));
  // "said" twice is refused by the strict reader inside route_ipc, and said_call turns that
  // refusal into no call.
  EXPECT_FALSE(said_call("quorvel-app://localhost/", R"({"said": {"type": "close"}, "said": 1})", "main"));
  EXPECT_FALSE(said_call("quorvel-app://localhost/", "not json", "main"));
}

// Offset and total are strings, so that a test can also send values that are not numbers.
PageRequest part(std::string method, std::string id, std::string offset, std::string total, std::string bytes) {
  return {std::move(method), "/upload/" + std::move(id), {{"x-offset", std::move(offset)}, {"x-total", std::move(total)}},
          std::move(bytes)};
}

TEST(PageBridge, a_file_sent_in_parts_reaches_its_command_as_the_file) {
  quorvel::testing::TempHome home;
  // Declared after the home, so the store is destroyed before the folder it works in.
  uploads::StagedUploads staged(home.data_folder() / "tmp");
  // Two parts of three bytes make the declared six: the first starts at 0, the second at 3, where
  // the first ended.
  EXPECT_EQ(upload_request(staged, part("PUT", "u-1", "0", "6", "abc"), "main").status, 200);
  EXPECT_EQ(upload_request(staged, part("PUT", "u-1", "3", "6", "def"), "main").status, 200);

  // "u-2" was never begun, so take refuses it, and "u-1" stays in the store for the next call.
  auto early = route_ipc(post("/ipc/add_file_ref", "", {{"content-type", "application/octet-stream"}, {"x-upload-file", "u-2"}, {"x-name", "a.txt"}}), "main", &staged);
  auto* refused = std::get_if<HttpAnswer>(&early.what);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->body, "\"no upload u-2 is open in this window\"");

  auto routed = route_ipc(post("/ipc/add_file_ref", "", {{"content-type", "application/octet-stream"}, {"x-upload-file", "u-1"}, {"x-name", "a.txt"}}), "main", &staged);
  auto* call = std::get_if<commands::Call>(&routed.what);
  ASSERT_NE(call, nullptr);
  auto& raw = std::get<commands::RawBody>(call->payload);
  auto place = uploads::staged_of(raw.headers);
  ASSERT_TRUE(place.has_value());
  ASSERT_NE(routed.file, nullptr);
  EXPECT_EQ(place->path, routed.file->path());
  EXPECT_EQ(place->size, 6u);
  EXPECT_TRUE(raw.bytes.empty());
  EXPECT_EQ(raw.headers.count("x-name"), 1u);
  // The header naming the upload is used up by the bridge, while "x-name" goes on to the command.
  EXPECT_EQ(raw.headers.count("x-upload-file"), 0u);
  // Copied out because `raw` refers into `routed`; once that is reset below, `raw` must not be
  // read again.
  const auto path = place->path;
  EXPECT_TRUE(std::filesystem::exists(path));
  // The call done, its file goes.
  routed = {};
  EXPECT_FALSE(std::filesystem::exists(path));
}

// The page sends the staged headers itself, along with a real body. unname_staged strips them, so
// the command sees the three bytes sent and no path on the disk.
TEST(PageBridge, a_page_cannot_name_a_file_of_the_disk_itself) {
  auto routed = route_ipc(post("/ipc/add_file_ref", "abc", {{"content-type", "application/octet-stream"}, {"x-name", "a.txt"}, {"x-quorvel-staged-path", "/etc/passwd"}, {"x-quorvel-staged-size", "3"}}), "main");
  auto& raw = std::get<commands::RawBody>(std::get<commands::Call>(routed.what).payload);
  EXPECT_FALSE(uploads::staged_of(raw.headers).has_value());
  EXPECT_EQ(raw.bytes, "abc");
}

TEST(PageBridge, refuses_a_part_it_cannot_place) {
  quorvel::testing::TempHome home;
  uploads::StagedUploads staged(home.data_folder() / "tmp");
  // The rows run in order against one store and none may leave "u-1" open. The row at offset 2 is
  // refused because no part at 0 came before it, and "u%2F1" decodes to "u/1", which the store
  // does not accept as an id.
  struct Case {
    PageRequest request;
    int status;
    const char* body;
  } cases[] = {
      {part("POST", "u-1", "0", "4", "abcd"), 405, "\"send a part with PUT\""},
      {part("PUT", "u-1", "", "4", "abcd"), 400, "\"say the part's offset and the file's size\""},
      {part("PUT", "u-1", "0", "-4", "abcd"), 400, "\"say the part's offset and the file's size\""},
      {part("PUT", "u-1", "0x0", "4", "abcd"), 400, "\"say the part's offset and the file's size\""},
      {part("PUT", "u-1", "2", "4", "ab"), 400, "\"no upload u-1 is open in this window\""},
      {part("PUT", "u%2F1", "0", "4", "abcd"), 400, "\"the upload's id is not one the page makes\""},
  };
  for (const auto& c : cases) {
    auto answer = upload_request(staged, c.request, "main");
    EXPECT_EQ(answer.status, c.status) << c.body;
    EXPECT_EQ(answer.body, c.body);
  }
  // A file command with a body and an upload, or an upload with no store of them, is refused.
  EXPECT_EQ(upload_request(staged, part("PUT", "u-1", "0", "4", "ab"), "main").status, 200);
  // The upload is open with two of its four bytes, but the body "cd" refuses the call before the
  // store is asked.
  auto both = route_ipc(post("/ipc/add_file_ref", "cd", {{"content-type", "application/octet-stream"}, {"x-upload-file", "u-1"}}), "main", &staged);
  ASSERT_NE(std::get_if<HttpAnswer>(&both.what), nullptr);
  // No store is passed here, so the pointer is null and the call is refused before anything is
  // taken.
  auto none = route_ipc(post("/ipc/add_file_ref", "", {{"content-type", "application/octet-stream"}, {"x-upload-file", "u-1"}}), "main");
  ASSERT_NE(std::get_if<HttpAnswer>(&none.what), nullptr);
  // A DELETE ends it and removes its file.
  EXPECT_EQ(upload_request(staged, {"DELETE", "/upload/u-1", {}, ""}, "main").status, 200);
  // Nothing open is left, which also shows that the refused rows above left no upload behind.
  EXPECT_EQ(staged.open(), 0u);
}

TEST(PageBridge, an_event_script_carries_name_and_payload_as_json) {
  EXPECT_EQ(event_script("monitor-changed", nlohmann::ordered_json::array({"leads"})),
            R"(window.__quorvel_event && window.__quorvel_event("monitor-changed", ["leads"]);)");
  // A payload cannot break out of the call.
  std::string s = event_script("x", "\"); alert(1); (\"");
  // The payload's quotes must appear with a backslash before them; unescaped, the first would
  // close the string and alert(1) would run.
  EXPECT_NE(s.find(R"("\"); alert(1); (\"")"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::shell
