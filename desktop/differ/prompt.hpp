#pragma once
// The text side of a reading-order build: the system prompt every question shares, the three kinds
// of question (a pull request read at once, a placing pass, an ordering pass), the follow-up that
// repeats a refused question with the reason, the index of changed files each question carries,
// and the division of a large pull request's files into passes. Nothing here fails.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/github.hpp"
#include "core/layers.hpp"

namespace quorvel::differ::prompt {

// A pull request with at most this many files to read is asked at once; more are read in passes.
inline constexpr std::size_t whole_limit = 150;
inline constexpr std::size_t placing_limit = 300;
inline constexpr std::size_t ordering_limit = 150;

// One changed file as a question's index lists it.
struct Listed {
  std::string path;
  std::string status;
  std::optional<std::string> previous;
  std::optional<std::string> patch;  // the patch file, relative to the working folder
  std::uint32_t additions = 0;
  std::uint32_t deletions = 0;
  friend bool operator==(const Listed&, const Listed&) = default;
};

// "patches/" and the file's position in the diff's whole list, at least four digits, ".diff".
std::string patch_name(std::size_t position);

std::string system_prompt();
std::string whole_question(const core::github::Repository& repository, const std::vector<core::layers::Layer>& layers,
                           const std::vector<Listed>& entries);
std::string placing_question(const core::github::Repository& repository,
                             const std::vector<core::layers::Layer>& layers, const std::vector<Listed>& entries);
// `layer` is the pass's layer by name, or none for Other.
std::string ordering_question(const core::github::Repository& repository, const std::vector<Listed>& entries,
                              const std::optional<std::string>& layer);
// The section that follows the question again after a refused answer.
std::string follow_up(std::string_view reason);

// Paths divided into passes of at most `limit` (never 0): runs of one folder kept whole unless a
// run alone is longer than the limit, packed in order.
std::vector<std::vector<std::string>> passes(const std::vector<std::string>& paths, std::size_t limit);

// Each file with the layer its placing answer gave (none for Other), in index order.
using Placement = std::pair<std::string, std::optional<std::string>>;

struct Pass {
  std::vector<std::string> paths;
  std::optional<std::string> layer;  // a layer id, or none for Other
  friend bool operator==(const Pass&, const Pass&) = default;
};

// The ordering passes: the layers in their order, then Other, each divided with the ordering limit;
// a layer that received no file gives none.
std::vector<Pass> ordering_passes(const std::vector<core::layers::Layer>& layers,
                                  const std::vector<Placement>& placed);

}  // namespace quorvel::differ::prompt
