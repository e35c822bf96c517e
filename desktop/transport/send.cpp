#include "transport/send.hpp"

namespace quorvel::cloud {

awaitable<quorvel::core::Result<Sent, ApiError>> send_for_reading(Client& client, Call call) {
  auto start = Clock::now();
  Method method = call.method;
  std::string path = call.path;
  QV_CO_TRY(Answer answer, co_await client.send(std::move(call)));
  co_return Sent{std::move(answer), method, std::move(path), start};
}

awaitable<quorvel::core::Result<void, ApiError>> send_no_content(Client& client, Call call) {
  QV_CO_TRY(Answer answer, co_await client.send(std::move(call)));
  if (answer.status >= 200 && answer.status <= 299) co_return quorvel::core::Result<void, ApiError>();
  // 1xx and 3xx were not error statuses, but carry nothing this call can use.
  co_return quorvel::core::fail(refusal(answer.status, answer.text));
}

}  // namespace quorvel::cloud
