#pragma once
// Include this instead of <boost/asio.hpp>: the pieces of Asio the application uses, with short names.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "core/result.hpp"

namespace quorvel {
namespace asio = boost::asio;
using asio::awaitable;
using asio::use_awaitable;
using error_code = boost::system::error_code;
inline constexpr auto use_tuple = asio::as_tuple(asio::use_awaitable);
// A task that answers a value or the sentence of its failure.
template <class T>
using Task = awaitable<core::Result<T>>;
}  // namespace quorvel
