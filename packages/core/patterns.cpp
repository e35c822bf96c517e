/*
 * Compiles a pattern with RE2 under a nesting limit and a memory limit, and searches text with the
 * result. The nesting is counted by a scan of the pattern before RE2 is built; what RE2 itself
 * refuses comes back as a failed Result with a message, so finds is meant for a pattern that
 * compile returned.
 */
#include "core/patterns.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <string>

namespace quorvel::core::patterns {

namespace {

// Groups nested deeper than the limit are refused before the engine sees the pattern.
std::size_t nesting_depth(std::string_view pattern) {
  // For "((a)(b))" the depth goes 1, 2, 1, 2, 1, 0 and the deepest is 2: groups side by side do
  // not add up.
  std::size_t depth = 0, deepest = 0;
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\') {
      // Steps over the escaped character, so "\(" opens no group and "\]" closes no class.
      ++i;
      continue;
    }
    if (in_class) {
      if (c == ']') in_class = false;
      continue;
    }
    if (c == '[') {
      in_class = true;
      // A "]" straight after "[" is a literal member of the class. In "[]()]" the parentheses are
      // therefore still inside it and count for nothing.
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') ++i;
    } else if (c == '(') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ')' && depth > 0) {
      // The test for depth > 0 keeps a stray ")" from wrapping the unsigned count; whether such a
      // pattern is valid is left to RE2.
      --depth;
    }
  }
  return deepest;
}

}  // namespace

Result<std::shared_ptr<const re2::RE2>> compile(std::string_view pattern, Case letters) {
  if (nesting_depth(pattern) > nesting_limit)
    return fail("not a valid regular expression: regex parse error: exceeds the nesting limit of " +
                std::to_string(nesting_limit));
  RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(letters == Case::sensitive);
  // Going over this budget while compiling gives ErrorPatternTooLarge, which gets its own message
  // below.
  options.set_max_mem(static_cast<int64_t>(size_limit));
  auto re = std::make_shared<const RE2>(re2::StringPiece(pattern.data(), pattern.size()), options);
  if (re->ok()) return re;
  if (re->error_code() == RE2::ErrorPatternTooLarge)
    return fail("not a valid regular expression: Compiled regex exceeds size limit of " + std::to_string(size_limit) +
                " bytes.");
  return fail("not a valid regular expression: " + re->error());
}

bool finds(const re2::RE2& re, std::string_view text) {
  // Matches anywhere in the text: "b" finds "abc" unless the pattern has its own anchors.
  return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), re);
}

}  // namespace quorvel::core::patterns
