/*
 * Trims a hand-made comment's text before it is sent; a reaction, an unreaction or a repost comes
 * back as an unchanged copy.
 */
#include "core/engagements.hpp"

#include "core/json/codec.hpp"
#include "core/texts.hpp"

namespace quorvel::core::engagements {

namespace {
constexpr const char* empty_comment = "the comment is empty";
}  // namespace

QV_JSON_DEFINE(Reaction)
QV_JSON_DEFINE(Content)
QV_JSON_DEFINE(Source)
QV_JSON_DEFINE(Engagement)
QV_JSON_DEFINE(ByHand)
QV_JSON_DEFINE(Recording)

Result<ByHand> ByHand::tidy() const {
  const auto* comment = std::get_if<by_hand::Commented>(this);
  if (!comment) return *this;
  auto text = trim(comment->text);
  if (text.empty()) return fail(empty_comment);
  // Built anew because tidy is const; the urn is carried over untrimmed.
  return ByHand{by_hand::Commented{std::string(text), comment->urn}};
}

}  // namespace quorvel::core::engagements
