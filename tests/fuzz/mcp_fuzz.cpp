// An MCP session's line handling over a real socket pair: the input is what the client sends, in
// one go, then the client's end of writing. The session must answer and close on its own (no
// input keeps it waiting), and everything it writes is whole JSON-RPC lines.

#include <memory>
#include <string>

#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "mcp/router.hpp"
#include "mcp/session.hpp"
#include "target.hpp"

namespace quorvel::fuzz {
namespace {

// One application state for the whole run, signed in, so that tool calls reach their bodies.
struct Serving {
  asio::io_context io;
  std::shared_ptr<Cloud> cloud = std::make_shared<Cloud>(nullptr, nullptr, "fuzz", std::nullopt);
  std::shared_ptr<AppState> state;
  Serving() {
    AppState::Parts parts;
    parts.app_version = "2.17.0";
    parts.cloud = cloud;
    state = std::make_shared<AppState>(io.get_executor(), std::move(parts));
    cloud->signed_in_flag()->store(true);
  }
};

// Serves one client's bytes and checks what came back.
void serve(std::string input) {
  static Serving serving;
  auto& io = serving.io;
  // The session's end runs on a strand of its own, as the accept loop gives it.
  ipc::Connection session_end(asio::make_strand(io)), client(io);
  asio::local::connect_pair(session_end, client);
  auto ex = session_end.get_executor();
  asio::co_spawn(ex, mcp::serve_connection(mcp::Server::create(serving.state), std::move(session_end), io.get_executor()),
                 asio::detached);
  std::string answers;
  bool closed = false;
  asio::co_spawn(
      io,
      [&]() -> awaitable<void> {
        auto [write_error, written] = co_await asio::async_write(client, asio::buffer(input), use_tuple);
        error_code ignored;
        client.shutdown(asio::socket_base::shutdown_send, ignored);
        auto [read_error, read] = co_await asio::async_read(client, asio::dynamic_buffer(answers), use_tuple);
        closed = read_error == asio::error::eof || read_error == asio::error::connection_reset;
        (void)write_error;
      },
      asio::detached);
  io.restart();
  io.run();
  if (!closed) broken("the session did not close after its client's end");

  std::string_view rest(answers);
  while (!rest.empty()) {
    auto feed = rest.find('\n');
    if (feed == std::string_view::npos) broken("an answer without its line end");
    auto line = nlohmann::ordered_json::parse(rest.substr(0, feed), nullptr, false);
    if (!line.is_object() || line.value("jsonrpc", "") != "2.0" || !line.contains("id") ||
        line.contains("result") == line.contains("error"))
      broken("an answer that is not one JSON-RPC response");
    rest.remove_prefix(feed + 1);
  }
}

}  // namespace
}  // namespace quorvel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quorvel::fuzz::serve(std::string(quorvel::fuzz::text_of(data, size)));
  return 0;
}
