/*
 * Drives the ref commands through the harness with two fake servers: one stands for the API, the
 * other for the web pages and pictures that links and posts point to. Saving is the longest path:
 * the input is checked, links are fetched, pictures and files go into the library as assets, and
 * only then are refs written. The tests therefore look at the order of requests on both servers as
 * much as at the answers. They also count announcements, which must follow changes and stay away
 * when nothing changed.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <future>

#include <nlohmann/json.hpp>

#include "support/app_harness.hpp"
#include "support/fake_api.hpp"
#include "support/fake_web.hpp"
#include "uploads/staged.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

// A stored ref as the server answers it, with the nine members given here and the others left out
// for the reader to fill in.
json ref_json(const std::string& id, const std::string& kind = "link") {
  return {{"id", id},      {"kind", kind},     {"author", json::object()}, {"media", json::array()},
          {"counts", json::object()}, {"tags", json::array()}, {"savedBy", "u1"},         {"createdAt", 1},
          {"updatedAt", 2}};
}

// An asset as the library answers an upload. The bytes and name are fixed and do not follow what a
// test sent.
std::string asset_json(const std::string& id) {
  return json{{"id", id},        {"kind", "image"},     {"name", "a.png"},       {"mime", "image/png"},
              {"bytes", 3},      {"purpose", "reference"}, {"source", "url"},     {"tags", json::array()},
              {"createdBy", "u1"}, {"createdAt", 1},      {"updatedAt", 2}}
      .dump();
}

// A post as a caller gives it. The blanks are there on purpose: the saved post must have a trimmed
// name and text, and a headline of nothing but a blank must become null.
json post_json(const std::string& urn, json media = json::array()) {
  return {{"urn", urn},
          {"url", "https://www.linkedin.com/feed/update/" + urn + "/"},
          {"author", {{"name", "  Ada  "}, {"headline", " "}}},
          {"text", " words \n"},
          {"media", std::move(media)},
          {"counts", {{"reactions", 3}}},
          {"pageUrl", "https://www.linkedin.com/feed/"}};
}

class RefsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Signs in to org o1 before each test, so the tests can set routes and call at once.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // Lists the API requests in the order they arrived. Requests to the web server are kept apart
  // from these.
  std::vector<std::string> targets() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
  // Gives the body of the first matching request only; a test that repeats a target has to look at
  // the request list itself.
  std::string body_of(const std::string& method, const std::string& target) {
    for (const auto& r : fake().requests())
      if (r.method == method && r.target == target) return r.body;
    // Differs from an empty string, so a request that was never sent is not mistaken for one with
    // an empty body.
    return "(not sent)";
  }

  testing::FakeWeb web;
};

// Each change of a ref must be exactly one request with exactly this body, followed by one
// announcement.
TEST_F(RefsTest, changes_of_one_ref_send_their_bodies_and_announce_refs_once) {
  const std::string answered = ref_json("r/1").dump();
  fake().route("PUT", "/v1/orgs/o1/refs/r%2F1/tags", Reply::json(200, answered));
  fake().route("PUT", "/v1/orgs/o1/refs/r%2F1/note", Reply::json(200, answered));
  fake().route("PUT", "/v1/orgs/o1/refs/r%2F1", Reply::json(200, answered));
  struct Row {
    const char* command;
    json payload;
    const char* target;
    const char* body;
  };
  // Tags are sent as given, with order and duplicates kept. A note loses the blanks and line
  // breaks at its ends but keeps the tab inside; a blank or absent note becomes null. An update
  // trims nothing: absent members are sent as null, while an empty title stays an empty string.
  const std::vector<Row> rows = {
      {"tag_ref", {{"id", "r/1"}, {"tagIds", {"t2", "t1", "t2"}}}, "/v1/orgs/o1/refs/r%2F1/tags",
       R"({"tagIds":["t2","t1","t2"]})"},
      {"tag_ref", {{"id", "r/1"}, {"tagIds", json::array()}}, "/v1/orgs/o1/refs/r%2F1/tags", R"({"tagIds":[]})"},
      {"set_ref_note", {{"id", "r/1"}, {"note", " \n why\tit  \n"}}, "/v1/orgs/o1/refs/r%2F1/note",
       R"({"note":"why\tit"})"},
      {"set_ref_note", {{"id", "r/1"}, {"note", "   "}}, "/v1/orgs/o1/refs/r%2F1/note", R"({"note":null})"},
      {"set_ref_note", {{"id", "r/1"}}, "/v1/orgs/o1/refs/r%2F1/note", R"({"note":null})"},
      {"update_ref", {{"id", "r/1"}, {"change", json::object()}}, "/v1/orgs/o1/refs/r%2F1",
       R"({"title":null,"url":null,"source":null})"},
      {"update_ref", {{"id", "r/1"}, {"change", {{"title", ""}, {"source", " blog "}}}}, "/v1/orgs/o1/refs/r%2F1",
       R"({"title":"","url":null,"source":" blog "})"},
  };
  for (const auto& row : rows) {
    // Clears what earlier rows left behind, so that the single request and the single announcement
    // checked below belong to this row.
    fake().forget_requests();
    (void)announced_since();
    auto answer = call(row.command, row.payload);
    ASSERT_TRUE(answer.ok) << row.command << ": " << answer.sentence();
    EXPECT_EQ(answer.value["id"], "r/1");
    // The server sent nine members; the ref is written out with 24, so a caller finds each one
    // whether or not the server gave it.
    EXPECT_EQ(answer.value.size(), 24u);
    ASSERT_EQ(fake().requests().size(), 1u) << row.command;
    EXPECT_EQ(fake().requests()[0].target, row.target);
    EXPECT_EQ(fake().requests()[0].body, row.body) << row.command;
    EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["refs"])"}) << row.command;
  }
  // The change takes title, url and source; any other name refuses the call instead of being
  // ignored.
  auto refused = call("update_ref", {{"id", "r1"}, {"change", {{"name", "x"}}}});
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.sentence().starts_with("invalid args `change` for command `update_ref`")) << refused.sentence();
}

// A 404 is put into words that tell the asker which command helps, except on removal, where a ref
// that is already gone is a normal answer.
TEST_F(RefsTest, a_ref_the_server_does_not_hold_is_said_by_each_command_and_announces_nothing) {
  for (const char* path : {"/v1/orgs/o1/refs/gone/tags", "/v1/orgs/o1/refs/gone/note", "/v1/orgs/o1/refs/gone"})
    fake().route("PUT", path, Reply::refusal(404, "No such ref."));
  fake().route("GET", "/v1/orgs/o1/refs/gone/page", Reply::refusal(404, "No page."));
  fake().route("DELETE", "/v1/orgs/o1/refs/gone", Reply::refusal(404, "No such ref."));
  struct Row {
    const char* command;
    json payload;
    const char* said;
  };
  // The server's sentences are replaced here. An update speaks of a file ref, because only those
  // can be updated, and a read speaks of the kept page, because the ref itself may exist without
  // one.
  for (const auto& [command, payload, said] : std::vector<Row>{
           {"tag_ref", {{"id", "gone"}, {"tagIds", json::array()}}, "there is no such ref: list_refs gives the org's"},
           {"set_ref_note", {{"id", "gone"}, {"note", "n"}}, "there is no such ref: list_refs gives the org's"},
           {"update_ref", {{"id", "gone"}, {"change", json::object()}},
            "there is no such file ref: only a file's title, url and source change; list_refs gives the org's"},
           {"read_ref", {{"id", "gone"}, {"from", 0}},
            "that ref has no page kept: only a link's is, when it could be read; get_ref gives the rest"},
       }) {
    auto answer = call(command, payload);
    EXPECT_EQ(answer.sentence(), said) << command;
  }
  // Succeeds with false and, having changed nothing, announces nothing.
  auto removed = call("remove_ref", {{"id", "gone"}});
  ASSERT_TRUE(removed.ok);
  EXPECT_EQ(removed.value, false);
  EXPECT_TRUE(announced().empty());

  // Served in turn: the first removal works and the second finds nothing, so of the two calls only
  // one is announced.
  fake().route("DELETE", "/v1/orgs/o1/refs/r%201", {Reply::no_content(), Reply::refusal(404, "No such ref.")});
  EXPECT_EQ(call("remove_ref", {{"id", "r 1"}}).value, true);
  EXPECT_EQ(call("remove_ref", {{"id", "r 1"}}).value, false);
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["refs"])"});
}

// Covers reading a long page from an offset, and the query that a list is turned into.
TEST_F(RefsTest, reads_a_kept_page_in_parts_and_lists_with_the_query_in_order) {
  // The page is 100,001 characters long. Reading from 80,000 leaves 20,001, which fit in one part,
  // so next is null.
  fake().route("GET", "/v1/orgs/o1/refs/r1/page",
               Reply::json(200, json{{"text", std::string(100'000, 'a') + "z"}, {"kept", true}}.dump()));
  auto part = call("read_ref", {{"id", "r1"}, {"from", 80'000}});
  ASSERT_TRUE(part.ok) << part.sentence();
  EXPECT_EQ(part.value["text"].get<std::string>().size(), 20'001u);
  EXPECT_EQ(part.value["total"], 100'001);
  EXPECT_TRUE(part.value["next"].is_null());
  // A negative offset is refused before sending; the request list further down holds just the one
  // page read.
  EXPECT_FALSE(call("read_ref", {{"id", "r1"}, {"from", -1}}).ok);

  fake().route("GET", "/v1/orgs/o1/refs", Reply::json(200, json{{"refs", {ref_json("r1")}}, {"next", nullptr}}.dump()));
  auto first = call("refs", {{"filter", json::object()}});
  ASSERT_TRUE(first.ok) << first.sentence();
  EXPECT_EQ(first.value["refs"][0]["id"], "r1");
  EXPECT_TRUE(first.value["next"].is_null());
  // The filter is given in another order than it is sent: the query goes kind, tag, urn, search,
  // from, limit. An empty tag is sent as tag= and not dropped, so it differs from giving no tag.
  ASSERT_TRUE(call("refs", {{"filter", {{"search", "two words"}, {"urn", "urn:li:activity:1"}, {"kind", "file"}, {"tag", ""}}},
                            {"from", "r9"}})
                  .ok);
  EXPECT_EQ(targets(), (std::vector<std::string>{
                           "GET /v1/orgs/o1/refs/r1/page", "GET /v1/orgs/o1/refs?limit=50",
                           "GET /v1/orgs/o1/refs?kind=file&tag=&urn=urn%3Ali%3Aactivity%3A1&search=two%20words&from=r9&limit=50"}));
  // The kind must be one the record knows; this one is refused.
  EXPECT_FALSE(call("refs", {{"filter", {{"kind", "note"}}}}).ok);
  // The ref in this answer has only an id, and the members it lacks are not optional.
  fake().route("GET", "/v1/orgs/o1/refs", Reply::json(200, R"({"refs":[{"id":"r1"}]})"));
  EXPECT_EQ(call("refs", {{"filter", json::object()}}).sentence(), "the server answered 200 OK in an unexpected shape");
  EXPECT_TRUE(announced().empty());
}

// Shows what is checked before any fetch: that there is something to save, that it is at most 50
// refs, and that the posts are well formed. Files are checked later, after the links.
TEST_F(RefsTest, a_save_is_counted_and_its_posts_checked_before_anything_is_fetched) {
  web.page("/a", "<title>A</title>", "<p>a</p>");
  const json link = {{"url", web.address("/a")}};
  // One more than the limit of 50.
  json fifty_one = json::array();
  for (int i = 0; i < 51; ++i) fifty_one.push_back({{"id", "a" + std::to_string(i)}});
  struct Row {
    json refs;
    const char* said;
  };
  // Tags alone are nothing to save. Several rows carry a good link as well, so that the web server
  // would see a request if the check came too late. The row with two posts is refused for the
  // second one's time, which shows that a share URN in the first is accepted.
  for (const auto& [refs, said] : std::vector<Row>{
           {{{"tagIds", json::array({"t1"})}}, "give the posts, activities, links, texts or files to save"},
           {json::object(), "give the posts, activities, links, texts or files to save"},
           {{{"activities", fifty_one}}, "save at most 50 refs at once"},
           {{{"links", json::array({link})}, {"posts", json::array({{{"post", post_json("urn:li:activity:")}}})}},
            "urn:li:activity: is not a LinkedIn post: give its URN, e.g. urn:li:activity:7254391836542640128"},
           {{{"links", json::array({link})},
             {"posts", {{{"post", post_json("urn:li:share:1")}},
                        {{"post", [] {
                            auto p = post_json("urn:li:activity:2");
                            // A time needs the unit it is rounded to, and zero is no unit.
                            p["posted"] = {{"at", 1}, {"precision", 0}};
                            return p;
                          }()}}}}},
            "the post's time has no precision: give the unit it is rounded to"},
           {{{"links", json::array({link})}, {"files", json::array({{{"assetId", "a"}, {"imageId", "i"}}})}},
            "give each file one id: its assetId in the library, or the imageId of an image sent in the chat"},
           {{{"files", json::array({json::object()})}},
            "give each file one id: its assetId in the library, or the imageId of an image sent in the chat"},
       }) {
    EXPECT_EQ(call("add_refs", {{"refs", refs}}).sentence(), said) << refs.dump();
  }
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_EQ(web.server().requests().size(), 1u);  // the link fetched before its call's file was refused
  EXPECT_TRUE(announced().empty());
  // Leaves exactly 50, which is still allowed.
  fifty_one.erase(fifty_one.begin());
  fake().route("POST", "/v1/orgs/o1/refs/add", Reply::json(200, R"({"refs":[]})"));
  EXPECT_TRUE(call("add_refs", {{"refs", {{"activities", fifty_one}}}}).ok);
}

// Four links and a text are gathered first and then saved with a single request, so either all of
// them are sent or none.
TEST_F(RefsTest, links_are_read_for_what_they_name_themselves_and_sent_in_one_request) {
  const std::string text(300, 't');
  web.page("/jobs", R"(<meta property="og:title" content="Jobs &amp; more"><meta name="description" content="D">)",
           "<p>" + text + "</p>");
  // The address leads to a login page that answers 401. That is no failure: the link is saved with
  // its own address and site, and without a title or text.
  web.redirect("/old", "/wall/login?next=x", 301);
  web.status("/wall/login", 401);
  // Sent without a content type, and must still be read as a page for its title.
  web.file("/untyped", "<html><head><title>Untyped</title></head></html>", std::nullopt);
  // A page declaring more than is read is still read as far as the mark.
  web.page("/huge", "<title>Huge</title>", std::string(11 * 1024 * 1024, 'h'));
  fake().route("POST", "/v1/orgs/o1/refs/add",
               Reply::json(200, json{{"refs", {ref_json("l1"), ref_json("l2"), ref_json("l3"), ref_json("x1", "text")}}}.dump()));
  json refs = {{"links",
                {{{"url", web.address("/jobs")}, {"note", "  why "}},
                 {{"url", web.address("/old")}, {"note", " "}},
                 {{"url", web.address("/untyped")}},
                 {{"url", web.address("/huge")}}}},
               {"texts", {{{"text", "a quote"}}}},
               {"tagIds", json::array({"t1"})}};
  auto saved = call("add_refs", {{"refs", refs}});
  ASSERT_TRUE(saved.ok) << saved.sentence();
  EXPECT_EQ(saved.value.size(), 4u);
  EXPECT_EQ(targets(), std::vector<std::string>{"POST /v1/orgs/o1/refs/add"});
  auto body = json::parse(body_of("POST", "/v1/orgs/o1/refs/add"));
  const auto& links = body["links"];
  // Entities in the title are decoded, so &amp; becomes &. The site is the host without its port,
  // and the note is trimmed.
  EXPECT_EQ(links[0].dump(), json({{"url", web.address("/jobs")}, {"title", "Jobs & more"}, {"site", "127.0.0.1"},
                                   {"imageUrl", nullptr}, {"description", "D"}, {"page", text}, {"note", "why"}})
                                 .dump());
  // The address stays the one the caller gave, not the one it was redirected to. A blank note
  // becomes null.
  EXPECT_EQ(links[1].dump(), json({{"url", web.address("/old")}, {"title", nullptr}, {"site", "127.0.0.1"},
                                   {"imageUrl", nullptr}, {"description", nullptr}, {"page", nullptr}, {"note", nullptr}})
                                 .dump());
  EXPECT_EQ(links[2]["title"], "Untyped");
  EXPECT_EQ(links[3]["title"], "Huge");
  EXPECT_EQ(body["texts"].dump(), R"([{"text":"a quote","url":null,"note":null}])");
  // Kinds that the call did not give are sent as empty lists, not left out.
  EXPECT_EQ(body["activities"].dump(), "[]");
  EXPECT_EQ(body["files"].dump(), "[]");
  EXPECT_EQ(body["tagIds"].dump(), R"(["t1"])");
  // Pages are fetched without the session: no authorization and no cookie goes to them, only a
  // user agent of fixed length.
  for (const auto& r : web.server().requests()) {
    EXPECT_EQ(r.header("user-agent").size(), 125u);
    EXPECT_FALSE(r.has("accept") || r.has("authorization") || r.has("cookie")) << r.target;
  }
  // One request, one announcement, whatever the number of refs in it.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["refs"])"});
}

// Links are fetched before anything is written, so one that fails stops the whole call.
TEST_F(RefsTest, a_link_that_fails_saves_nothing_of_the_call) {
  web.status("/missing", 404);
  // Routed, but it must stay unused: the call also has a post, and even the lookup for it may not
  // happen once the link has failed.
  fake().route("GET", "/v1/orgs/o1/refs", Reply::json(200, R"({"refs":[]})"));
  json refs = {{"posts", {{{"post", post_json("urn:li:activity:1")}}}}, {"links", {{{"url", web.address("/missing")}}}}};
  EXPECT_EQ(call("add_refs", {{"refs", refs}}).sentence(), web.address("/missing") + " answered 404 Not Found");
  // Refused for its scheme, without a fetch.
  EXPECT_EQ(call("add_refs", {{"refs", {{"links", {{{"url", "ftp://veskand.com/a"}}}}}}}).sentence(),
            "ftp://veskand.com/a is not a web address");
  EXPECT_TRUE(fake().requests().empty());
  EXPECT_TRUE(announced().empty());
}

// Traces a post through all its steps: look it up by URN, copy its pictures into the library, save
// it, then set its note and tags, each with a request of its own.
TEST_F(RefsTest, posts_are_saved_one_by_one_with_their_pictures_copied_then_note_and_tags) {
  web.file("/img1.png", "png", "image/png");
  // A picture that cannot be fetched must not stop the save; the post keeps the address and has no
  // asset for it.
  web.status("/broken.png", 500);
  fake().route("GET", "/v1/orgs/o1/refs", Reply::json(200, R"({"refs":[]})"));
  fake().route("POST", "/v1/orgs/o1/assets", Reply::json(200, asset_json("as1")));
  fake().route("PUT", "/v1/orgs/o1/assets/as1", Reply::json(200, asset_json("as1")));
  fake().route("POST", "/v1/orgs/o1/refs", Reply::json(200, ref_json("p1", "linkedin-post").dump()));
  fake().route("PUT", "/v1/orgs/o1/refs/p1/note", Reply::json(200, ref_json("p1", "linkedin-post").dump()));
  fake().route("PUT", "/v1/orgs/o1/refs/p1/tags", Reply::json(200, ref_json("p1", "linkedin-post").dump()));
  // One of each case: a document, which has no picture to copy, an image that can be fetched, a
  // video whose cover fails, and a video without a cover.
  json media = {{{"kind", "document"}, {"title", "Swipe"}},
                {{"kind", "image"}, {"url", web.address("/img1.png")}, {"alt", "a"}},
                {{"kind", "video"}, {"coverUrl", web.address("/broken.png")}},
                {{"kind", "video"}}};
  json refs = {{"posts", {{{"post", post_json("urn:li:activity:7", media)}, {"note", " keep "}}}}, {"tagIds", json::array({"t1"})}};
  auto saved = call("add_refs", {{"refs", refs}});
  ASSERT_TRUE(saved.ok) << saved.sentence();
  EXPECT_EQ(saved.value.size(), 1u);
  auto sent = targets();
  // Lookup, upload, the asset's note, the post, the post's note and its tags. The failed cover
  // adds no request here.
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[0], "GET /v1/orgs/o1/refs?urn=urn%3Ali%3Aactivity%3A7&limit=1");
  EXPECT_TRUE(sent[1].starts_with("POST /v1/orgs/o1/assets?")) << sent[1];
  // The asset is named after the author and the picture's place among all the media, so the image
  // is number 2 although it is the only one copied.
  EXPECT_NE(sent[1].find("Ada%27s%20post%2C%20picture%202"), std::string::npos) << sent[1];
  EXPECT_EQ(fake().requests()[1].body, "png");
  EXPECT_EQ(json::parse(fake().requests()[2].body)["note"],
            "From Ada's LinkedIn post: https://www.linkedin.com/feed/update/urn:li:activity:7/");
  EXPECT_EQ(std::vector<std::string>(sent.begin() + 3, sent.end()),
            (std::vector<std::string>{"POST /v1/orgs/o1/refs", "PUT /v1/orgs/o1/refs/p1/note",
                                      "PUT /v1/orgs/o1/refs/p1/tags"}));
  auto post = json::parse(body_of("POST", "/v1/orgs/o1/refs"));
  EXPECT_EQ(post["author"].dump(), R"({"name":"Ada","url":null,"pictureUrl":null,"headline":null})");
  EXPECT_EQ(post["text"], "words");
  // The copied image carries the new asset's id, and both videos carry null. The document is sent
  // without an assetId member at all.
  EXPECT_EQ(post["media"].dump(),
            json({{{"kind", "document"}, {"title", "Swipe"}},
                  {{"kind", "image"}, {"url", web.address("/img1.png")}, {"alt", "a"}, {"assetId", "as1"}},
                  {{"kind", "video"}, {"coverUrl", web.address("/broken.png")}, {"assetId", nullptr}},
                  {{"kind", "video"}, {"coverUrl", nullptr}, {"assetId", nullptr}}})
                 .dump());
  EXPECT_EQ(body_of("PUT", "/v1/orgs/o1/refs/p1/note"), R"({"note":"keep"})");
  // The upload and its note are announced once for assets, before the announcements for refs.
  EXPECT_EQ(announced(), (std::vector<std::string>{R"(["assets"])", R"(["refs"])", R"(["refs"])", R"(["refs"])",
                                                   R"(["refs"])"}));
}

// Saving a known post again must not lose the copies made earlier, and a failure halfway must say
// what was already saved.
TEST_F(RefsTest, a_post_saved_with_copies_keeps_its_media_and_a_later_failure_names_the_saved) {
  json stored = ref_json("p1", "linkedin-post");
  // The stored media already has an asset, which is what makes the save keep it.
  stored["media"] = {{{"kind", "image"}, {"url", "https://media.licdn.com/x"}, {"assetId", "kept"}}};
  fake().route("GET", "/v1/orgs/o1/refs", Reply::json(200, json{{"refs", {stored}}}.dump()));
  // The first post is saved and the second is refused, so the call fails after a change was made.
  fake().route("POST", "/v1/orgs/o1/refs",
               {Reply::json(200, ref_json("p1", "linkedin-post").dump()), Reply::refusal(500, "down")});
  json media = {{{"kind", "image"}, {"url", web.address("/new.png")}}};
  json refs = {{"posts", {{{"post", post_json("urn:li:activity:1", media)}}, {{"post", post_json("urn:li:activity:2")}}}}};
  auto failed = call("add_refs", {{"refs", refs}});
  EXPECT_FALSE(failed.ok);
  // Posts saved before the failure stay saved; the sentence lists their ids so the caller does not
  // have to guess.
  EXPECT_TRUE(failed.sentence().ends_with(" (saved before it: p1)")) << failed.sentence();
  // The new picture was never fetched, because the stored media took its place in the request.
  EXPECT_TRUE(web.server().requests().empty());
  EXPECT_EQ(json::parse(fake().requests()[1].body)["media"].dump(),
            R"([{"kind":"image","url":"https://media.licdn.com/x","alt":null,"assetId":"kept"}])");
  // The refs did change, so the change is announced even though the call failed.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["refs"])"});
}

// A ref to a file needs an asset, so images from the chat and sent files are uploaded first and
// then saved by the asset's id.
TEST_F(RefsTest, chat_images_and_sent_files_go_into_the_library_first) {
  fake().route("GET", "/v1/orgs/o1/images/i1", Reply::json(200, R"({"mediaType":"image/png","data":"cG5n"})"));
  // The data is no valid base64, which must be reported under the image's id and not uploaded.
  fake().route("GET", "/v1/orgs/o1/images/bad", Reply::json(200, R"({"mediaType":"image/png","data":"!!"})"));
  fake().route("GET", "/v1/orgs/o1/images/none", Reply::refusal(404, "No such image."));
  fake().route("POST", "/v1/orgs/o1/assets", Reply::json(200, asset_json("as9")));
  fake().route("POST", "/v1/orgs/o1/refs/add", Reply::json(200, json{{"refs", {ref_json("f1", "file")}}}.dump()));
  EXPECT_EQ(call("add_refs", {{"refs", {{"files", {{{"imageId", "none"}}}}}}}).sentence(),
            "no image with id none: the ids are those of the images the user sent, as their message lists them");
  EXPECT_EQ(call("add_refs", {{"refs", {{"files", {{{"imageId", "bad"}}}}}}}).sentence(),
            "image bad is not valid base64");
  // The failed calls above left requests behind; from here the indexes are 0 for the image, 1 for
  // the upload and 2 for the save.
  fake().forget_requests();
  auto saved = call("add_refs", {{"refs", {{"files", {{{"imageId", "i1"}, {"title", "  Chart  "}, {"note", " n "}}}}}}});
  ASSERT_TRUE(saved.ok) << saved.sentence();
  ASSERT_EQ(fake().requests().size(), 3u);
  // The file name is made from the trimmed title and an extension that fits the image's type,
  // giving Chart.png with its dot encoded.
  EXPECT_NE(fake().requests()[1].target.find("name=Chart%2Epng"), std::string::npos) << fake().requests()[1].target;
  EXPECT_EQ(fake().requests()[1].body, "png");
  // The title and note go out with their blanks, unlike the note of a link; only the file name was
  // trimmed.
  EXPECT_EQ(json::parse(fake().requests()[2].body)["files"].dump(),
            R"([{"assetId":"as9","title":"  Chart  ","url":null,"source":null,"note":" n "}])");

  // The bytes come with the call this time, so there is no image to fetch and the save is the
  // second request.
  fake().forget_requests();
  auto file = call_raw("add_file_ref", RawBody{"abc", {{"x-name", "deck.pdf"}}});
  ASSERT_TRUE(file.ok) << file.sentence();
  EXPECT_EQ(file.value["id"], "f1");
  EXPECT_EQ(json::parse(fake().requests()[1].body)["files"][0]["assetId"], "as9");
  // An empty list means that no ref came of it. The upload has already happened by then, so the
  // sentence says that the file was kept.
  fake().route("POST", "/v1/orgs/o1/refs/add", Reply::json(200, R"({"refs":[]})"));
  EXPECT_EQ(call_raw("add_file_ref", RawBody{"abc", {{"x-name", "deck.pdf"}}}).sentence(),
            "the file was kept, but no ref was saved for it");
}

// The command may start before the file has fully arrived, and must still upload all of it.
TEST_F(RefsTest, a_file_sent_in_parts_goes_into_the_library_from_the_disk_as_it_arrives) {
  fake().route("POST", "/v1/orgs/o1/assets", Reply::json(200, asset_json("as9")));
  fake().route("POST", "/v1/orgs/o1/refs/add", Reply::json(200, json{{"refs", {ref_json("f1", "file")}}}.dump()));
  uploads::StagedUploads staged(folder() / "tmp");
  // The numbers are the offset of this part and the size of the whole: three of six bytes.
  ASSERT_TRUE(staged.append("main", "u-1", 0, 6, "abc").ok());
  // Taken while half of the file is still to come.
  auto file = staged.take("main", "u-1").value();
  Headers headers{{"x-name", "deck.pdf"}};
  // The headers now name the staged file, so the raw body can stay empty.
  uploads::name_staged(headers, *file);
  // Runs on a thread of its own, because this thread still has to deliver the second part. The
  // lambda borrows headers, which outlives it here.
  auto running = std::async(std::launch::async, [&] { return call_raw("add_file_ref", RawBody{{}, headers}); });
  ASSERT_TRUE(staged.append("main", "u-1", 3, 6, "def").ok());
  auto answer = running.get();
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value["id"], "f1");
  ASSERT_EQ(fake().requests().size(), 2u);
  // Both parts reach the library as one body, in order.
  EXPECT_EQ(fake().requests()[0].body, "abcdef");
  EXPECT_EQ(json::parse(fake().requests()[1].body)["files"][0]["assetId"], "as9");
}

}  // namespace
}  // namespace quorvel::commands
