#include "updates/minisign.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include "support/update_host.hpp"

namespace quorvel::updates::minisign {
namespace {

using testing::ReleaseKey;

TEST(Minisign, accepts_a_good_signature_and_answers_its_trusted_comment) {
  ReleaseKey key;
  auto public_key = read_public_key(key.public_key());
  ASSERT_TRUE(public_key) << public_key.error().message;
  for (bool prehashed : {true, false}) {
    auto sig = key.sign("the package", "version:2.18.0", prehashed);
    auto trusted = verify("the package", sig, *public_key);
    ASSERT_TRUE(trusted) << trusted.error().message;
    EXPECT_EQ(*trusted, "version:2.18.0");
  }
}

TEST(Minisign, refuses_altered_bytes_other_keys_and_altered_comments) {
  ReleaseKey key, other;
  auto public_key = *read_public_key(key.public_key());
  auto sig = key.sign("the package", "version:2.18.0");

  auto changed = verify("the packagE", sig, public_key);
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().message, "the signature does not match the package");

  auto foreign = verify("the package", other.sign("the package", "version:2.18.0"), public_key);
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().message, "the release was signed with another key");

  std::string forged = sig;
  forged.replace(forged.find("version:2.18.0"), 14, "version:9.99.0");
  auto comment = verify("the package", forged, public_key);
  ASSERT_FALSE(comment);
  EXPECT_EQ(comment.error().message, "the signature's trusted comment has been altered");
}

TEST(Minisign, refuses_malformed_signatures) {
  ReleaseKey key;
  auto public_key = *read_public_key(key.public_key());
  auto good = key.sign("x", "c");
  std::string unknown_algorithm = good;
  auto line = unknown_algorithm.find('\n') + 1;
  unknown_algorithm[line + 1] = 'B';  // "Ed"/"ED" becomes another first pair once decoded
  for (std::string bad : {std::string(""), std::string("untrusted comment: x\n"), good.substr(0, good.size() / 2),
                          std::string("untrusted comment: a\n!!!!\ntrusted comment: b\n!!!!\n")}) {
    EXPECT_FALSE(verify("x", bad, public_key)) << bad;
  }
  EXPECT_FALSE(verify("x", unknown_algorithm, public_key));
}

TEST(Minisign, reads_a_key_file_or_its_bare_key_line) {
  ReleaseKey key;
  auto file_form = key.public_key();
  EXPECT_EQ(file_form.size(), 152u);  // the form the build setting carries
  auto from_file = read_public_key(file_form);
  ASSERT_TRUE(from_file);

  std::string file(200, '\0');
  std::size_t len = 0;
  ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), file_form.data(),
                              file_form.size(), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  file.resize(len);
  auto bare_line = file.substr(file.find('\n') + 1);
  bare_line.pop_back();
  auto from_line = read_public_key(bare_line);
  ASSERT_TRUE(from_line);
  EXPECT_EQ(from_line->key, from_file->key);

  for (auto bad : {"", "not base64!", "dW50cnVzdGVkIGNvbW1lbnQ6IHgK", "RWQAAAAA"})
    EXPECT_FALSE(read_public_key(bad)) << bad;
}

}  // namespace
}  // namespace quorvel::updates::minisign
