/*
 * Keeps, for the whole process, which tools answer from memory: by name for those that always do,
 * by a function for those that do for some calls. Readers share one lock and marking takes it
 * alone.
 */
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
  std::map<std::string, FromMemoryNow, std::less<>> sometimes;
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

void mark_from_memory_when(std::string_view tool, FromMemoryNow now) {
  auto& m = marked();
  std::unique_lock guard(m.lock);
  m.sometimes.insert_or_assign(std::string(tool), now);
}

bool answers_from_memory(Server& server, std::string_view tool, const json::Value& arguments) {
  FromMemoryNow now = nullptr;
  {
    // The function is copied out and the lock released before it runs, so a check can't hold up a
    // thread that is marking a tool.
    auto& m = marked();
    std::shared_lock guard(m.lock);
    if (m.names.contains(tool)) return true;
    if (auto found = m.sometimes.find(tool); found != m.sometimes.end()) now = found->second;
  }
  return now != nullptr && now(server, arguments);
}

}  // namespace quorvel::mcp
