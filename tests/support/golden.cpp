#include "support/golden.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel::testing {

void expect_golden(const std::string& path, const std::string& text) {
  const char* root = std::getenv("QUORVEL_SOURCE_DIR");
  ASSERT_NE(root, nullptr) << "QUORVEL_SOURCE_DIR is not set";
  std::filesystem::path file = std::filesystem::path(root) / path;
  std::ifstream in(file, std::ios::binary);
  std::stringstream want;
  want << in.rdbuf();
  if (in && want.str() == text) return;
  auto fresh = file;
  fresh += ".new";
  std::ofstream(fresh, std::ios::binary) << text;
  ADD_FAILURE() << (in ? "differs from " : "is missing: ") << file << "\n  diff -u '" << file.string() << "' '"
                << fresh.string() << "'\n  (move the .new file over it when the change is meant)";
}

}  // namespace quorvel::testing
