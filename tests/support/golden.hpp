#pragma once
// Golden files pin long fixed texts and generated schemas.

#include <filesystem>
#include <string>

namespace quorvel::testing {

// A path in the source tree, from QUORVEL_SOURCE_DIR, which CTest sets. An environment variable
// rather than a compiled-in path keeps the test objects alike in every clone, for ccache.
std::filesystem::path source_path(const std::string& relative);

// The text of a file in the source tree.
std::string source_text(const std::string& relative);

// Compares text with the golden file at path, relative to the source tree. On a mismatch the new
// text is written beside it as path + ".new" and the test fails with the command that shows the diff; scripts/golden
// moves every .new over its file.
void expect_golden(const std::string& path, const std::string& text);

}  // namespace quorvel::testing
