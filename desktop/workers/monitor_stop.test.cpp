/*
 * Checks what stopping the monitor on exit sends to a fake API server and what becomes of the run
 * marker. A held permit stands for a run in progress, so no real run is needed. The marker file
 * supplies the run's id, and it goes only when the server's answer shows that the run is no longer
 * open.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/announce.hpp"
#include "transport/cloud.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/connection.hpp"
#include "support/fake_api.hpp"
#include "support/temp_home.hpp"
#include "workers/monitor.hpp"
#include "workers/writer.hpp"

namespace quorvel::monitor {
namespace {

using testing::Reply;

// Gives run_task a value to return, which shows that stop ran to its end.
awaitable<bool> stopped(std::shared_ptr<Monitor> monitor) {
  co_await stop(std::move(monitor));
  co_return true;
}

// The exit wait against the fake API server.
class MonitorStop : public ::testing::Test {
 protected:
  void SetUp() override {
    cloud = testing::connect(rt.executor(), fake.origin(), home.path(), R"({"token":"t","org":"o"})");
    writer = std::make_shared<writer::Writer>(rt.executor(), cloud, nullptr, nullptr, Announcer());
    monitor = std::make_shared<Monitor>(rt.executor(), marker(), cloud, Announcer(), writer);
  }
  std::filesystem::path marker() const { return home.path() / "run"; }
  void stop() { EXPECT_TRUE(testing::run_task(rt.executor(), stopped(monitor))); }

  runtime::Runtime rt{2};
  testing::FakeApi fake;
  testing::TempHome home;
  std::shared_ptr<Cloud> cloud;
  std::shared_ptr<writer::Writer> writer;
  std::shared_ptr<Monitor> monitor;
};

TEST_F(MonitorStop, with_no_run_in_progress_sends_nothing_and_frees_the_permit) {
  // A marker is there on purpose, so that it is the free permit that keeps stop from sending
  // anything.
  std::ofstream(marker()) << "r1";
  stop();
  EXPECT_TRUE(fake.requests().empty());
  EXPECT_TRUE(std::filesystem::exists(marker()));
  EXPECT_TRUE(monitor->one_run.try_acquire());
}

TEST_F(MonitorStop, during_a_run_finishes_it_once_and_drops_the_marker_when_the_server_answers) {
  // The id "r/1" is percent-encoded, so its slash doesn't split the path.
  const std::string finish = "/v1/orgs/o/runs/r%2F1/finish";
  struct Case {
    const char* what;
    Reply reply;
    bool marker_kept;
  };
  const Case cases[] = {
      {"finished", Reply::json(200, R"({"id":"r/1","trigger":"manual","status":"succeeded","startedAt":1,"finishedAt":2})"),
       false},
      {"ended already", Reply::refusal(409, "The run is over."), false},
      {"failed", Reply::refusal(500, "down"), true},
  };
  // Kept to the end of the test, so that stop finds a run in progress each time.
  auto permit = monitor->one_run.try_acquire();
  ASSERT_TRUE(permit);
  for (const auto& c : cases) {
    fake.forget_requests();
    fake.route("POST", finish, c.reply);
    // Written afresh for each case, since a case before it may have removed the file.
    std::ofstream(marker()) << "r/1\n";
    stop();
    EXPECT_EQ(fake.count("POST", finish), 1u) << c.what;
    EXPECT_EQ(fake.requests().size(), 1u) << c.what;
    EXPECT_EQ(std::filesystem::exists(marker()), c.marker_kept) << c.what;
  }
  // No marker, or no session: nothing to send.
  fake.forget_requests();
  std::filesystem::remove(marker());
  stop();
  std::ofstream(marker()) << "r/1";
  ASSERT_TRUE(cloud->forget_session());
  stop();
  EXPECT_TRUE(fake.requests().empty());
}

}  // namespace
}  // namespace quorvel::monitor
