/*
 * These tests feed newer_release small JSON texts, with 2.17.0 as the running version, and tell
 * its three answers apart: a release, nothing newer, and a failure. The last test covers
 * signed_version on its own.
 */
#include "updates/release.hpp"

#include <gtest/gtest.h>

namespace quorvel::updates {
namespace {

std::string description(std::string version, std::string platform = "linux-x86_64") {
  return R"({"version": ")" + version + R"(", "notes": "n", "platforms": {")" + platform +
         R"(": {"url": "https://h/p.zip", "signature": "s"}}})";
}

TEST(ReleaseDescription, offers_only_a_newer_version) {
  struct Row {
    std::string offered;
    bool newer;
  };
  // 3.0.0-rc.1 counts as newer because its major number decides before the pre-release is looked
  // at. 2.17.0-rc.1 ranks below the running 2.17.0, and 2.17.0+rebuild equals it because build
  // text does not count.
  for (const auto& row : std::vector<Row>{{"2.18.0", true}, {"2.17.1", true}, {"3.0.0-rc.1", true},
                                          {"2.17.0", false}, {"2.16.9", false}, {"2.17.0-rc.1", false},
                                          {"2.17.0+rebuild", false}}) {
    auto r = newer_release(description(row.offered), "linux-x86_64", "2.17.0");
    // Nothing newer is still a success, so the result must hold a value even where the optional
    // inside it is empty.
    ASSERT_TRUE(r) << row.offered << ": " << r.error().message;
    EXPECT_EQ(r->has_value(), row.newer) << row.offered;
    if (*r) {
      EXPECT_EQ((*r)->version, row.offered);
      EXPECT_EQ((*r)->url, "https://h/p.zip");
      EXPECT_EQ((*r)->signature, "s");
    }
  }
}

TEST(ReleaseDescription, a_newer_release_for_another_machine_is_nothing_newer) {
  auto r = newer_release(description("2.18.0", "linux-aarch64"), "linux-x86_64", "2.17.0");
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->has_value());
}

TEST(ReleaseDescription, refuses_a_broken_description) {
  // The inputs get further through the checks one by one: syntax, object, version present, version
  // readable, platforms, then signature and address.
  for (std::string bad : {std::string("not json"), std::string("[]"), std::string(R"({"platforms": {}})"),
                          std::string(R"({"version": "soon"})"), std::string(R"({"version": "2.18.0"})"),
                          std::string(R"({"version": "2.18.0", "platforms": {"linux-x86_64": {"url": "u"}}})"),
                          std::string(R"({"version": "2.18.0", "platforms": {"linux-x86_64": {"signature": "s"}}})")}) {
    EXPECT_FALSE(newer_release(bad, "linux-x86_64", "2.17.0")) << bad;
  }
}

TEST(ReleaseDescription, finds_the_version_a_trusted_comment_names) {
  EXPECT_EQ(signed_version("timestamp:1\tfile:q.zip\tversion:2.18.0"), "2.18.0");
  EXPECT_EQ(signed_version("version:2.18.0 hashed"), "2.18.0");
  // The key must begin a field. Here it stands inside the file field, so a file name cannot pass
  // for a version.
  EXPECT_EQ(signed_version("timestamp:1\tfile:version:2.18.0.zip"), std::nullopt);
  EXPECT_EQ(signed_version("timestamp:1\tfile:q.zip"), std::nullopt);
  EXPECT_EQ(signed_version("version:"), std::nullopt);
}

}  // namespace
}  // namespace quorvel::updates
