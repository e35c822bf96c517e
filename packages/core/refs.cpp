/*
 * Defines the JSON side of the records in refs.hpp, checks a post before it is saved, and cuts a
 * kept page into parts. Neither function keeps state between calls, so a page's reader passes each
 * part's `next` back as `from`.
 */
#include "core/refs.hpp"

#include <cstdint>
#include <string_view>

#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::core::refs {

QV_JSON_DEFINE(Kind)
QV_JSON_DEFINE(Posted)
QV_JSON_DEFINE(Counts)
QV_JSON_DEFINE(Author)
QV_JSON_DEFINE(Media)
QV_JSON_DEFINE(RefFile)
QV_JSON_DEFINE(Ref)
QV_JSON_DEFINE(Post)
QV_JSON_DEFINE(RefPage)
QV_JSON_DEFINE(Refs)
QV_JSON_DEFINE(RefFilter)
QV_JSON_DEFINE(NewActivityRef)
QV_JSON_DEFINE(NewText)
QV_JSON_DEFINE(NewLink)
QV_JSON_DEFINE(NewFile)
QV_JSON_DEFINE(PostToAdd)
QV_JSON_DEFINE(LinkToAdd)
QV_JSON_DEFINE(FileToAdd)
QV_JSON_DEFINE(RefsToAdd)
QV_JSON_DEFINE(RefChange)
QV_JSON_DEFINE(KeptPage)
QV_JSON_DEFINE(PagePart)

namespace {

constexpr std::string_view sample_urn = "urn:li:activity:7254391836542640128";

bool is_post_urn(std::string_view urn) {
  for (std::string_view prefix : {"urn:li:activity:", "urn:li:ugcPost:", "urn:li:share:"}) {
    // No prefix begins another, so the first match settles the answer: "urn:li:share:12" passes,
    // "urn:li:share:" and "urn:li:share:1a" do not.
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

PagePart page_part(std::string_view text, std::uint64_t from) {
  PagePart part;
  part.from = from;
  part.total = count_chars(text);
  if (from < part.total) {
    // Characters may take several bytes, so the size of the first `from` characters gives the byte
    // offset to cut at.
    auto rest = text.substr(take_chars(text, from).size());
    part.text.assign(take_chars(rest, part_chars));
  }
  // The sum saturates: a from near the largest value has no next part rather than a wrapped one.
  const std::uint64_t after = from > UINT64_MAX - part_chars ? UINT64_MAX : from + part_chars;
  // Strictly less: with a total of 80,000, the part from 40,000 ends the page and names no next.
  if (after < part.total) part.next = after;
  return part;
}

}  // namespace quorvel::core::refs
