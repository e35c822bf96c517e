#include "commands/logs.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

#include <nlohmann/json.hpp>

#include "core/json/codec.hpp"
#include "headless_app.hpp"
#include "support/local_clock.hpp"
#include "support/temp_home.hpp"

namespace quorvel::commands {
namespace {

using namespace std::chrono_literals;

// The answer as the page receives it.
quorvel::core::Result<nlohmann::ordered_json> run_export(HeadlessApp& app) {
  std::promise<quorvel::core::Result<std::optional<logs::Exported>>> done;
  auto future = done.get_future();
  asio::co_spawn(
      app.executor(), [&app, &done]() -> awaitable<void> { done.set_value(co_await export_logs(app)); },
      asio::detached);
  EXPECT_EQ(future.wait_for(20s), std::future_status::ready);
  auto answer = future.get();
  if (!answer) return quorvel::core::fail(std::move(answer).error());
  return quorvel::core::json::write(*answer);
}

// No log is installed in this process: the export writes an empty file.
TEST(ExportLogs, asks_for_a_jsonl_file_and_answers_what_it_wrote) {
  testing::TempHome home;
  HeadlessApp app;
  const auto chosen = home.path() / "exported.jsonl";
  app.answer_next_save(chosen);
  auto answer = run_export(app);
  ASSERT_TRUE(answer.ok()) << answer.error().message;
  EXPECT_EQ(answer->dump(), nlohmann::ordered_json({{"path", chosen.string()}, {"entries", 0}}).dump());
  EXPECT_TRUE(std::filesystem::exists(chosen));
  EXPECT_EQ(std::filesystem::file_size(chosen), 0u);
  EXPECT_EQ(app.opened(), std::vector<std::string>{home.path().string()});  // revealed

  const auto dialogs = app.save_dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Export the log");
  EXPECT_EQ(dialogs[0].suggested_name.substr(0, 13), "Quorvel logs ");
  ASSERT_EQ(dialogs[0].filters.size(), 1u);
  EXPECT_EQ(dialogs[0].filters[0].label, "JSON Lines");
  EXPECT_EQ(dialogs[0].filters[0].patterns, std::vector<std::string>{"*.jsonl"});
}

TEST(ExportLogs, answers_null_when_cancelled_and_writes_nothing) {
  testing::TempHome home;
  HeadlessApp app;
  app.answer_next_save(std::nullopt);
  auto answer = run_export(app);
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(answer->is_null());
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
  EXPECT_TRUE(app.opened().empty());
}

// Half past eleven at night on 14 March 2026 in UTC is already the 15th on Kiritimati (UTC+14).
TEST(ExportLogs, suggests_the_day_of_the_computers_zone) {
  constexpr std::int64_t late_utc = 1'773'531'000'000;
  struct Case {
    const char* zone;
    std::string_view name;
  } cases[] = {
      {"UTC", "Quorvel logs 2026-03-14.jsonl"},
      {"Pacific/Kiritimati", "Quorvel logs 2026-03-15.jsonl"},
  };
  for (auto [zone, name] : cases) {
    testing::TempHome home;
    testing::LocalClockAt clock(zone, late_utc);
    HeadlessApp app;
    app.answer_next_save(std::nullopt);
    ASSERT_TRUE(run_export(app).ok());
    const auto dialogs = app.save_dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].suggested_name, name) << zone;
  }
}

TEST(ExportLogs, reports_a_file_it_cannot_write) {
  testing::TempHome home;
  HeadlessApp app;
  app.answer_next_save(home.path() / "no such folder" / "x.jsonl");
  auto answer = run_export(app);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message, "could not save the log: No such file or directory");
}

}  // namespace
}  // namespace quorvel::commands
