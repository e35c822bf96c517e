/*
 * Builds the client stack in order: a session file on disk if the test gives one, a log sink, the
 * API client, and the Cloud that owns the session.
 */
#include "support/connection.hpp"

#include <fstream>

#include <nlohmann/json.hpp>

#include "transport/cloud.hpp"
#include "transport/client.hpp"

namespace quorvel::testing {

std::shared_ptr<Cloud> connect(const asio::any_io_executor& ex, const std::string& origin,
                               const std::filesystem::path& folder, const std::optional<std::string>& session_text,
                               CallLog log) {
  // The stream is a temporary, flushed and closed before SessionFile is made. It creates no
  // directories, so folder must already exist.
  if (session_text) std::ofstream(folder / "session.json", std::ios::binary) << *session_text;
  cloud::LogSink sink;  // none: logs::record
  if (log == CallLog::quiet) sink = [](logs::Level, std::string_view, std::string_view, const nlohmann::ordered_json&) {};
  auto client = std::make_shared<cloud::Client>(ex, origin, std::move(sink));
  return Cloud::create(client, std::make_unique<cloud::SessionFile>(folder), "Quorvel on test");
}

}  // namespace quorvel::testing
