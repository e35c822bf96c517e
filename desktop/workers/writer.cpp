#include "workers/writer.hpp"

#include "runtime/runtime.hpp"

namespace quorvel::writer {

awaitable<void> run(std::shared_ptr<Writer>) { co_return; }

void start(const asio::any_io_executor& ex, std::shared_ptr<Writer> writer) {
  runtime::spawn(ex, [writer]() -> awaitable<void> { co_await run(writer); }, "writer");
}

}  // namespace quorvel::writer
