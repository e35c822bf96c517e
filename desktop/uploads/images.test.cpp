/*
 * Tests the two image checks with tables of inputs: which media types are recognised, and what
 * check answers for an image or in refusing it. The sentences are compared word for word.
 */
#include "uploads/images.hpp"

#include <gtest/gtest.h>

#include "core/base64.hpp"

namespace quorvel::images {
namespace {

TEST(SupportedMediaType, is_the_canonical_word_of_the_four_kinds_only) {
  struct Row {
    const char* sent;
    std::optional<std::string_view> canonical;
  };
  // Whatever follows ";" is dropped before comparing, while "image/png x" has no ";" and is
  // compared whole, so it fails.
  for (const auto& [sent, canonical] : {Row{"image/png", "image/png"}, Row{"IMAGE/PNG; q=1", "image/png"},
                                        Row{"  image/Jpeg ", "image/jpeg"}, Row{"image/gif;", "image/gif"},
                                        Row{"image/webp", "image/webp"}, Row{"image/jpg", std::nullopt},
                                        Row{"image/svg+xml", std::nullopt}, Row{"image/png x", std::nullopt},
                                        Row{"", std::nullopt}}) {
    EXPECT_EQ(supported_media_type(sent), canonical) << sent;
  }
}

TEST(CheckImage, answers_the_canonical_type_with_the_data_as_sent_or_the_sentence) {
  struct Row {
    std::size_t n;
    core::chats::Sent sent;
    const char* sentence;  // nullptr when accepted
  };
  const auto bytes = [](std::size_t n) { return core::base64::encode(std::string(n, 'p')); };
  // "R0lGOD" has six characters where Base64 comes in groups of four, and the ":" of a data URL is
  // outside its alphabet. 716,800 bytes is the last size accepted.
  const Row rows[] = {
      {1, {"IMAGE/PNG; q=1", "iVBO"}, nullptr},
      {1, {"image/jpg", "iVBO"}, "image 1 is image/jpg: send a JPEG, PNG, GIF or WebP"},
      {3, {"image/gif", "R0lGOD"}, "image 3 is not valid base64"},
      {2, {"image/webp", "data:image/webp;base64,UklG"}, "image 2 is not valid base64"},
      {1, {"image/jpeg", bytes(716'800)}, nullptr},
      {1, {"image/jpeg", bytes(716'801)}, "image 1 is 701 KB; at most 700 KB"},
  };
  for (const auto& row : rows) {
    auto checked = check(row.n, row.sent);
    if (row.sentence) {
      ASSERT_FALSE(checked.ok()) << row.sent.media_type;
      EXPECT_EQ(checked.error().message, row.sentence);
    } else {
      ASSERT_TRUE(checked.ok()) << checked.error().message;
      // Dereferenced without a test, as check has already accepted this type.
      EXPECT_EQ(checked->media_type, *supported_media_type(row.sent.media_type));
      EXPECT_EQ(checked->data, row.sent.data);
    }
  }
}

}  // namespace
}  // namespace quorvel::images
