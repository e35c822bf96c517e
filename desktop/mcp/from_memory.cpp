#include "mcp/from_memory.hpp"

#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>

namespace quorvel::mcp {

namespace {

struct Marked {
  std::shared_mutex lock;
  std::set<std::string, std::less<>> names;
};

Marked& marked() {
  static Marked m;
  return m;
}

}  // namespace

bool answers_from_memory(std::string_view tool) {
  auto& m = marked();
  std::shared_lock guard(m.lock);
  return m.names.contains(tool);
}

void mark_from_memory(std::string_view tool) {
  auto& m = marked();
  std::unique_lock guard(m.lock);
  m.names.emplace(tool);
}

}  // namespace quorvel::mcp
