/*
 * Keeps one mutex-guarded map for the whole process from path to weakly held sender, so that a
 * reader can find a file still being written without the map keeping its sender alive.
 */
#include "transport/arriving.hpp"

#include <map>
#include <mutex>
#include <string>

namespace quorvel::cloud {

namespace {

struct Known {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<Arriving>> files;
};

Known& known() {
  static Known k;
  return k;
}

}  // namespace

void enter_arriving(const std::filesystem::path& path, const std::shared_ptr<Arriving>& file) {
  auto& k = known();
  std::lock_guard guard(k.mutex);
  k.files[path.string()] = file;
}

void leave_arriving(const std::filesystem::path& path) {
  auto& k = known();
  std::lock_guard guard(k.mutex);
  auto it = k.files.find(path.string());
  // A live entry stays, so a late leave can't remove a newer sender entered under the same path.
  if (it != k.files.end() && it->second.expired()) k.files.erase(it);
}

std::shared_ptr<Arriving> arriving_at(const std::filesystem::path& path) {
  auto& k = known();
  std::lock_guard guard(k.mutex);
  auto it = k.files.find(path.string());
  return it == k.files.end() ? nullptr : it->second.lock();
}

}  // namespace quorvel::cloud
