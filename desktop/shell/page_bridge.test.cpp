#include "shell/page_bridge.hpp"

#include <gtest/gtest.h>

#include "base/app_handle.hpp"

namespace quorvel::shell {
namespace {

PageRequest post(std::string path, std::string body = "{}", Headers headers = {{"content-type", "application/json"}}) {
  return {"POST", std::move(path), std::move(headers), std::move(body)};
}

TEST(PageBridge, decodes_the_command_name_and_keeps_it_exact) {
  auto routed = route_ipc(post("/ipc/Say"), "main");
  auto* call = std::get_if<commands::Call>(&routed.what);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->name, "Say");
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
  for (const Case& c : std::vector<Case>{{{"GET", "/ipc/leads", {}, ""}, "main", 405},
                                         {post("/ipc/"), "main", 404},
                                         {post("/ipc/bad%zz"), "main", 404},
                                         {post("/ipc/plugin:event|listen"), "other", 403},
                                         {post("/ipc/plugin:event|emit"), "main", 403},
                                         {post("/ipc/plugin:event|listen", "[1]"), "main", 400}}) {
    auto routed = route_ipc(c.request, c.window);
    auto* answer = std::get_if<HttpAnswer>(&routed.what);
    ASSERT_NE(answer, nullptr) << c.request.path;
    EXPECT_EQ(answer->status, c.status) << c.request.path;
    EXPECT_EQ(answer->content_type, "application/json");
  }
}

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

TEST(PageBridge, an_event_script_carries_name_and_payload_as_json) {
  EXPECT_EQ(event_script("monitor-changed", nlohmann::ordered_json::array({"leads"})),
            R"(window.__quorvel_event && window.__quorvel_event("monitor-changed", ["leads"]);)");
  // A payload cannot break out of the call.
  std::string s = event_script("x", "\"); alert(1); (\"");
  EXPECT_NE(s.find(R"("\"); alert(1); (\"")"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::shell
