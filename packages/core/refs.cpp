#include "core/refs.hpp"

#include <string_view>

#include "core/json/codec.hpp"

namespace quorvel::core::refs {

QV_JSON_DEFINE(Kind)
QV_JSON_DEFINE(Posted)
QV_JSON_DEFINE(Counts)
QV_JSON_DEFINE(Author)
QV_JSON_DEFINE(Media)
QV_JSON_DEFINE(RefFile)
QV_JSON_DEFINE(Ref)
QV_JSON_DEFINE(Post)

namespace {

constexpr std::string_view sample_urn = "urn:li:activity:7254391836542640128";

bool is_post_urn(std::string_view urn) {
  for (std::string_view prefix : {"urn:li:activity:", "urn:li:ugcPost:", "urn:li:share:"}) {
    if (!urn.starts_with(prefix)) continue;
    auto digits = urn.substr(prefix.size());
    if (digits.empty()) return false;
    for (char c : digits)
      if (c < '0' || c > '9') return false;
    return true;
  }
  return false;
}

}  // namespace

Result<void> check_post_urn(const Post& post) {
  if (!is_post_urn(post.urn))
    return fail(post.urn + " is not a LinkedIn post: give its URN, e.g. " + std::string(sample_urn));
  if (post.posted && post.posted->precision <= 0)
    return fail("the post's time has no precision: give the unit it is rounded to");
  return {};
}

}  // namespace quorvel::core::refs
