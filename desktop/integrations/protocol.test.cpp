/*
 * Runs serve against a fake source and checks both sides: the answer given and what the source was
 * asked. The coroutine is driven to its end on an event loop of its own, so the tests need no
 * threads or waiting. Looking at the recorded calls separates a path refused at once from one that
 * reached the source.
 */
#include "integrations/protocol.hpp"

#include <gtest/gtest.h>

#include <future>

#include <boost/asio/use_future.hpp>

namespace quorvel::protocol {
namespace {

// Stands in for the API client's byte fetch: records what it was asked and answers as told.
class FakeSources : public Sources {
 public:
  // The prefix records which method was called, and the second part holds the range that arrived
  // with it.
  std::vector<std::pair<std::string, std::optional<std::string>>> asked;
  // Tests replace this before the call. It is copied out on each fetch, so the fake can answer
  // repeatedly.
  quorvel::core::Result<Fetched> answer = Fetched{200, "image/png", std::nullopt, "PNG"};

  Task<Fetched> asset_bytes(std::string id, std::optional<std::string> range) override {
    asked.emplace_back("asset:" + id, range);
    co_return answer;
  }
  Task<Fetched> member_picture(std::string member) override {
    asked.emplace_back("picture:" + member, std::nullopt);
    co_return answer;
  }
};

// run returns once the coroutine has finished, so get does not block; an exception thrown inside
// serve would come out of get and fail the test.
Answer serve_now(Request request, SourcesLookup lookup) {
  asio::io_context io;
  auto done = asio::co_spawn(io, serve(std::move(request), std::move(lookup)), asio::use_future);
  io.run();
  return done.get();
}

struct Served {
  Answer answer;
  std::shared_ptr<FakeSources> sources;
};

// Makes a fresh fake for each call and returns it with the answer, so that what it recorded
// belongs to that one request.
Served serve_path(std::string path, std::optional<std::string> range = std::nullopt) {
  auto sources = std::make_shared<FakeSources>();
  auto answer = serve_now({std::move(path), std::move(range)}, [sources] { return sources; });
  return {std::move(answer), sources};
}

TEST(Protocol, reads_asset_and_picture_ids_from_the_path) {
  struct Case {
    std::string path;
    std::string asked;
  };
  // Covers extra leading slashes, a query, and "/pictures" with no member after it, which is read
  // as an asset id.
  for (const Case& c : std::vector<Case>{{"/abc_-9", "asset:abc_-9"},
                                         {"//abc_-9", "asset:abc_-9"},
                                         {"/abc_-9?x=1", "asset:abc_-9"},
                                         {"/pictures", "asset:pictures"},
                                         {"/pictures/u-1", "picture:u-1"}}) {
    auto served = serve_path(c.path);
    EXPECT_EQ(served.answer.status, 200) << c.path;
    // Stops the test here if nothing was asked, as the next line reads the first entry.
    ASSERT_EQ(served.sources->asked.size(), 1u) << c.path;
    EXPECT_EQ(served.sources->asked[0].first, c.asked) << c.path;
  }
}

TEST(Protocol, answers_404_for_paths_that_name_nothing) {
  // "/" and "" leave an empty id, "/x.png" and "/a%20b" hold characters outside the id set, and
  // "/pictures//a" leaves "/a", whose slash is refused.
  for (std::string path : {"/", "", "/abc/", "/a/b", "/pictures/", "/pictures/a/b", "/x.png", "/a%20b",
                           "/picturesx/a", "/pictures//a"}) {
    auto served = serve_path(path);
    EXPECT_EQ(served.answer.status, 404) << path;
    EXPECT_EQ(served.answer.body, "nothing at that address") << path;
    EXPECT_TRUE(served.answer.headers.empty()) << path;
    // The path was turned away before the source was called.
    EXPECT_TRUE(served.sources->asked.empty()) << path;
  }
}

TEST(Protocol, answers_503_before_the_state_exists_but_404_for_a_bad_path_even_then) {
  // The lookup can be called but returns null, the state of things during start-up.
  auto none = [] { return std::shared_ptr<Sources>(); };
  auto early = serve_now({"/abc", std::nullopt}, none);
  EXPECT_EQ(early.status, 503);
  EXPECT_EQ(early.body, "Quorvel is still opening");
  EXPECT_TRUE(early.headers.empty());
  // The path is judged before the lookup, so a bad one does not get an answer that invites a
  // retry.
  EXPECT_EQ(serve_now({"/a/b", std::nullopt}, none).status, 404);
}

TEST(Protocol, a_success_carries_the_fixed_headers_then_type_and_range) {
  auto sources = std::make_shared<FakeSources>();
  // The source's own status is to go through unchanged, here 206 for a part of a file.
  sources->answer = Fetched{206, "video/mp4", "bytes 0-1023/5000", std::string(1024, 'v')};
  auto answer = serve_now({"/vid", "bytes=0-1023"}, [sources] { return sources; });
  EXPECT_EQ(answer.status, 206);
  std::vector<std::pair<std::string, std::string>> want{
      {"access-control-allow-origin", "*"},
      {"accept-ranges", "bytes"},
      {"cache-control", "private, max-age=31536000, immutable"},
      {"content-type", "video/mp4"},
      {"content-range", "bytes 0-1023/5000"},
  };
  // Comparing the vectors checks the order of the headers as well as their values.
  EXPECT_EQ(answer.headers, want);
  EXPECT_EQ(answer.body.size(), 1024u);
  EXPECT_EQ(sources->asked[0].second, std::optional<std::string>("bytes=0-1023"));
}

TEST(Protocol, passes_only_a_visible_range_and_never_one_for_a_picture) {
  struct Case {
    std::string path;
    std::optional<std::string> range;
    std::optional<std::string> passed;
  };
  // An empty range stays distinct from none. A control character or a non-ASCII byte drops the
  // range while the file is still fetched, and a picture gets none even when the range is well
  // formed.
  for (const Case& c : std::vector<Case>{{"/a", "bytes=0-\t9", "bytes=0-\t9"},
                                         {"/a", "", ""},
                                         {"/a", std::nullopt, std::nullopt},
                                         {"/a", "bytes=\x01", std::nullopt},
                                         {"/a", "bytes=\xc3\xa9", std::nullopt},
                                         {"/pictures/m", "bytes=0-9", std::nullopt}}) {
    auto served = serve_path(c.path, c.range);
    ASSERT_EQ(served.sources->asked.size(), 1u);
    EXPECT_EQ(served.sources->asked[0].second, c.passed) << c.path << " " << c.range.value_or("<none>");
  }
}

TEST(Protocol, a_failed_fetch_is_404_with_its_sentence_and_no_headers) {
  auto sources = std::make_shared<FakeSources>();
  // The source's sentence becomes the body word for word, so it has to be fit to show.
  sources->answer = quorvel::core::fail("You're signed out. Sign in again.");
  auto answer = serve_now({"/pictures/m1", std::nullopt}, [sources] { return sources; });
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.body, "You're signed out. Sign in again.");
  EXPECT_TRUE(answer.headers.empty());
}

TEST(Protocol, an_answer_that_cannot_be_assembled_is_502) {
  // 99 and 1000 lie just outside the accepted statuses; the third case has a usable status but a
  // line break in its type, which would add a header of its own.
  for (Fetched bad : {Fetched{99, std::nullopt, std::nullopt, "x"}, Fetched{1000, std::nullopt, std::nullopt, "x"},
                      Fetched{200, "text/plain\r\nx-evil: 1", std::nullopt, "x"}}) {
    auto sources = std::make_shared<FakeSources>();
    sources->answer = bad;
    auto answer = serve_now({"/a", std::nullopt}, [sources] { return sources; });
    EXPECT_EQ(answer.status, 502);
    EXPECT_EQ(answer.body, "the file came back unreadable");
    EXPECT_TRUE(answer.headers.empty());
  }
}

}  // namespace
}  // namespace quorvel::protocol
