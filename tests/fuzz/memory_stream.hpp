#pragma once
// A stream in memory for the code that is written over any asynchronous stream: reads hand out the
// given bytes in pieces of at most `piece` bytes and then the end; writes append to `written`.
// Each completion is posted, as a socket's would be.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include <boost/asio/post.hpp>

#include "runtime/asio.hpp"

namespace quorvel::fuzz {

class MemoryStream {
 public:
  using executor_type = asio::any_io_executor;

  MemoryStream(executor_type ex, std::string_view input, std::size_t piece = 4096)
      : ex_(std::move(ex)), input_(input), piece_(std::max<std::size_t>(piece, 1)) {}

  executor_type get_executor() const { return ex_; }
  const std::string& written() const { return written_; }

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    return asio::async_initiate<Token, void(error_code, std::size_t)>(
        [this](auto handler, const Buffers& into) {
          std::size_t n = asio::buffer_copy(into, asio::buffer(input_.substr(0, piece_)));
          input_.remove_prefix(n);
          error_code ec = (n == 0 && asio::buffer_size(into) > 0) ? error_code(asio::error::eof) : error_code();
          asio::post(ex_, [handler = std::move(handler), ec, n]() mutable { std::move(handler)(ec, n); });
        },
        token, buffers);
  }

  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    return asio::async_initiate<Token, void(error_code, std::size_t)>(
        [this](auto handler, const Buffers& from) {
          std::size_t n = 0;
          for (auto b = asio::buffer_sequence_begin(from); b != asio::buffer_sequence_end(from); ++b) {
            written_.append(static_cast<const char*>((*b).data()), (*b).size());
            n += (*b).size();
          }
          asio::post(ex_, [handler = std::move(handler), n]() mutable { std::move(handler)(error_code(), n); });
        },
        token, buffers);
  }

 private:
  executor_type ex_;
  std::string_view input_;
  std::size_t piece_;
  std::string written_;
};

}  // namespace quorvel::fuzz
