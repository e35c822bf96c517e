#pragma once
// Tasks run at once where the first failure ends them all: a task's failure is carried out as an
// exception, so that Asio's awaitable operators and parallel groups abandon the others where they
// stand; the caller catches Stopped and answers its error.

#include <type_traits>
#include <utility>

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::knowledge {

struct Stopped {
  quorvel::core::Error error;
};

template <class T>
awaitable<T> or_stop(Task<T> task) {
  auto result = co_await std::move(task);
  if (!result) throw Stopped{std::move(result).error()};
  if constexpr (!std::is_void_v<T>) co_return std::move(result).value();
}

}  // namespace quorvel::knowledge
