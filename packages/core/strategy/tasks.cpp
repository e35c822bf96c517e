/*
 * Builds a task's default style: posts return at once with nothing set, comments and replies go on
 * to five settings.
 */
#include "core/strategy/tasks.hpp"

#include "core/json/codec.hpp"

namespace quorvel::core::strategy::brief {

QV_JSON_DEFINE(Task)

style::Style defaults(Task task) {
  style::Style out;
  if (is_post(task)) return out;
  out.emoji = style::Emoji::mirror;
  out.hashtags = 0;
  out.links = style::Links::never;
  out.mentions = false;
  out.length.comment = 400;
  return out;
}

}  // namespace quorvel::core::strategy::brief
