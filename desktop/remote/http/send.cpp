#include "remote/http/send.hpp"

namespace quorvel::cloud {

awaitable<quorvel::core::Result<void, ApiError>> send_no_content(Client& client, Call call) {
  Outcome outcome = co_await client.send(std::move(call));
  if (!outcome.ok()) co_return quorvel::core::fail(std::move(outcome).error());
  if (outcome->status >= 200 && outcome->status <= 299) co_return quorvel::core::Result<void, ApiError>();
  // 1xx and 3xx were not error statuses, but carry nothing this call can use.
  co_return quorvel::core::fail(refusal(outcome->status, outcome->text));
}

}  // namespace quorvel::cloud
