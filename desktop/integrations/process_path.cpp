#include "integrations/process_path.hpp"

#include <system_error>

namespace quorvel::process_path {

quorvel::core::Result<std::filesystem::path> running_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return quorvel::core::fail(ec.message());
  return path;
}

}  // namespace quorvel::process_path
