#include "mcp/from_memory.hpp"

#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>

namespace quorvel::mcp {

namespace {

struct Marked {
  std::shared_mutex lock;
  std::set<std::string, std::less<>> names;
  std::map<std::string, Ready, std::less<>> while_ready;
};

Marked& marked() {
  static Marked m;
  return m;
}

}  // namespace

bool answers_from_memory(std::string_view tool, Server& server) {
  auto& m = marked();
  Ready ready = nullptr;
  {
    std::shared_lock guard(m.lock);
    if (m.names.contains(tool)) return true;
    auto found = m.while_ready.find(tool);
    if (found == m.while_ready.end()) return false;
    ready = found->second;
  }
  return ready(server);
}

void mark_from_memory(std::string_view tool) {
  auto& m = marked();
  std::unique_lock guard(m.lock);
  m.names.emplace(tool);
}

void mark_from_memory_while(std::string_view tool, Ready ready) {
  auto& m = marked();
  std::unique_lock guard(m.lock);
  m.while_ready.insert_or_assign(std::string(tool), ready);
}

}  // namespace quorvel::mcp
