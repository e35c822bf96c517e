/*
 * Exercises the media library commands end to end: a call by name or with raw bytes enters the
 * harness, state::Assets talks to a fake API, and the tests compare requests, answers, progress
 * events and announcements. Methods called directly on the service, such as list and asset_bytes,
 * run on the app's executor through run(). Tests of cancelling, streaming and sessions start the
 * command on another thread and hold back the server's answer or the file's remaining bytes, so
 * that the step under test happens while the upload is under way. In those tests the wait before
 * each step is what fixes the order.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "headless_app.hpp"
#include "state/assets.hpp"
#include "state/shared.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"
#include "support/fake_web.hpp"
#include "support/wait.hpp"
#include "uploads/staged.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Reply;

// A 64-bit unsigned constant, so sizes such as 100 * mib compare with byte counts without a sign
// or width change.
constexpr std::uint64_t mib = 1024 * 1024;

// The server's record, with a width the app doesn't answer and without the fields that may be
// absent. The download test finds the default name in this text and replaces it.
std::string asset_json(const std::string& id, const std::string& name = "team.png") {
  return R"({"id":")" + id + R"(","kind":"image","name":")" + name +
         R"(","mime":"image/png","bytes":3,"purpose":"content","source":"upload","tags":[],"createdBy":"u1",)"
         R"("createdAt":1,"updatedAt":2,"width":640})";
}

// The same asset as a command answers it: width is dropped, and shippedAt, note, alt, sourceUrl
// and inUse appear as null. The key order matters, since dumps are compared as text.
std::string written(const std::string& id, const std::string& name = "team.png") {
  return R"({"id":")" + id + R"(","kind":"image","name":")" + name +
         R"(","mime":"image/png","bytes":3,"purpose":"content","shippedAt":null,"note":null,"alt":null,)"
         R"("source":"upload","sourceUrl":null,"tags":[],"inUse":null,"createdBy":"u1","createdAt":1,"updatedAt":2})";
}

// The bytes travel in the body itself, unlike Arriving::call, which leaves the body empty and
// names a staged file in the headers.
RawBody file_call(std::string bytes, Headers headers) { return RawBody{std::move(bytes), std::move(headers)}; }

class AssetsTest : public ::testing::Test, protected testing::AppHarness {
 protected:
  void start(std::string session = R"({"token":"t","org":"o1"})") {
    // Points downloads into the test's own folder, so that saving a file doesn't touch the real
    // one.
    AppHarness::start(session, [this](state::Parts& parts) { parts.downloads_folder = downloads(); });
  }
  std::filesystem::path downloads() const { return folder() / "Downloads"; }

  std::vector<testing::Recorded> sent(const std::string& method) {
    std::vector<testing::Recorded> out;
    for (auto& r : fake().requests())
      if (r.method == method) out.push_back(r);
    return out;
  }
  // The progress events of one upload, in order.
  std::vector<json> progress_of(const std::string& upload) {
    std::vector<json> out;
    for (const auto& e : app().events())
      if (e.name == "upload-progress") {
        // Events of all uploads share one name, so the id inside the payload tells them apart.
        auto payload = json::parse(e.payload);
        if (payload["upload"] == upload) out.push_back(payload);
      }
    return out;
  }
  // Blocks the test's thread until the coroutine has finished on the app's executor.
  template <class T>
  T run(awaitable<T> task) {
    return testing::run_task(app().executor(), std::move(task));
  }
  state::Assets& assets() { return state()->service<state::Assets>(); }
};

TEST_F(AssetsTest, lists_a_page_with_its_conditions_in_order_and_opens_one) {
  start();
  // Routes match on the path without the query, and routing the same path again replaces the
  // earlier answer, as the empty list below does.
  fake().route("GET", "/v1/orgs/o1/assets", Reply::json(200, R"({"assets":[)" + asset_json("a1") + R"(],"next":"a2"})"));
  auto page = call("assets", {{"filter", {{"search", "team offsite"}, {"tag", "t.1"}, {"shipped", false}, {"kind", "image"}}},
                              {"from", "a 0"}});
  ASSERT_TRUE(page.ok) << page.sentence();
  EXPECT_EQ(page.value.dump(), R"({"assets":[)" + written("a1") + R"(],"next":"a2"})");
  fake().route("GET", "/v1/orgs/o1/assets", Reply::json(200, R"({"assets":[]})"));
  EXPECT_EQ(call("assets", {{"filter", json::object()}}).value.dump(), R"({"assets":[],"next":null})");
  fake().route("GET", "/v1/orgs/o1/assets/a%2F1", Reply::json(200, asset_json("a/1")));
  fake().route("GET", "/v1/orgs/o1/assets/gone", Reply::refusal(404, "No such asset."));
  EXPECT_EQ(call("asset", {{"id", "a/1"}}).value.dump(), written("a/1"));
  // A missing asset is a successful null here, not an error as it is for update, download and
  // link.
  auto gone = call("asset", {{"id", "gone"}});
  ASSERT_TRUE(gone.ok);
  EXPECT_TRUE(gone.value.is_null());

  auto targets = fake().requests();
  ASSERT_EQ(targets.size(), 4u);
  // The filter was given with search first, yet the query follows a fixed order: kind, shipped,
  // tag, search, from, limit. Values are escaped strictly, so t.1 becomes t%2E1. With no size
  // asked, 50 is sent.
  EXPECT_EQ(targets[0].target, "/v1/orgs/o1/assets?kind=image&shipped=false&tag=t%2E1&search=team%20offsite&from=a%200&limit=50");
  EXPECT_EQ(targets[1].target, "/v1/orgs/o1/assets?limit=50");

  // A misspelt condition is refused instead of ignored, which would otherwise list the whole
  // library as if it matched.
  auto refused = call("assets", {{"filter", {{"kinds", "image"}}}});
  EXPECT_EQ(refused.sentence(),
            "invalid args `filter` for command `assets`: unknown field `kinds`, expected one of `kind`, `purpose`, "
            "`shipped`, `tag`, `search`");
  // Valid JSON followed by more text counts as an unexpected shape, so the reader must take in the
  // whole answer.
  fake().route("GET", "/v1/orgs/o1/assets", Reply::json(200, R"({"assets":[]} x)"));
  EXPECT_EQ(call("assets", {{"filter", json::object()}}).sentence(), "the server answered 200 OK in an unexpected shape");
  EXPECT_TRUE(announced().empty());
}

TEST_F(AssetsTest, bounds_the_page_size_of_a_list) {
  start();
  fake().route("GET", "/v1/orgs/o1/assets", Reply::json(200, R"({"assets":[]})"));
  // Sizes are drawn into 1 to 100: 0 becomes 1, 500 becomes 100, and 7 stays as asked.
  for (auto [asked, sent] : {std::pair{0u, "limit=1"}, std::pair{500u, "limit=100"}, std::pair{7u, "limit=7"}}) {
    fake().forget_requests();
    ASSERT_TRUE(run(assets().list({}, std::nullopt, asked)).ok());
    EXPECT_EQ(fake().requests().at(0).target, std::string("/v1/orgs/o1/assets?") + sent);
  }
}

TEST_F(AssetsTest, sends_up_to_100_mib_in_one_post_and_more_in_parts_with_rising_progress) {
  start();
  // The large bodies below are checked through body_size, not by their full content.
  fake().keep_bodies_up_to(256);
  fake().route("POST", "/v1/orgs/o1/assets", Reply::json(200, asset_json("a1", "big one.mov")));
  // Exactly 100 MiB is the largest file that goes in a single POST; the second half of the test
  // sends one byte more.
  auto one = call_raw("upload_asset_bytes",
                      file_call(std::string(100 * mib, 'x'),
                                {{"x-upload", "u1"}, {"x-name", "big%20one.mov"}, {"x-purpose", "content"}}));
  ASSERT_TRUE(one.ok) << one.sentence();
  EXPECT_EQ(one.value.dump(), R"({"outcome":"added","asset":)" + written("a1", "big one.mov") + "}");
  auto posted = sent("POST");
  ASSERT_EQ(posted.size(), 1u);
  // The name arrives percent-encoded in x-name, is decoded, and is encoded anew for the query,
  // where the dot is escaped as well.
  EXPECT_EQ(posted[0].target, "/v1/orgs/o1/assets?name=big%20one%2Emov&purpose=content&source=upload");
  EXPECT_EQ(posted[0].body_size, 100 * mib);
  // The call gives no type, so this one can only come from the .mov ending.
  EXPECT_EQ(posted[0].header("content-type"), "video/quicktime");
  EXPECT_EQ(progress_of("u1").back()["sent"], 100 * mib);

  fake().forget_requests();
  // Both ids need escaping: "a 9" becomes a%209 in the path and "up/1" becomes up%2F1 in the
  // query.
  fake().route("POST", "/v1/orgs/o1/assets/uploads", Reply::json(200, R"({"asset":"a 9","upload":"up/1"})"));
  for (int n = 1; n <= 3; ++n)
    fake().route("PUT", "/v1/orgs/o1/assets/uploads/a%209/" + std::to_string(n),
                 Reply::json(200, R"({"part":)" + std::to_string(n) + R"(,"etag":"e)" + std::to_string(n) + R"("})"));
  fake().route("POST", "/v1/orgs/o1/assets/uploads/a%209", Reply::json(200, asset_json("a 9", "big.mov")));
  auto parts = call_raw("upload_asset_bytes", file_call(std::string(100 * mib + 1, 'y'),
                                                         {{"x-upload", "u2"}, {"x-name", "big.mov"}, {"x-purpose", "reference"}}));
  ASSERT_TRUE(parts.ok) << parts.sentence();
  EXPECT_EQ(parts.value["outcome"], "added");
  auto requests = fake().requests();
  // One request to begin, three parts and one to complete.
  ASSERT_EQ(requests.size(), 5u);
  // 104857601 is 100 * 1048576 + 1; the server learns the full size before the first part.
  EXPECT_EQ(requests[0].body, R"({"name":"big.mov","mime":"video/quicktime","bytes":104857601,"purpose":"reference"})");
  // Parts are 50 MiB long, and the last carries whatever is left, here a single byte.
  const std::uint64_t sizes[] = {50 * mib, 50 * mib, 1};
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(requests[n].method, "PUT");
    EXPECT_EQ(requests[n].target, "/v1/orgs/o1/assets/uploads/a%209/" + std::to_string(n) + "?upload=up%2F1");
    EXPECT_EQ(requests[n].body_size, sizes[n - 1]);
    EXPECT_EQ(requests[n].header("content-type"), "application/octet-stream");
  }
  EXPECT_EQ(requests[4].target, "/v1/orgs/o1/assets/uploads/a%209");
  // Completion lists the etags in part order, each beside the number it was sent under.
  EXPECT_EQ(requests[4].body,
            R"({"upload":"up/1","parts":[{"part":1,"etag":"e1"},{"part":2,"etag":"e2"},{"part":3,"etag":"e3"}]})");
  auto progress = progress_of("u2");
  ASSERT_GE(progress.size(), 2u);
  // Progress counts over the whole file, so it must not start again at a new part, and it has to
  // end on the total.
  std::uint64_t before = 0;
  for (const auto& p : progress) {
    EXPECT_GE(p["sent"].get<std::uint64_t>(), before);
    EXPECT_EQ(p["total"], 100 * mib + 1);
    before = p["sent"];
  }
  EXPECT_EQ(before, 100 * mib + 1);
  // One announcement for each finished upload, however many requests it took.
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["assets"])"));
}

TEST_F(AssetsTest, abandons_an_upload_whose_part_failed_and_never_completes_it) {
  start();
  fake().keep_bodies_up_to(256);
  // The ids come as a pair here and as an object in the other tests; both shapes are understood.
  fake().route("POST", "/v1/orgs/o1/assets/uploads", Reply::json(200, R"(["a9","up1"])"));
  fake().route("PUT", "/v1/orgs/o1/assets/uploads/a9/1", Reply::json(200, R"({"part":1,"etag":"e1"})"));
  fake().route("PUT", "/v1/orgs/o1/assets/uploads/a9/2", Reply::refusal(500, "disk full"));
  // Abandoning fails too, and that second failure must not replace the first in the answer.
  fake().route("DELETE", "/v1/orgs/o1/assets/uploads/a9", Reply::refusal(500, "also broken"));
  auto answer = call_raw("upload_asset_bytes", file_call(std::string(100 * mib + 1, 'z'),
                                                          {{"x-upload", "u3"}, {"x-name", "big.bin"}, {"x-purpose", "content"}}));
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value.dump(), R"({"outcome":"failed","failure":{"reason":"server-failed"}})");
  auto requests = fake().requests();
  // Begin, part 1, part 2 and the DELETE. Part 3 is not sent once part 2 has failed, and there is
  // no completion.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[3].method, "DELETE");
  EXPECT_EQ(requests[3].target, "/v1/orgs/o1/assets/uploads/a9?upload=up1");
  EXPECT_TRUE(requests[3].body.empty());
  EXPECT_TRUE(announced().empty());
}

// A file the page is still sending: its first bytes in, taken as the bridge takes it, its call naming it.
struct Arriving {
  // Declared before `staged`, whose initialiser reads it: members are initialised in the order of
  // declaration.
  std::filesystem::path folder;
  uploads::StagedUploads staged{folder};
  std::shared_ptr<uploads::StagedFile> file;

  // The first bytes are staged before the file is taken, so what the command receives is a file
  // still growing.
  Arriving(std::filesystem::path at, std::uint64_t total, std::uint64_t first) : folder(std::move(at)) {
    append(0, total, first);
    file = staged.take("main", "u-page").value();
  }
  // The bytes from `from` to `to` of a file whose every MiB holds its own letter.
  void append(std::uint64_t from, std::uint64_t total, std::uint64_t to) {
    for (std::uint64_t at = from; at < to;) {
      // Pieces end at MiB boundaries so that each holds one letter. From 50 MiB + 3 the first
      // piece is 1 MiB - 3 bytes long, and its letter is 'a' + 50 % 26, which is 'y'.
      const std::uint64_t end = std::min(to, (at / mib + 1) * mib);
      const std::string bytes(end - at, char('a' + (at / mib) % 26));
      // A failed ASSERT returns from append alone; the caller goes on.
      ASSERT_TRUE(staged.append("main", "u-page", at, total, bytes).ok());
      at = end;
    }
  }
  // Adds the headers that name the staged file to the caller's own and leaves the body empty, so
  // the command has to read the bytes from the file.
  RawBody call(Headers headers) const {
    uploads::StagedHeaders named;
    uploads::name_staged(named, *file);
    for (auto& [k, v] : named) headers[k] = v;
    return RawBody{{}, std::move(headers)};
  }
};

TEST_F(AssetsTest, sends_a_file_on_to_the_server_as_its_parts_arrive) {
  start();
  fake().keep_bodies_up_to(256);
  fake().route("POST", "/v1/orgs/o1/assets/uploads", Reply::json(200, R"({"asset":"a9","upload":"up1"})"));
  for (int n = 1; n <= 3; ++n)
    fake().route("PUT", "/v1/orgs/o1/assets/uploads/a9/" + std::to_string(n),
                 Reply::json(200, R"({"part":)" + std::to_string(n) + R"(,"etag":"e"})"));
  fake().route("POST", "/v1/orgs/o1/assets/uploads/a9", Reply::json(200, asset_json("a9", "big.mov")));
  const std::uint64_t total = 100 * mib + 5;
  // Enough for the whole first part and three bytes of the second.
  Arriving page(folder() / "tmp", total, 50 * mib + 3);
  // The command can't finish until the rest is appended below, so it runs on a thread of its own.
  auto running = std::async(std::launch::async, [&] {
    return call_raw("upload_asset_bytes",
                    page.call({{"x-upload", "u1"}, {"x-name", "big.mov"}, {"x-purpose", "content"}}));
  });
  // The server has the first part while the rest of the file is still to come.
  const auto first_part = [](const std::vector<testing::Recorded>& seen) {
    // The question mark closes the part number and keeps the prefix from matching a part such as
    // 10.
    return std::ranges::any_of(seen, [](const auto& r) { return r.target.starts_with("/v1/orgs/o1/assets/uploads/a9/1?"); });
  };
  ASSERT_TRUE(fake().wait_for(first_part, std::chrono::minutes(5)));
  // Shows that part 1 went out before the file was complete, not after waiting for all of it.
  EXPECT_FALSE(page.file->whole());
  page.append(50 * mib + 3, total, total);
  auto answer = running.get();
  ASSERT_TRUE(answer.ok) << answer.sentence();
  EXPECT_EQ(answer.value["outcome"], "added");
  auto requests = fake().requests();
  ASSERT_EQ(requests.size(), 5u);
  // 100 MiB + 5 splits into 50 MiB, 50 MiB and 5 bytes.
  const std::uint64_t sizes[] = {50 * mib, 50 * mib, 5};
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(requests[n].body_size, sizes[n - 1]);
    // Each part starts with the bytes of its place in the file.
    EXPECT_EQ(requests[n].body.substr(0, 4), std::string(4, char('a' + (50 * (n - 1)) % 26))) << n;
  }
  EXPECT_EQ(progress_of("u1").back()["sent"], total);
}

TEST_F(AssetsTest, a_file_cancelled_while_it_arrives_ends_its_upload_and_leaves_nothing) {
  start();
  fake().route("POST", "/v1/orgs/o1/assets", Reply::json(200, asset_json("a1")));
  // One of three MiB is in, and at this size the upload is a single POST.
  Arriving page(folder() / "tmp", 3 * mib, mib);
  auto running = std::async(std::launch::async, [&] {
    return call_raw("upload_asset_bytes", page.call({{"x-upload", "u1"}, {"x-name", "a.mov"}, {"x-purpose", "content"}}));
  });
  // Waiting for the rest: what came is read, then the sending pauses.
  ASSERT_TRUE(testing::eventually([&] { return !progress_of("u1").empty(); }, std::chrono::minutes(5)));
  // This cancels the staged file, not the upload, which is why the outcome is "unreadable" and not
  // "cancelled".
  EXPECT_TRUE(page.staged.cancel("main", "u-page"));
  // The file leaves the disk even though the test and the running command still refer to it.
  EXPECT_FALSE(std::filesystem::exists(page.file->path()));
  EXPECT_EQ(running.get().value.dump(), R"({"outcome":"failed","failure":{"reason":"unreadable"}})");
  // A request may have been started, but none may have carried the full three MiB.
  for (const auto& r : fake().requests()) EXPECT_LT(r.body_size, 3 * mib) << r.target;
}

TEST_F(AssetsTest, a_command_that_reads_its_file_whole_refuses_one_still_arriving) {
  start();
  Arriving page(folder() / "tmp", 3 * mib, mib);
  // This command needs the whole file at once, so it refuses and tells the counts: 1 MiB is
  // 1048576 bytes, 3 MiB is 3145728.
  auto answer = call_raw("add_skill_bytes", page.call({{"x-name", "skill.zip"}}));
  ASSERT_FALSE(answer.ok);
  EXPECT_EQ(answer.sentence(), "the upload isn't complete: 1048576 of 3145728 bytes came");
}

TEST_F(AssetsTest, answers_cancelled_for_an_early_cancel_and_one_during_the_upload) {
  start();
  // No upload has this id yet, so the answer is false, but the cancel is remembered: the upload
  // that later comes under the id ends before sending anything.
  auto early = call("cancel_upload", {{"id", "u-early"}});
  ASSERT_TRUE(early.ok);
  EXPECT_EQ(early.value, false);
  auto headers = Headers{{"x-upload", "u-early"}, {"x-name", "a.png"}, {"x-purpose", "content"}};
  EXPECT_EQ(call_raw("upload_asset_bytes", file_call("abc", headers)).value.dump(),
            R"({"outcome":"failed","failure":{"reason":"cancelled"}})");
  EXPECT_TRUE(fake().requests().empty());

  // The last field names a hold: the fake keeps this answer back until release("upload"), which
  // leaves the upload running for as long as the test needs.
  fake().route("POST", "/v1/orgs/o1/assets", Reply{200, asset_json("a1"), {}, {}, "upload"});
  headers["x-upload"] = "u-mid";
  auto running = std::async(std::launch::async, [&] { return call_raw("upload_asset_bytes", file_call("abc", headers)); });
  // Without this wait the cancel could come before the request and test the early case again.
  ASSERT_TRUE(fake().wait_for_holding(1));
  EXPECT_EQ(call("cancel_upload", {{"id", "u-mid"}}).value, true);
  EXPECT_EQ(running.get().value.dump(), R"({"outcome":"failed","failure":{"reason":"cancelled"}})");
  // Once the upload has ended its entry is gone, so the same cancel finds nothing to stop.
  EXPECT_EQ(call("cancel_upload", {{"id", "u-mid"}}).value, false);
  fake().release("upload");
  EXPECT_TRUE(announced().empty());

  // A second upload under the id of one still running takes its place and cancels it.
  fake().route("POST", "/v1/orgs/o1/assets", Reply{200, asset_json("a2"), {}, {}, "second"});
  headers["x-upload"] = "u-twice";
  auto first = std::async(std::launch::async, [&] { return call_raw("upload_asset_bytes", file_call("abc", headers)); });
  ASSERT_TRUE(fake().wait_for_holding(1, "second"));
  auto again = std::async(std::launch::async, [&] { return call_raw("upload_asset_bytes", file_call("abc", headers)); });
  // Nobody called cancel_upload for this one; the arrival of the second upload ended it.
  EXPECT_EQ(first.get().value.dump(), R"({"outcome":"failed","failure":{"reason":"cancelled"}})");
  // The first upload's end left the second's entry alone: a cancel still reaches the second.
  // The fake lets go of the first's held answer once its client leaves, so the second is known by its
  // request: the third of the test.
  ASSERT_TRUE(fake().wait_for_requests(3));
  // True shows that the second upload is still registered under the shared id.
  EXPECT_EQ(call("cancel_upload", {{"id", "u-twice"}}).value, true);
  EXPECT_EQ(again.get().value.dump(), R"({"outcome":"failed","failure":{"reason":"cancelled"}})");
  fake().release("second");
}

TEST_F(AssetsTest, refuses_a_malformed_file_call_before_anything_is_sent) {
  start();
  struct Row {
    const char* command;
    Headers headers;
    const char* sentence;
  };
  // Words must match exactly, including case and spaces. A name with raw non-ASCII bytes is
  // treated like a missing one, since names travel percent-encoded. add_asset_bytes without
  // headers complains of x-name because it reads the file before the purpose.
  for (const auto& row : {
           Row{"upload_asset_bytes", {{"x-name", "a.png"}, {"x-purpose", "content"}}, "say the file's x-upload"},
           Row{"upload_asset_bytes", {{"x-upload", "u"}, {"x-name", "a.png"}}, "say the file's x-purpose"},
           Row{"upload_asset_bytes", {{"x-upload", "u"}, {"x-name", "a.png"}, {"x-purpose", "Content"}},
               "its purpose is content, design-system or reference"},
           Row{"upload_asset_bytes", {{"x-upload", "u"}, {"x-name", "a.png"}, {"x-purpose", "content "}},
               "its purpose is content, design-system or reference"},
           Row{"upload_asset_bytes", {{"x-upload", "u"}, {"x-name", "caf\xc3\xa9.png"}, {"x-purpose", "content"}},
               "say the file's x-name"},
           Row{"add_asset_bytes", {}, "say the file's x-name"},
           Row{"add_asset_bytes", {{"x-name", "a.png"}, {"x-purpose", "brand"}},
               "its purpose is content, design-system or reference"},
       }) {
    auto answer = call_raw(row.command, file_call("abc", row.headers));
    EXPECT_FALSE(answer.ok) << row.sentence;
    EXPECT_EQ(answer.sentence(), row.sentence);
  }
  // Called with JSON arguments there is no raw body to read, which has a sentence of its own.
  EXPECT_EQ(call("add_asset_bytes", json::object()).sentence(), "send the file's bytes as the call's body");
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(AssetsTest, words_each_failure_of_an_upload_as_its_reason) {
  start();
  struct Row {
    Reply reply;
    const char* outcome;
  };
  // The fake drops the connection without answering, the case that must be told apart from a
  // server that answers with an error.
  Reply gone;
  gone.close_before_answer = true;
  // A refusal with a message to show keeps it; a 503 and a 200 with an incomplete record both
  // count as the server's failure. The 401 stands last because it ends the session, after which
  // later rows would send nothing.
  for (const auto& row : {
           Row{Reply::refusal(409, "That name is taken."),
               R"({"outcome":"failed","failure":{"reason":"refused","message":"That name is taken."}})"},
           Row{Reply::refusal(503, "down"), R"({"outcome":"failed","failure":{"reason":"server-failed"}})"},
           Row{Reply::json(200, R"({"id":"a1"})"), R"({"outcome":"failed","failure":{"reason":"server-failed"}})"},
           Row{gone, R"({"outcome":"failed","failure":{"reason":"unreachable"}})"},
           Row{Reply::refusal(401, "expired"), R"({"outcome":"failed","failure":{"reason":"signed-out"}})"},
       }) {
    fake().route("POST", "/v1/orgs/o1/assets", row.reply);
    auto answer = call_raw("upload_asset_bytes",
                           file_call("abc", {{"x-upload", "u"}, {"x-name", "photo.JPG"}, {"x-purpose", "content"}}));
    // A failed upload is still a successful call: the failure is part of the outcome it answers.
    EXPECT_EQ(answer.value.dump(), row.outcome);
  }
  // The ending is matched without regard to case, .JPG giving image/jpeg.
  EXPECT_EQ(fake().requests().at(0).header("content-type"), "image/jpeg");
  // The 401 signed the member out: nothing more is sent.
  EXPECT_FALSE(cloud().scope().ok());
  EXPECT_TRUE(announced().empty());
}

TEST_F(AssetsTest, a_signed_out_upload_keeps_a_session_signed_in_while_it_ran) {
  start();
  auto expired = Reply::refusal(401, "expired");
  // Holds the 401 back so that the new sign-in below comes before the old token's refusal.
  expired.hold = "upload";
  fake().route("POST", "/v1/orgs/o1/assets", expired);
  auto running = std::async(std::launch::async, [&] {
    return call_raw("upload_asset_bytes", file_call("abc", {{"x-upload", "u"}, {"x-name", "a.png"}, {"x-purpose", "content"}}));
  });
  ASSERT_TRUE(fake().wait_for_holding(1, "upload"));
  // The member signs in again while the upload with the old token is on its way.
  ASSERT_TRUE(cloud().store().save({"t-new", "o1"}).ok());
  // The new session is put both in the store and in memory, as the checks at the end look at each.
  cloud().hold({"t-new", "o1"});
  fake().release("upload");
  // The upload itself still fails as signed out, for it was sent with the old token.
  EXPECT_EQ(running.get().value.dump(), R"({"outcome":"failed","failure":{"reason":"signed-out"}})");
  EXPECT_EQ(fake().requests().at(0).header("authorization"), "Bearer t");
  EXPECT_TRUE(cloud().signed_in());
  // A refusal of "t" must not end the session of "t-new". Signing out on any 401 would clear the
  // token here and delete the session file checked below.
  EXPECT_EQ(cloud().token(), std::optional<std::string>("t-new"));
  EXPECT_TRUE(std::filesystem::exists(session_path()));
}

TEST_F(AssetsTest, refuses_an_upload_without_an_org) {
  // A token without an org: signed in, but with no org to build a path from. The refusal is the
  // app's own and comes before any request.
  start(R"({"token":"t"})");
  EXPECT_EQ(call_raw("upload_asset_bytes", file_call("abc", {{"x-upload", "u"}, {"x-name", "a"}, {"x-purpose", "content"}}))
                .value.dump(),
            R"({"outcome":"failed","failure":{"reason":"refused","message":"Choose the org you work in first."}})");
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(AssetsTest, reports_the_first_progress_then_at_most_one_each_100_ms_and_the_last) {
  start();
  fake().route("POST", "/v1/orgs/o1/assets", Reply::json(200, asset_json("a1")));
  ASSERT_TRUE(call_raw("upload_asset_bytes",
                       file_call(std::string(614400, 'p'), {{"x-upload", "p"}, {"x-name", "a"}, {"x-purpose", "content"}}))
                  .ok);
  auto progress = progress_of("p");
  ASSERT_GE(progress.size(), 2u);
  ASSERT_LE(progress.size(), 3u);
  EXPECT_EQ(progress.front().dump(), R"({"upload":"p","sent":262144,"total":614400})");
  EXPECT_EQ(progress.back()["sent"], 614400);
  // An empty file has no bytes to report, so there are no events, yet it is still posted with an
  // empty body.
  ASSERT_TRUE(call_raw("upload_asset_bytes", file_call("", {{"x-upload", "none"}, {"x-name", "a"}, {"x-purpose", "content"}})).ok);
  EXPECT_TRUE(progress_of("none").empty());
  EXPECT_EQ(fake().requests().back().body_size, 0u);
}

TEST_F(AssetsTest, sets_a_note_with_more_than_white_space_and_announces_the_upload_whatever_the_note_gives) {
  start();
  fake().route("POST", "/v1/orgs/o1/assets", Reply::json(200, asset_json("a1")));
  fake().route("PUT", "/v1/orgs/o1/assets/a1", Reply::json(200, asset_json("a1", "noted.png")));
  auto with_note = [&](std::optional<std::string> note) {
    remote::assets::NewAsset asset{"team.png", "image/png", "https://example.com/t.png", std::string("abc"),
                                   core::assets::Purpose::content, core::assets::Source::url};
    return run(assets().upload(std::move(asset), std::move(note)));
  };
  // A note of spaces counts as none, so neither of these calls makes the second request that sets
  // a note.
  ASSERT_TRUE(with_note("   ").ok());
  ASSERT_TRUE(with_note(std::nullopt).ok());
  EXPECT_TRUE(sent("PUT").empty());
  // sourceUrl is part of the query because this asset has one; uploads from the page leave it out.
  EXPECT_EQ(sent("POST").at(0).target,
            "/v1/orgs/o1/assets?name=team%2Epng&purpose=content&source=url&sourceUrl=https%3A%2F%2Fexample%2Ecom%2Ft%2Epng");
  // White space decides whether there is a note at all but is not trimmed: the note goes out as "
  // logo ".
  auto noted = with_note(" logo ");
  ASSERT_TRUE(noted.ok()) << noted.error().message;
  // The name shows that the answer is the record from the PUT, not the one from the POST before
  // it.
  EXPECT_EQ(noted->name, "noted.png");
  EXPECT_EQ(sent("PUT").at(0).body, R"({"note":" logo "})");
  fake().route("PUT", "/v1/orgs/o1/assets/a1", Reply::refusal(404, "gone"));
  // Discards the announcements made so far, so the next look shows what the failing call alone
  // made.
  announced_since();
  auto lost = with_note("logo");
  EXPECT_EQ(lost.error().message, "there is no such asset: list_assets gives the library's");
  // The note failed after the file had been added. The library did change, so it is announced even
  // though the caller gets an error.
  EXPECT_EQ(announced_since(), std::vector<std::string>{R"(["assets"])"});
}

TEST_F(AssetsTest, changes_removes_and_links_assets) {
  start();
  fake().route("PUT", "/v1/orgs/o1/assets/a%201", Reply::json(200, asset_json("a 1")));
  // Null means different things by field: for the note it is sent on and clears it, while for the
  // name it counts as not given and is left out of the body.
  auto changed = call("update_asset", {{"id", "a 1"}, {"change", {{"note", nullptr}, {"name", nullptr}}}});
  ASSERT_TRUE(changed.ok) << changed.sentence();
  EXPECT_EQ(fake().requests().at(0).body, R"({"note":null})");
  EXPECT_EQ(changed.value.dump(), written("a 1"));
  // A string where a boolean belongs is refused.
  EXPECT_FALSE(call("update_asset", {{"id", "a 1"}, {"change", {{"shipped", "yes"}}}}).ok);
  fake().route("PUT", "/v1/orgs/o1/assets/nope", Reply::refusal(404, "x"));
  EXPECT_EQ(call("update_asset", {{"id", "nope"}, {"change", json::object()}}).sentence(),
            "there is no such asset: list_assets gives the library's");

  fake().route("DELETE", "/v1/orgs/o1/assets/a1", Reply::no_content());
  fake().route("DELETE", "/v1/orgs/o1/assets/nope", Reply::refusal(404, "x"));
  fake().route("DELETE", "/v1/orgs/o1/assets/held", Reply::refusal(409, "A published post holds it."));
  // Removing answers true when the asset was there and false when it was already gone; any other
  // refusal is an error in the server's words.
  EXPECT_EQ(call("remove_asset", {{"id", "a1"}}).value, true);
  EXPECT_EQ(call("remove_asset", {{"id", "nope"}}).value, false);
  EXPECT_EQ(call("remove_asset", {{"id", "held"}}).sentence(), "A published post holds it.");

  // The path is joined to the API's origin as it stands. Escaping it again would turn %2F into
  // %252F and alter the signed query. The extra field is dropped.
  fake().route("GET", "/v1/orgs/o1/assets/a1/link",
               Reply::json(200, R"({"path":"/v1/orgs/o1/files/x?sig=a%2Fb&e=9","expires":1700000000000,"more":1})"));
  // No expiry: a link without one counts as an unexpected shape.
  fake().route("GET", "/v1/orgs/o1/assets/bad/link", Reply::json(200, R"({"path":"/x"})"));
  fake().route("GET", "/v1/orgs/o1/assets/nope/link", Reply::refusal(404, "x"));
  EXPECT_EQ(call("asset_link", {{"id", "a1"}}).value.dump(),
            R"({"url":")" + fake().origin() + R"(/v1/orgs/o1/files/x?sig=a%2Fb&e=9","expires":1700000000000})");
  EXPECT_EQ(call("asset_link", {{"id", "bad"}}).sentence(), "the server answered 200 OK in an unexpected shape");
  EXPECT_EQ(call("asset_link", {{"id", "nope"}}).sentence(), "there is no such asset: list_assets gives the library's");
  EXPECT_EQ(announced(), std::vector<std::string>(3, R"(["assets"])"));
}

TEST_F(AssetsTest, answers_one_byte_range_from_the_blocks_and_passes_others_on) {
  start();
  std::string file;
  // The letters repeat every 26 bytes, so a slice that starts a few bytes off is noticed.
  for (int i = 0; i < 500; ++i) file.push_back(static_cast<char>('a' + i % 26));
  // The flag says whether the fake honours ranges; with it off, the fake sends the whole file.
  fake().file("/v1/orgs/o1/assets/a1/file", file, {"image/png", true});
  fake().file("/v1/orgs/o1/assets/small/file", file.substr(0, 50), {"image/png", true});
  struct Row {
    const char* id;
    std::optional<std::string> range;
    std::uint16_t status;
    std::optional<std::string> content_range;
    std::string body;
  };
  // An end past the file is cut to its last byte, a suffix longer than the file means all of it,
  // and spaces or a plus sign are tolerated. A start past the end gives 416 with the size. 5000000
  // lies in the block from 4194304 to 5242879, the fifth, numbered 4.
  for (const auto& row : {
           Row{"a1", "bytes=0-", 206, "bytes 0-499/500", file},
           Row{"a1", "  bytes= 0 - 9 ", 206, "bytes 0-9/500", file.substr(0, 10)},
           Row{"a1", "bytes=0-999", 206, "bytes 0-499/500", file},
           Row{"a1", "bytes=+490-", 206, "bytes 490-499/500", file.substr(490)},
           Row{"small", "bytes=-100", 206, "bytes 0-49/50", file.substr(0, 50)},
           Row{"a1", "bytes=-5", 206, "bytes 495-499/500", file.substr(495)},
           Row{"a1", "bytes=600-", 416, "bytes */500", ""},
           Row{"a1", "bytes=5000000-", 416, "bytes */500", ""},
       }) {
    auto answer = run(assets().asset_bytes(row.id, row.range));
    ASSERT_TRUE(answer.ok()) << *row.range << ": " << answer.error().message;
    EXPECT_EQ(answer->status, row.status) << *row.range;
    EXPECT_EQ(answer->content_range, row.content_range) << *row.range;
    EXPECT_EQ(answer->body, row.body) << *row.range;
  }
  // Every read of those files came from their first block, each fetched once.
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/assets/a1/file"), 2u);  // block 0, and block 4 once for the far range
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/assets/small/file"), 1u);

  // Several ranges, a unit in the wrong case, a reversed range, an empty suffix, letters and
  // another unit. None is interpreted here: the header goes to the server unchanged, and its
  // answer comes back.
  for (std::string value : {"bytes=0-10,20-30", "Bytes=0-10", "bytes=5-2", "bytes=-0", "bytes=abc-", "items=0-10"}) {
    fake().forget_requests();
    auto answer = run(assets().asset_bytes("a1", value));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer->status, 200) << value;
    ASSERT_EQ(fake().requests().size(), 1u) << value;
    EXPECT_EQ(fake().requests()[0].header("range"), value);
  }
  // With no range asked, none is invented: the file is fetched whole.
  fake().forget_requests();
  auto whole = run(assets().asset_bytes("a1", std::nullopt));
  ASSERT_TRUE(whole.ok());
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->content_type, "image/png");
  EXPECT_EQ(whole->body, file);
  EXPECT_FALSE(fake().requests().at(0).has("range"));
}

TEST_F(AssetsTest, fetches_each_block_of_a_range_once_and_cuts_them_from_a_server_that_ignores_ranges) {
  start();
  std::string file(5 * mib + 100, '\0');
  // The pattern repeats every 251 bytes, which doesn't divide a block of 1048576, so blocks put
  // together in the wrong order would not compare equal.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 7 % 251);
  // Runs once against a server that honours ranges and once against one that sends the whole file
  // each time; the answers must be the same.
  for (bool ranged : {true, false}) {
    const std::string id = ranged ? "ranged" : "whole";
    fake().file("/v1/orgs/o1/assets/" + id + "/file", file, {"video/mp4", ranged});
    // From 2097162 to 4194309, which touches blocks 2, 3 and 4: the end of one, a full one and the
    // first six bytes of the last.
    const std::uint64_t start_at = 2 * mib + 10, end_at = 4 * mib + 5;
    auto range = "bytes=" + std::to_string(start_at) + "-" + std::to_string(end_at);
    auto answer = run(assets().asset_bytes(id, range));
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    EXPECT_EQ(answer->status, 206);
    EXPECT_EQ(answer->content_type, "video/mp4");
    // substr(6) strips "bytes=" from the request, giving "bytes 2097162-4194309/5242980".
    EXPECT_EQ(answer->content_range, range.substr(6).insert(0, "bytes ") + "/" + std::to_string(file.size()));
    // EXPECT_TRUE on the comparison keeps a mismatch from printing two MiB of bytes.
    EXPECT_TRUE(answer->body == file.substr(start_at, end_at - start_at + 1)) << id;
    std::vector<std::string> asked;
    for (const auto& r : fake().requests())
      if (r.target == "/v1/orgs/o1/assets/" + id + "/file") asked.push_back(r.header("range"));
    ASSERT_EQ(asked.size(), 3u) << id;
    EXPECT_EQ(asked[0], "bytes=2097152-3145727");  // the first block alone, to learn the size
    // Once the size is known the other blocks may be asked for in any order, so all but the first
    // request are sorted.
    std::sort(asked.begin() + 1, asked.end());
    EXPECT_EQ(asked[1], "bytes=3145728-4194303");
    EXPECT_EQ(asked[2], "bytes=4194304-5242879");
  }
  // Two reads of one block at once make one request.
  fake().file("/v1/orgs/o1/assets/twice/file", file, {"video/mp4", true});
  // Both reads are started before either is waited for. The second must join the first's request
  // or find its block.
  auto a = asio::co_spawn(app().executor(), testing::as_optional(assets().asset_bytes("twice", "bytes=0-1")),
                          asio::use_future);
  auto b = asio::co_spawn(app().executor(), testing::as_optional(assets().asset_bytes("twice", "bytes=2-3")),
                          asio::use_future);
  EXPECT_EQ(a.get()->value().body, file.substr(0, 2));
  EXPECT_EQ(b.get()->value().body, file.substr(2, 2));
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/assets/twice/file"), 1u);
}

TEST_F(AssetsTest, keeps_96_blocks_first_in_first_out_and_fetches_a_failed_one_again) {
  start();
  // Each file is one byte and so takes up one block; 97 of them are one more than is kept.
  for (int i = 0; i < 97; ++i) fake().file("/v1/orgs/o1/assets/f" + std::to_string(i) + "/file", "x");
  for (int i = 0; i < 97; ++i) ASSERT_TRUE(run(assets().asset_bytes("f" + std::to_string(i), "bytes=0-")).ok());
  // f0, the oldest, has made room for f96.
  EXPECT_EQ(assets().blocks().size(), 96u);
  ASSERT_TRUE(run(assets().asset_bytes("f96", "bytes=0-")).ok());  // found: the order of removal stays
  ASSERT_TRUE(run(assets().asset_bytes("f0", "bytes=0-")).ok());   // the first was removed: fetched again
  // f96 was still kept and needed one fetch in all, while f0 needed a second.
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/assets/f96/file"), 1u);
  EXPECT_EQ(fake().count("GET", "/v1/orgs/o1/assets/f0/file"), 2u);

  // Answers are given in turn, a failure and then the bytes. A failed fetch must not be kept, or
  // the second read would repeat "busy".
  fake().route("GET", "/v1/orgs/o1/assets/flaky/file",
               std::vector<Reply>{Reply::refusal(503, "busy"), Reply{206, "abc", {{"content-range", "bytes 0-2/3"}}}});
  EXPECT_EQ(run(assets().asset_bytes("flaky", "bytes=0-")).error().message, "busy");
  EXPECT_EQ(run(assets().asset_bytes("flaky", "bytes=0-"))->body, "abc");
  // A star in place of the size leaves the range's end and the total unknown, so the read fails
  // instead of guessing.
  fake().route("GET", "/v1/orgs/o1/assets/sizeless/file", Reply{206, "abc", {{"content-range", "bytes 0-2/*"}}});
  EXPECT_EQ(run(assets().asset_bytes("sizeless", "bytes=0-")).error().message,
            "the API sent a part of the file without its size");
  // Neither the whole file nor a part of it, so the status is reported as it came.
  fake().route("GET", "/v1/orgs/o1/assets/odd/file", Reply{204, ""});
  EXPECT_EQ(run(assets().asset_bytes("odd", "bytes=0-")).error().message, "the API answered 204 for a part of the file");
}

TEST_F(AssetsTest, empties_the_blocks_when_the_device_enters_another_org_or_signs_out) {
  start();
  fake().file("/v1/orgs/o1/assets/f/file", "one");
  fake().route("GET", "/v1/me", Reply::json(200, R"({"id":"u1","email":"ann@example.com","name":"Ann","pictureAt":null})"));
  fake().route("GET", "/v1/orgs",
               Reply::json(200, R"({"orgs":[{"id":"o1","name":"One","role":"admin"},{"id":"o2","name":"Two","role":"member"}]})"));
  for (const char* command : {"switch_org", "sign_out"}) {
    // The first round leaves the device in o2, but the file is routed under o1, so the second
    // round goes back first.
    if (std::string_view(command) == "sign_out") {
      ASSERT_TRUE(call("switch_org", {{"org", "o1"}}).ok);
    }
    ASSERT_TRUE(run(assets().asset_bytes("f", "bytes=0-")).ok());
    // Makes sure there is a block to lose, or an empty cache afterwards would show nothing.
    ASSERT_EQ(assets().blocks().size(), 1u);
    auto answer = call(command, std::string_view(command) == "switch_org" ? json{{"org", "o2"}} : json::object());
    ASSERT_TRUE(answer.ok) << command << ": " << answer.sentence();
    EXPECT_EQ(assets().blocks().size(), 0u) << command;
  }
}

TEST_F(AssetsTest, saves_a_download_under_a_free_clean_name_never_through_a_link) {
  start();
  std::filesystem::create_directories(downloads());
  // Names already in use, so that each matching row below has to find a free one.
  for (const char* taken : {"deck.pdf", "deck (1).pdf", ".env", "archive.tar.gz", "notes"})
    std::ofstream(downloads() / taken) << "old";
  // The link's target doesn't exist. A check that follows links would call the name free, and
  // writing to it would create a file outside the downloads folder.
  std::filesystem::create_symlink(folder() / "elsewhere.png", downloads() / "link.png");
  struct Row {
    const char* name;
    const char* saved;
  };
  int n = 0;
  // Separators and control characters become dashes, and a name with nothing usable becomes
  // "download". The rows build on each other: ".." becomes "download (1)" because the row before
  // took "download". The number goes before the last ending, and the leading dot of .env doesn't
  // start one.
  for (auto [name, saved] : {Row{"deck.pdf", "deck (2).pdf"}, Row{"a/b:c\\\\d.png", "a-b-c-d.png"}, Row{"  ", "download"},
                             Row{"..", "download (1)"}, Row{".env", ".env (1)"}, Row{"archive.tar.gz", "archive.tar (1).gz"},
                             Row{"notes", "notes (1)"}, Row{"x\\u0001y", "x-y"}, Row{"link.png", "link (1).png"}}) {
    const std::string id = "d" + std::to_string(n++);
    std::string record = asset_json(id);
    // 8 is the length of "team.png". The new name is spliced into JSON text, so backslashes and
    // control characters in the rows are written as JSON escapes.
    record.replace(record.find("team.png"), 8, name);
    fake().route("GET", "/v1/orgs/o1/assets/" + id, Reply::json(200, record));
    fake().file("/v1/orgs/o1/assets/" + id + "/file", "bytes of " + id);
    auto answer = call("download_asset", {{"id", id}});
    ASSERT_TRUE(answer.ok) << name << ": " << answer.sentence();
    EXPECT_EQ(answer.value, (downloads() / saved).string()) << name;
    std::ifstream in(downloads() / saved);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bytes of " + id) << name;
  }
  // Had the download been written through link.png, this file would now exist.
  EXPECT_FALSE(std::filesystem::exists(folder() / "elsewhere.png"));

  fake().route("GET", "/v1/orgs/o1/assets/gone", Reply::refusal(404, "x"));
  // The bytes can still be fetched but the record can't. The download must stop at the record and
  // leave no file, which the count of entries confirms.
  fake().file("/v1/orgs/o1/assets/gone/file", "still here");
  auto before = std::distance(std::filesystem::directory_iterator(downloads()), {});
  EXPECT_EQ(call("download_asset", {{"id", "gone"}}).sentence(), "there is no such asset: list_assets gives the library's");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(downloads()), {}), before);
  EXPECT_TRUE(announced().empty());
}

TEST_F(AssetsTest, hands_out_chosen_files_by_token_and_uploads_them_from_the_disk) {
  start();
  const auto a = folder() / "team photo.png", b = folder() / "clip.MOV";
  std::ofstream(a) << "png bytes";
  std::ofstream(b) << "mov";
  // Scripts the next file dialog. The same path is given twice to see how repeated choices are
  // treated.
  app().answer_next_open({{a, b, a}});
  auto chosen = call("choose_files", {{"media", true}});
  ASSERT_TRUE(chosen.ok) << chosen.sentence();
  ASSERT_EQ(chosen.value.size(), 3u);
  EXPECT_EQ(chosen.value[0]["name"], "team photo.png");
  EXPECT_EQ(chosen.value[1]["mime"], "video/quicktime");
  EXPECT_EQ(chosen.value[1]["bytes"], 3);
  for (const auto& file : chosen.value)
    EXPECT_TRUE(std::regex_match(file["token"].get<std::string>(),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  // One file chosen twice gets two tokens, so using up one leaves the other valid.
  EXPECT_NE(chosen.value[0]["token"], chosen.value[2]["token"]);
  auto dialog = app().open_dialogs().at(0);
  EXPECT_EQ(dialog.title, "Add to your library");
  EXPECT_TRUE(dialog.multiple);
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].label, "Images and videos");
  EXPECT_EQ(dialog.filters[0].patterns.size(), 12u);
  // The dialog closes with an empty choice; without media it offers no filter at all.
  app().answer_next_open({{}});
  ASSERT_TRUE(call("choose_files", {{"media", false}}).ok);
  EXPECT_TRUE(app().open_dialogs().at(1).filters.empty());

  fake().route("POST", "/v1/orgs/o1/assets", Reply::json(200, asset_json("a1", "team photo.png")));
  const auto token = chosen.value[0]["token"].get<std::string>();
  // The page passes just a token and the app reads the file from the disk. The token also serves
  // as the upload's id, which is why progress is found under it.
  auto added = call("add_chosen_file", {{"token", token}, {"purpose", "design-system"}});
  EXPECT_EQ(added.value["outcome"], "added");
  EXPECT_EQ(fake().requests().at(0).body, "png bytes");
  EXPECT_EQ(fake().requests().at(0).target, "/v1/orgs/o1/assets?name=team%20photo%2Epng&purpose=design-system&source=upload");
  EXPECT_FALSE(progress_of(token).empty());
  const char* unreadable = R"({"outcome":"failed","failure":{"reason":"unreadable"}})";
  // A token is good for one successful upload. Used again, it answers like one that was never
  // given out.
  EXPECT_EQ(call("add_chosen_file", {{"token", token}, {"purpose", "content"}}).value.dump(), unreadable);
  EXPECT_EQ(call("add_chosen_file", {{"token", "never"}, {"purpose", "content"}}).value.dump(), unreadable);
  // The file disappears between choosing and uploading. The failed attempt keeps the token, so the
  // cancel below still finds something to forget.
  std::filesystem::remove(b);
  const auto vanished = chosen.value[1]["token"].get<std::string>();
  EXPECT_EQ(call("add_chosen_file", {{"token", vanished}, {"purpose", "content"}}).value.dump(), unreadable);
  EXPECT_EQ(call("cancel_upload", {{"id", vanished}}).value, true);  // forgets the chosen file
  EXPECT_EQ(call("cancel_upload", {{"id", vanished}}).value, false);
}

TEST_F(AssetsTest, picks_files_adding_every_one_it_can_and_naming_the_others) {
  start();
  const auto a = folder() / "one.png", c = folder() / "three.pdf";
  std::ofstream(a) << "1";
  std::ofstream(c) << "3";
  fake().route("POST", "/v1/orgs/o1/assets", Reply::json(200, asset_json("a1")));
  // two.png is never created, and it stands in the middle to show that the files after it are
  // still tried.
  app().answer_next_open({{a, folder() / "two.png", c}});
  auto picked = call("pick_assets", {{"purpose", "content"}, {"media", false}});
  EXPECT_EQ(picked.sentence(), "two.png can't be read: No such file or directory. The other 2 were added.");
  EXPECT_EQ(sent("POST").size(), 2u);
  app().answer_next_open({{a}});
  auto one = call("pick_assets", {{"purpose", "content"}, {"media", true}});
  ASSERT_TRUE(one.ok);
  EXPECT_EQ(one.value.dump(), "[" + written("a1") + "]");
  app().answer_next_open({{folder() / "gone.png"}});
  // With a single file there are no others to mention, so the sentence ends after the reason.
  EXPECT_EQ(call("pick_assets", {{"purpose", "content"}, {"media", true}}).sentence(),
            "gone.png can't be read: No such file or directory");
  // nullopt is a dismissed dialog, which answers an empty list and not an error.
  app().answer_next_open(std::nullopt);
  EXPECT_EQ(call("pick_assets", {{"purpose", "content"}, {"media", true}}).value.dump(), "[]");
  // Two files from the first pick and one from the second: each added file is announced by itself,
  // even when the pick as a whole fails.
  EXPECT_EQ(announced(), std::vector<std::string>(3, R"(["assets"])"));
}

TEST_F(AssetsTest, adds_the_file_at_a_web_address_under_its_name_and_type) {
  start();
  // A second fake server plays the website, so its requests stay apart from those the API records.
  testing::FakeApi web;
  // The type is normalised before it is passed on: the charset is cut off and the rest lowered,
  // giving image/png.
  web.route("GET", "/a/b/photo%20one.png", Reply{200, "png", {{"content-type", "Image/PNG; charset=binary"}}});
  // A redirect with nowhere to go is not followed: the note it carries is no file.
  web.route("GET", "/moved", Reply{302, "moved", {{"content-type", "text/plain"}}});
  web.route("GET", "/missing", Reply::refusal(404, "no"));
  web.route("GET", "/big", Reply{200, std::string(100 * mib + 1, 'b'), {{"content-type", "video/mp4"}}});
  fake().route("POST", "/v1/orgs/o1/assets", Reply::json(200, asset_json("a1", "photo one.png")));
  auto added = call("add_asset_url", {{"url", " " + web.origin() + "/a/b/photo%20one.png "}, {"purpose", "reference"}});
  ASSERT_TRUE(added.ok) << added.sentence();
  auto posted = sent("POST").at(0);
  // The address is trimmed of its spaces and then escaped as a whole, so its own %20 appears as
  // %2520.
  EXPECT_EQ(posted.target, "/v1/orgs/o1/assets?name=photo%20one%2Epng&purpose=reference&source=url&sourceUrl=" +
                               remote::encode(web.origin() + "/a/b/photo%20one.png"));
  EXPECT_EQ(posted.header("content-type"), "image/png");
  EXPECT_EQ(posted.body, "png");

  // Heads that declare more than 100 MiB are refused before their body: these never send one.
  testing::FakeWeb files;
  files.declared("/said-over", 100 * mib + 1);
  files.declared("/said-huge", 250 * mib);
  // Sent in chunks with no length declared, so the excess shows only while the body is being read.
  files.chunked("/unsaid-over", 100 * mib + 1);
  files.declared("/said-short", 4096);

  struct Row {
    std::string url;
    std::string sentence;
  };
  // The 404 and the ftp address are quoted as typed, spaces and line break included. Sizes are
  // rounded up to full MiB, so one byte over 100 MiB reads as 101 MB and can't be mistaken for the
  // limit.
  for (const auto& row : {
           Row{web.origin() + "/moved", web.origin() + "/moved answered 302 Found"},
           Row{" " + web.origin() + "/missing\n", "can't fetch  " + web.origin() + "/missing\n: it answered 404 Not Found"},
           Row{web.origin() + "/big", "big is 101 MB: a file is at most 100 MB"},
           Row{files.address("/said-over"), "said-over is 101 MB: a file is at most 100 MB"},
           Row{files.address("/said-huge"), "said-huge is 250 MB: a file is at most 100 MB"},
           Row{files.address("/unsaid-over"), "unsaid-over is 101 MB: a file is at most 100 MB"},
           Row{" ftp://example.com/x", " ftp://example.com/x isn't a web address"},
       }) {
    auto answer = call("add_asset_url", {{"url", row.url}, {"purpose", "content"}});
    EXPECT_EQ(answer.sentence(), row.sentence);
  }
  // Declares 4096 bytes but sends none. The text after the colon comes from the network layer, so
  // just the beginning is compared.
  auto short_answer = call("add_asset_url", {{"url", files.address("/said-short")}, {"purpose", "content"}});
  EXPECT_TRUE(short_answer.sentence().starts_with(files.address("/said-short") + " was cut short: "))
      << short_answer.sentence();
  // The one POST is that of the first, successful call; none of the failures reached the library.
  EXPECT_EQ(sent("POST").size(), 1u);

  // The address is fetched and kept as parsed and written out, however its scheme was typed.
  web.route("GET", "/", Reply{200, "top", {{"content-type", "text/plain"}}});
  // The origin without its scheme, so that the rows can put differently typed ones in front.
  const std::string host = web.origin().substr(std::string_view("http://").size());
  for (const auto& [typed, kept] : {std::pair{"HTTP://" + host + "/a/b/photo%20one.png", web.origin() + "/a/b/photo%20one.png"},
                                    std::pair{" Http://" + host, web.origin() + "/"}}) {
    auto again = call("add_asset_url", {{"url", typed}, {"purpose", "reference"}});
    ASSERT_TRUE(again.ok) << again.sentence();
    auto target = sent("POST").back().target;
    EXPECT_TRUE(target.ends_with("&sourceUrl=" + remote::encode(kept))) << target;
  }
}

// The last path segment is percent-decoded. An address whose path ends in a slash has an empty
// last segment and falls back to the host, and mailto has no host either, which leaves "download".
TEST(FileNameOfUrl, takes_the_last_part_of_the_path_else_the_host_else_download) {
  EXPECT_EQ(state::file_name_of_url("https://example.com/a/b/photo%20one.png"), "photo one.png");
  EXPECT_EQ(state::file_name_of_url("https://example.com/a/b/"), "example.com");
  EXPECT_EQ(state::file_name_of_url("https://example.com"), "example.com");
  EXPECT_EQ(state::file_name_of_url("mailto:someone"), "download");
}

}  // namespace
}  // namespace quorvel::commands
