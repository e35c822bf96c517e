/*
 * Tests the choice of a post's picture links and the download that turns links into base64 images.
 * The choice is checked as a plain function over a table of cases, while the downloads run against
 * two servers on loopback that stand for a permitted and a refused address. The fixture sets up
 * the name resolution and the time limit before a test and puts both back afterwards. The download
 * tests read the servers' request logs as well as the returned images, because an empty result
 * alone does not show where a fetch stopped.
 */
#include "integrations/post_pictures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base64.hpp"
#include "knowledge/fetch.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::images {
namespace {

using testing::FakeApi;
using testing::Reply;
namespace media = core::media;

// The two layers of the card's optional mean different things: the outer one empty gives no card,
// the inner one empty gives a card without a picture.
core::activities::Activity with_media(std::size_t pictures, std::optional<std::optional<std::string>> card) {
  core::activities::Activity activity;
  // Counting from 1 makes the third picture's link end in "/3", so the expected lists show the
  // order directly.
  for (std::size_t i = 1; i <= pictures; ++i)
    activity.media.images.push_back({media::ImageKind::photo, "https://media.test/" + std::to_string(i), {}, {}});
  if (card) activity.media.card = media::Card{media::CardKind::article, "Title", {}, {}, *card};
  return activity;
}

TEST(PicturePick, takes_the_posts_pictures_then_its_cards_up_to_the_most) {
  struct Case {
    std::string name;
    core::activities::Activity activity;
    std::vector<std::string> links;
  };
  const std::string card = "https://media.test/card";
  const std::vector<Case> cases{
      {"text alone", with_media(0, std::nullopt), {}},
      {"three and a card", with_media(3, card),
       {"https://media.test/1", "https://media.test/2", "https://media.test/3", card}},
      {"a card without a picture", with_media(1, std::optional<std::string>()), {"https://media.test/1"}},
      {"more than the most", with_media(12, card),
       {"https://media.test/1", "https://media.test/2", "https://media.test/3", "https://media.test/4",
        "https://media.test/5", "https://media.test/6"}},
      {"the card is cut first", with_media(6, card),
       {"https://media.test/1", "https://media.test/2", "https://media.test/3", "https://media.test/4",
        "https://media.test/5", "https://media.test/6"}},
  };
  // With a limit of 6, three pictures and a card give four links, while six or twelve pictures use
  // up the limit before the card's turn.
  for (const auto& c : cases) EXPECT_EQ(pick(c.activity, 6), c.links) << c.name;
}

// A picture server on loopback, reached by a name the seam resolves; only its address is passed.
class PictureDownload : public ::testing::Test {
 protected:
  // The servers are members declared before the runtime, so their ports are known here, and on
  // destruction the runtime goes before the servers it talks to.
  PictureDownload() : runtime_(2) {
    const std::string port = std::to_string(pictures_.port());
    const std::string other = std::to_string(inside_.port());
    // Entries map a host and port to an address. The last argument passes the first server's
    // address with its port, so the second server is refused although it has the same IP address.
    knowledge::testing::set_fetch_seam(knowledge::testing::FetchSeam{
        {"media.test:" + port + ":127.0.0.1", "inside.test:" + other + ":127.0.0.1", "intranet.test:80:10.0.0.5",
         "metadata.test:80:169.254.169.254", "nowhere.test:80:0.0.0.0"},
        "127.0.0.1:" + port});
    // picture_limit gives a reference to a shared setting. The old value is saved because the five
    // seconds set here would otherwise carry over into later tests.
    saved_limit_ = picture_limit();
    picture_limit() = std::chrono::seconds(5);
  }
  ~PictureDownload() override {
    knowledge::testing::set_fetch_seam(std::nullopt);
    picture_limit() = saved_limit_;
  }

  std::string link(const std::string& path) { return "http://media.test:" + std::to_string(pictures_.port()) + path; }
  static Reply typed(std::string type, std::string body) {
    Reply r{200, std::move(body)};
    r.headers = {{"content-type", std::move(type)}};
    return r;
  }
  // Runs the download on the fixture's runtime and hands back its images, so that the tests can
  // stay ordinary synchronous code.
  std::vector<core::chats::Image> fetched(std::vector<std::string> links) {
    return testing::run_task(runtime_.executor(), download(std::move(links)));
  }

  FakeApi pictures_;
  FakeApi inside_;  // on loopback too, but not the address the seam passes
  runtime::Runtime runtime_;
  std::chrono::milliseconds saved_limit_{};
};

TEST_F(PictureDownload, keeps_the_supported_pictures_in_order_and_leaves_out_the_rest) {
  // Marks the size boundary: a body of exactly this length is kept, and the one with a byte more,
  // served as /big.jpg, is dropped.
  const std::string exact(largest_picture, 'x');
  pictures_.route("GET", "/a.png", typed("image/png", "png bytes"));
  pictures_.route("GET", "/expired", Reply{404, "gone"});
  pictures_.route("GET", "/b.svg", typed("image/svg+xml", "<svg/>"));
  Reply untyped{200, "bytes"};
  untyped.untyped = true;
  pictures_.route("GET", "/untyped", untyped);
  pictures_.route("GET", "/big.jpg", typed("image/jpeg", exact + "x"));
  pictures_.route("GET", "/exact.jpg", typed("image/jpeg", exact));
  // Spaces, capitals and a parameter around the type must not matter; the image is expected back
  // as plain "image/png".
  pictures_.route("GET", "/c.png", typed(" IMAGE/PNG ; charset=binary", "loud"));
  pictures_.route("GET", "/d.webp", typed("image/webp", "webp"));
  Reply cut = typed("image/gif", "partial");
  // No image/gif is expected below, so a body that breaks off is left out rather than kept in
  // part.
  cut.cut_short = true;
  pictures_.route("GET", "/cut.gif", cut);

  // Eleven links go in and four images come out, in the order of the links. A bad link costs its
  // own picture and does not fail the batch.
  auto got = fetched({link("/a.png"), link("/expired"), link("/b.svg"), link("/untyped"), link("/big.jpg"),
                      link("/exact.jpg"), "ftp://media.test/e.png", "not a link", link("/cut.gif"), link("/c.png"),
                      link("/d.webp")});
  std::vector<std::string> types;
  for (const auto& image : got) types.push_back(image.media_type);
  EXPECT_EQ(types, (std::vector<std::string>{"image/png", "image/jpeg", "image/png", "image/webp"}));
  // An assertion that stops the test, since the lines below index into the result.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].data, core::base64::encode("png bytes"));
  // Base64 writes four characters for every three bytes begun. The integer division rounds up: 4
  // bytes give (4 + 2) / 3 * 4 = 8 characters.
  EXPECT_EQ(got[1].data.size(), (largest_picture + 2) / 3 * 4);
  EXPECT_EQ(got[2].data, core::base64::encode("loud"));
  // No header of ours goes with a picture request.
  for (const auto& r : pictures_.requests()) {
    EXPECT_FALSE(r.has("authorization")) << r.target;
    EXPECT_FALSE(r.has("user-agent")) << r.target;
  }
}

TEST_F(PictureDownload, refuses_addresses_inside_this_computer_or_its_network_also_after_a_redirect) {
  inside_.route("GET", "/p.png", typed("image/png", "inside"));
  const std::string inside_link = "http://inside.test:" + std::to_string(inside_.port()) + "/p.png";
  // Together with the loopback link, these names resolve to a private address, a link-local one
  // and the unspecified address 0.0.0.0.
  const std::vector<std::string> inside{inside_link, "http://intranet.test/p.png", "http://metadata.test/latest/p.png",
                                       "http://nowhere.test/p.png"};
  for (const auto& address : inside) {
    SCOPED_TRACE(address);
    Reply hop{302, ""};
    hop.headers = {{"location", address}};
    // The route is set anew in each round, so /hop redirects to the address under test.
    pictures_.route("GET", "/hop", hop);
    // The address is tried directly and then behind a redirect from the permitted server, because
    // a check of the first link alone would miss the second case.
    EXPECT_TRUE(fetched({address}).empty());
    EXPECT_TRUE(fetched({link("/hop")}).empty());
  }
  // No request arrived at all, so the refusal happens before the fetch and not by discarding a
  // picture already received.
  EXPECT_TRUE(inside_.requests().empty());
  // One count per address shows that the redirects were really served, so the empty results above
  // come from their targets.
  EXPECT_EQ(pictures_.count("GET", "/hop"), 4u);
  // The passed address itself serves, redirects followed.
  pictures_.route("GET", "/fine.png", typed("image/png", "fine"));
  Reply hop{302, ""};
  // The same kind of redirect, now back to the passed address, guards against a download that
  // simply refuses to follow redirects.
  hop.headers = {{"location", link("/fine.png")}};
  pictures_.route("GET", "/hop", hop);
  EXPECT_EQ(fetched({link("/hop")}).size(), 1u);
}

}  // namespace
}  // namespace quorvel::images
