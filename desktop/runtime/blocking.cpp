#include "runtime/blocking.hpp"

namespace quorvel::runtime {

asio::thread_pool& blocking_pool() {
  static asio::thread_pool pool(2);
  return pool;
}

}  // namespace quorvel::runtime
