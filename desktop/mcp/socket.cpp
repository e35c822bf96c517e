#include "mcp/socket.hpp"

#include <sys/un.h>

#include "paths.hpp"

namespace quorvel::ipc {

namespace local = asio::local;

quorvel::core::Result<std::filesystem::path> socket_path() {
  QV_TRY(auto folder, paths::data_folder());
  return folder / "mcp.sock";
}

Task<Connection> connect() {
  QV_CO_TRY(auto path, socket_path());
  auto ex = co_await asio::this_coro::executor;
  Connection socket(ex);
  // The endpoint's constructor throws for a path that does not fit sun_path; report it as the
  // connect would.
  if (path.native().size() >= sizeof(sockaddr_un::sun_path))
    co_return quorvel::core::fail(std::make_error_code(std::errc::filename_too_long).message());
  auto [ec] = co_await socket.async_connect(local::stream_protocol::endpoint(path.native()), use_tuple);
  if (ec) co_return quorvel::core::fail(ec.message());
  co_return std::move(socket);
}

}  // namespace quorvel::ipc
