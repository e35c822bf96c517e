#pragma once
// One blocking GET to the update host, run off the runtime.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace quorvel::updates::http {

struct GetOptions {
  std::size_t max_bytes = 1 << 20;  // a longer answer is refused, not cut
  bool allow_plain_http = false;    // development builds only
};

// The body of a 200 answer. The error's text names what failed ("the update host answered 404",
// "could not reach the update host: …").
quorvel::core::Result<std::string> get(std::string_view url, const GetOptions& options);

}  // namespace quorvel::updates::http
