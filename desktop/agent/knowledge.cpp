/*
 * Creates both subfolders before building the Store, so whoever gets one can rely on them; a
 * failure returns early and no Store is made.
 */
#include "agent/knowledge.hpp"

#include "storage/file_system.hpp"

namespace quorvel::knowledge {

quorvel::core::Result<std::shared_ptr<Store>> Store::open(const std::filesystem::path& folder,
                                                         std::shared_ptr<db::Database> database) {
  QV_CHECK(file_system::create_folders(folder / "files"));
  QV_CHECK(file_system::create_folders(folder / "links"));
  return std::make_shared<Store>(folder, std::move(database));
}

}  // namespace quorvel::knowledge
