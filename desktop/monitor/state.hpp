#pragma once
// The monitor's shared state: the folder of the marker of the run in progress, the connection, the
// callback of a run (the change announcer and the proposal writer), and the one permit a run holds
// while it lasts.

#include <filesystem>
#include <memory>
#include <string>

#include "base/announce.hpp"
#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel {
class Cloud;
namespace writer {
struct Writer;
}

class Monitor {
 public:
  Monitor(const asio::any_io_executor& ex, std::filesystem::path run_folder, std::shared_ptr<Cloud> cloud,
          Announcer announce, std::shared_ptr<writer::Writer> writer)
      : run_folder(std::move(run_folder)),
        cloud(std::move(cloud)),
        announce(announce),
        writer(std::move(writer)),
        one_run(ex, 1) {}

  // Announces that runs and activities changed, in this order, and wakes the proposal writer.
  void runs_changed() const;

  std::filesystem::path run_folder;  // the marker file of the run in progress
  std::shared_ptr<Cloud> cloud;
  Announcer announce;
  std::shared_ptr<writer::Writer> writer;
  runtime::Semaphore one_run;  // held by a run from its start to its end
  std::string apify_base;      // where runs reach Apify; empty: this build's address (tests name a fake)
};

}  // namespace quorvel
