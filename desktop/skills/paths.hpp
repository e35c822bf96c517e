#pragma once
// The rules for a path inside a skill: what may become a file below a skill's folder, and what an
// archive or a repository carries that is no part of any skill.

#include <string_view>

#include "core/result.hpp"

namespace quorvel::skills {

// Nothing when the relative path may name a file inside a skill, else the sentence that says why
// not. The names are refused where any of the systems members work on would refuse them, so a
// skill unpacks alike everywhere.
core::Result<void> check_path(std::string_view path);

// Whether a path lies in what tools leave beside a folder (version control, the Finder's and
// Explorer's own files): such files are dropped from a skill without a word.
bool is_junk(std::string_view path);

}  // namespace quorvel::skills
