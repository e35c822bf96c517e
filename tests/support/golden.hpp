#pragma once
// Golden files pin long fixed texts and generated schemas.

#include <string>

namespace quorvel::testing {

// Compares text with the golden file at path, relative to the source tree. On a mismatch the new
// text is written beside it as path + ".new" and the test fails with the command that shows the diff.
void expect_golden(const std::string& path, const std::string& text);

}  // namespace quorvel::testing
