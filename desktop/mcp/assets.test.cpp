/*
 * Runs the asset tools against a fake API and checks both sides: what the assistant is answered
 * and which requests left the program. Downloads go into the harness's own folder. The last
 * fixture adds a second fake server in the part of the outside web, from which add_asset fetches,
 * while the first goes on standing for the API that stores the file. Replies are set before the
 * calls that use them, and request counts are totals for the test so far.
 */
#include "mcp/assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/base64.hpp"
#include "knowledge/fetch.hpp"
#include "state/shared.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

const Router& router() {
  // Inside the function this variable hides the function's own name, so the return gives the
  // router and not the function.
  static const Router router = assets_tool_router();
  return router;
}

// The values are pasted in without escaping, so a name holding a quote or a backslash would make
// broken JSON. Alt text and ship date are left out, which the reader has to accept.
std::string asset_json(const std::string& id, const std::string& kind, const std::string& mime, std::int64_t bytes,
                       const std::string& name = "team.png") {
  return R"({"id":")" + id + R"(","kind":")" + kind + R"(","name":")" + name + R"(","mime":")" + mime +
         R"(","bytes":)" + std::to_string(bytes) +
         R"(,"purpose":"content","note":"The team","source":"upload","tags":[],"createdBy":"u1","createdAt":1,"updatedAt":2})";
}

class AssetTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  AssetTools() : ToolHarness(&router) {}
  void SetUp() override {
    // Replaces the downloads folder before the tools run; without it the download test would write
    // into the real one of whoever runs it.
    start(R"({"token":"t","org":"o1"})", [this](state::Parts& parts) { parts.downloads_folder = folder() / "Downloads"; });
  }
};

TEST_F(AssetTools, publish_their_listing) {
  Json all = Json::array();
  for (const auto& route : router().routes()) {
    Json entry = {{"name", route.tool.name}, {"description", route.tool.description}, {"input", *route.tool.input_schema}};
    // The key is left out, not set to null, for a tool without an output schema, so the golden
    // file shows the difference.
    if (route.tool.output_schema) entry["output"] = *route.tool.output_schema;
    all.push_back(std::move(entry));
  }
  testing::expect_golden("desktop/golden/mcp.asset_schemas.json", all.dump(2) + "\n");
  EXPECT_EQ(router().size(), 8u);
  // view_asset answers with text and a picture, not with one record, so it has no output schema to
  // publish.
  EXPECT_EQ(router().find("view_asset")->tool.output_schema, nullptr);
}

TEST_F(AssetTools, list_a_page_with_the_cursor_as_from_and_a_limit_of_50_by_default) {
  fake().route("GET", "/v1/orgs/o1/assets", Reply::json(200, R"({"assets":[]})"));
  EXPECT_EQ(answer("list_assets", Json::object()).dump(), R"({"assets":[],"next":null})");
  // Covers three rules in one request: false is sent, not dropped; the space in the cursor is
  // encoded; and a limit of 0 is raised to 1.
  answer("list_assets", {{"shipped", false}, {"cursor", "a 7"}, {"limit", 0}});
  answer("list_assets", {{"limit", 1000}});
  answer("list_assets", {{"limit", nullptr}});
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].target, "/v1/orgs/o1/assets?limit=50");
  EXPECT_EQ(requests[1].target, "/v1/orgs/o1/assets?shipped=false&from=a%207&limit=1");
  EXPECT_EQ(requests[2].target, "/v1/orgs/o1/assets?limit=100");
  EXPECT_EQ(requests[3].target, "/v1/orgs/o1/assets?limit=50");
  // Each of these fails while the arguments are read: a kind in the wrong case, an unknown
  // purpose, three limits that are not a u32 and a misspelt key.
  for (Json bad : {Json{{"kind", "Image"}}, Json{{"purpose", "brand"}}, Json{{"limit", -1}}, Json{{"limit", 2.5}},
                   Json{{"limit", "50"}}, Json{{"kinds", "image"}}}) {
    auto result = ask("list_assets", bad);
    ASSERT_FALSE(result.ok()) << bad.dump();
    EXPECT_EQ(result.error().code, -32602);
  }
  // Still the four requests from above, so none of the refused calls reached the API.
  EXPECT_EQ(fake().requests().size(), 4u);
}

TEST_F(AssetTools, read_link_and_refuse_an_unknown_asset) {
  fake().route("GET", "/v1/orgs/o1/assets/a1", Reply::json(200, asset_json("a1", "image", "image/png", 3)));
  fake().route("GET", "/v1/orgs/o1/assets/gone", Reply::refusal(404, "x"));
  fake().route("GET", "/v1/orgs/o1/assets/gone/link", Reply::refusal(404, "x"));
  EXPECT_EQ(answer("get_asset", {{"id", "a1"}})["note"], "The team");
  // The link tool asks a different path from the other two, yet the three must answer with one and
  // the same sentence.
  for (const char* tool : {"get_asset", "get_asset_link", "view_asset"})
    EXPECT_EQ(failure(tool, {{"id", "gone"}}), "there is no such asset: list_assets gives the library's") << tool;
  // A missing id is an invalid-params error, unlike an id that is given but unknown, which is a
  // tool failure with a sentence.
  for (const char* tool : {"get_asset", "get_asset_link", "view_asset", "remove_asset", "download_asset"})
    EXPECT_EQ(ask(tool, Json::object()).error().code, -32602) << tool;
}

TEST_F(AssetTools, show_an_image_of_four_kinds_up_to_5_mib_after_its_record) {
  const std::uint64_t limit = 5 * 1024 * 1024;
  // Exactly at the limit, so it must be shown. The repeated byte is not valid UTF-8, so handling
  // the image as text on its way to base64 would not go unnoticed.
  std::string image(limit, '\x89');
  fake().file("/v1/orgs/o1/assets/big/file", image, {"image/jpeg", true});
  fake().route("GET", "/v1/orgs/o1/assets/big", Reply::json(200, asset_json("big", "image", "image/JPEG; q=1", limit)));
  auto shown = ask("view_asset", {{"id", "big"}});
  ASSERT_TRUE(shown.ok());
  EXPECT_FALSE(shown->value("isError", false)) << (*shown)["content"][0].dump();
  // Follows from the missing output schema: the record is carried as text in the first content
  // item instead.
  EXPECT_FALSE(shown->contains("structuredContent"));
  auto record = Json::parse((*shown)["content"][0]["text"].get<std::string>());
  EXPECT_EQ(record["id"], "big");
  EXPECT_EQ((*shown)["content"][1]["mimeType"], "image/jpeg");
  EXPECT_EQ((*shown)["content"][1]["data"], core::base64::encode(image));

  struct Row {
    std::string record;
    std::string sentence;
  };
  // The rows also fix the order of the checks. The PDF is 99 times the limit but is refused for
  // its kind. One byte over the limit reads as 6 MB because sizes are rounded up, and twice the
  // limit reads as 10 MB.
  for (const auto& row : {
           Row{asset_json("v", "video", "video/mp4", 1, "clip.mp4"),
               "clip.mp4 is a video: only an image can be looked at; its name, note and alt text say what it is"},
           Row{asset_json("v", "file", "application/pdf", 99 * limit, "deck.pdf"),
               "deck.pdf is a file: only an image can be looked at; its name, note and alt text say what it is"},
           Row{asset_json("v", "image", "image/jpg", 1, "a.jpg"), "a.jpg is image/jpg: Claude looks at JPEG, PNG, GIF and WebP images"},
           Row{asset_json("v", "image", "image/heic", 1, "a.heic"),
               "a.heic is image/heic: Claude looks at JPEG, PNG, GIF and WebP images"},
           Row{asset_json("v", "image", "image/png", limit + 1, "a.png"), "a.png is 6 MB: Claude looks at images up to 5 MB"},
           Row{asset_json("v", "image", "image/png", 2 * limit, "a.png"), "a.png is 10 MB: Claude looks at images up to 5 MB"},
       }) {
    // The same path is routed again for each row, so the newest reply has to replace the one
    // before it.
    fake().route("GET", "/v1/orgs/o1/assets/v", Reply::json(200, row.record));
    EXPECT_EQ(failure("view_asset", {{"id", "v"}}), row.sentence);
  }
  // The six refusals were made from the record alone; the file itself was not requested.
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/assets/v/file"), 0u);

  // A file larger than its record says is not read past the limit.
  fake().file("/v1/orgs/o1/assets/liar/file", std::string(limit + 10, 'x'), {"image/png", true});
  // The record claims 10 bytes while the file is 10 bytes over the limit, so the check on the
  // record passes and only the one on the bytes read can refuse it.
  fake().route("GET", "/v1/orgs/o1/assets/liar", Reply::json(200, asset_json("liar", "image", "image/png", 10, "l.png")));
  EXPECT_EQ(failure("view_asset", {{"id", "liar"}}), "l.png is 6 MB: Claude looks at images up to 5 MB");
  for (const auto& r : fake().requests())
    if (r.target == "/v1/orgs/o1/assets/liar/file") {
      // The read must ask for a range; without one the whole file could be sent before its size
      // was looked at.
      EXPECT_NE(r.header("range"), "");
    }
}

TEST_F(AssetTools, change_remove_and_save_through_the_library) {
  fake().route("PUT", "/v1/orgs/o1/assets/a1", Reply::json(200, asset_json("a1", "image", "image/png", 3)));
  // A null note clears the note and so has to arrive as null. A null name, in the next call,
  // cannot clear anything and is left out, which makes the body an empty object.
  answer("update_asset", {{"id", "a1"}, {"change", {{"note", nullptr}}}});
  answer("update_asset", {{"id", "a1"}, {"change", {{"name", nullptr}}}});
  // The key is `tagIds`, so `tags` is refused inside the nested record as well. Neither this call
  // nor the one without `change` adds a request to the two counted below.
  EXPECT_EQ(ask("update_asset", {{"id", "a1"}, {"change", {{"tags", Json::array()}}}}).error().code, -32602);
  EXPECT_EQ(ask("update_asset", {{"id", "a1"}}).error().code, -32602);
  auto puts = fake().requests();
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[0].body, R"({"note":null})");
  EXPECT_EQ(puts[1].body, "{}");

  // The replies are used in turn, so the second removal meets 404 and answers false without
  // failing.
  fake().route("DELETE", "/v1/orgs/o1/assets/a1", std::vector<Reply>{Reply::no_content(), Reply::refusal(404, "x")});
  EXPECT_EQ(answer("remove_asset", {{"id", "a1"}}).dump(), R"({"removed":true})");
  EXPECT_EQ(answer("remove_asset", {{"id", "a1"}}).dump(), R"({"removed":false})");

  fake().route("GET", "/v1/orgs/o1/assets/d1", Reply::json(200, asset_json("d1", "file", "application/pdf", 3, "deck.pdf")));
  fake().file("/v1/orgs/o1/assets/d1/file", "pdf");
  EXPECT_EQ(answer("download_asset", {{"id", "d1"}})["path"], (folder() / "Downloads" / "deck.pdf").string());
  // The first download left deck.pdf in place, so the same asset is saved beside it under a
  // numbered name and the earlier file is kept.
  EXPECT_EQ(answer("download_asset", {{"id", "d1"}})["path"], (folder() / "Downloads" / "deck (1).pdf").string());
  EXPECT_EQ(announced(), std::vector<std::string>(4, R"(["assets"])"));
}

// The assistant's fetches reach public addresses only; the seam lets one loopback server stand for one.
class AddAssetTool : public AssetTools {
 protected:
  // The base set-up comes first, as it starts the state the tools work on. The seam then maps two
  // made-up hosts, both on the fake web server's port: files.test to this machine and
  // intranet.test to a private address. Only the loopback address with that port is let through as
  // if it were public.
  void SetUp() override {
    AssetTools::SetUp();
    const std::string port = std::to_string(web.port());
    knowledge::testing::set_fetch_seam(knowledge::testing::FetchSeam{
        {"files.test:" + port + ":127.0.0.1", "intranet.test:" + port + ":10.0.0.5"}, "127.0.0.1:" + port});
  }
  // The seam is set through a free function and outlives the fixture, so leaving it in place would
  // let later tests fetch from loopback.
  void TearDown() override { knowledge::testing::set_fetch_seam(std::nullopt); }
  std::string at(const std::string& host, const std::string& path) {
    return "http://" + host + ":" + std::to_string(web.port()) + path;
  }
  // Built with the fixture, before SetUp runs, so its port is known when the seam and the
  // addresses are made.
  testing::FakeApi web;
};

TEST_F(AddAssetTool, fetches_a_public_file_with_its_name_and_note_and_refuses_a_private_one) {
  web.route("GET", "/files/team.png", Reply{200, "png", {{"content-type", "image/png"}}});
  // Exactly 100 MiB, or 104857600 bytes, the most the tool takes; the call further down must
  // succeed with it.
  web.route("GET", "/exact", Reply{200, std::string(100 * 1024 * 1024, 'e'), {{"content-type", "video/mp4"}}});
  web.route("GET", "/inward", Reply{302, "", {{"location", at("intranet.test", "/secret")}}});
  fake().route("POST", "/v1/orgs/o1/assets", Reply::json(200, asset_json("a1", "image", "image/png", 3)));
  fake().route("PUT", "/v1/orgs/o1/assets/a1", Reply::json(200, asset_json("a1", "image", "image/png", 3)));
  // Set before the 100 MiB upload so that the log need not hold that body. The short note body
  // compared below still has to fit within the limit.
  fake().keep_bodies_up_to(64);
  // The blank name falls back to the end of the address, team.png. The note does not travel with
  // the upload, so adding takes two requests: a POST with the file, then a PUT with the note.
  auto added = answer("add_asset", {{"url", at("files.test", "/files/team.png")}, {"purpose", "design-system"},
                                    {"name", "  "}, {"note", "Primary logo"}});
  EXPECT_EQ(added["id"], "a1");
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 2u);
  // Only the start is compared, because the source address that follows holds a port that changes
  // from run to run. The dot in the name is percent-encoded too.
  EXPECT_TRUE(requests[0].target.starts_with("/v1/orgs/o1/assets?name=team%2Epng&purpose=design-system&source=url&sourceUrl="))
      << requests[0].target;
  EXPECT_EQ(requests[1].body, R"({"note":"Primary logo"})");
  EXPECT_FALSE(answer("add_asset", {{"url", at("files.test", "/exact")}, {"purpose", "content"}}).is_null());

  const std::string refused = " points into this computer or its local network, which Quorvel does not fetch for the assistant";
  EXPECT_EQ(failure("add_asset", {{"url", at("intranet.test", "/x")}, {"purpose", "content"}}),
            at("intranet.test", "/x") + refused);
  // The first address is allowed, but it redirects to a private one. The check therefore has to be
  // made again for the redirect's target, and the sentence names that target, not the address that
  // was asked for.
  EXPECT_EQ(failure("add_asset", {{"url", at("files.test", "/inward")}, {"purpose", "content"}}),
            at("intranet.test", "/secret") + refused);
  // A refused address is not contacted at all, so the page behind the redirect was never
  // requested.
  EXPECT_EQ(web.count("GET", "/secret"), 0u);
  // Without a purpose, or with one in the wrong case, the call ends at reading the arguments,
  // before a fetch.
  EXPECT_EQ(ask("add_asset", {{"url", at("files.test", "/x")}}).error().code, -32602);
  EXPECT_EQ(ask("add_asset", {{"url", at("files.test", "/x")}, {"purpose", "Content"}}).error().code, -32602);
}

}  // namespace
}  // namespace quorvel::mcp
