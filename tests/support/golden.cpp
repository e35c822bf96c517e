/*
 * Finds files under the source tree's root, taken from the environment at each call, and compares
 * texts with them byte for byte.
 */
#include "support/golden.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorvel::testing {

std::filesystem::path source_path(const std::string& relative) {
  const char* root = std::getenv("QUORVEL_SOURCE_DIR");
  if (!root) throw std::runtime_error("QUORVEL_SOURCE_DIR is not set: run the tests through CTest");
  return std::filesystem::path(root) / relative;
}

std::string source_text(const std::string& relative) {
  std::ifstream in(source_path(relative), std::ios::binary);
  if (!in) throw std::runtime_error("can't read " + source_path(relative).string());
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void expect_golden(const std::string& path, const std::string& text) {
  const std::filesystem::path file = source_path(path);
  std::ifstream in(file, std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  // The stream is tested too, so a missing file fails even when the text is empty, while an
  // existing empty file matches it.
  if (in && want.str() == text) return;
  auto fresh = file;
  fresh += ".new";
  // The temporary stream closes at the end of this statement, so the new file is written out
  // before the failure names it. ADD_FAILURE doesn't stop the test, so later comparisons still
  // run.
  std::ofstream(fresh, std::ios::binary) << text;
  ADD_FAILURE() << (in ? "differs from " : "is missing: ") << file << "\n  diff -u '" << file.string() << "' '"
                << fresh.string()
                << "'\n  (when the change is meant, scripts/golden moves every .new file over its golden file)";
}

}  // namespace quorvel::testing
