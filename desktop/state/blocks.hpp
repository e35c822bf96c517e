#pragma once
// The blocks of asset files that ranged reads share: each file is cut into blocks of 1 MiB, fetched
// once with a ranged request and kept in memory, at most 96 of them, the first kept the first to go.
// Blocks belong to the organisation and sign-in that fetched them: signing out or entering another
// organisation empties the cache, and so does a call under another first.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "runtime/asio.hpp"
#include "runtime/sync.hpp"

namespace quorvel::cloud {
struct Scope;
}

namespace quorvel::state {

inline constexpr std::uint64_t block_size = 1024 * 1024;
inline constexpr std::size_t kept_blocks = 96;

// A byte position or count as ranges write it: digits only, at most one leading "+", within 64 bits.
std::optional<std::uint64_t> decimal_position(std::string_view text);

struct Block {
  std::string bytes;  // at most one block; empty past the file's end
  std::optional<std::string> content_type;
  std::uint64_t total = 0;  // the whole file's size
};

class BlockCache {
 public:
  explicit BlockCache(asio::any_io_executor ex) : executor_(std::move(ex)) {}

  // Block b of the asset's file, fetched once however many ask for it at once; a failed fetch
  // keeps nothing and the next request fetches again.
  Task<std::shared_ptr<const Block>> block(const cloud::Scope& scope, const std::string& id, std::uint64_t b);
  void clear();
  std::size_t size();

 private:
  struct Entry {
    explicit Entry(const asio::any_io_executor& ex) : permit(ex) {}
    runtime::AsyncMutex permit;
    std::mutex lock;
    std::shared_ptr<const Block> block;
  };
  using Key = std::tuple<std::string, std::uint64_t>;
  std::shared_ptr<Entry> entry(const cloud::Scope& scope, const std::string& id, std::uint64_t b);

  asio::any_io_executor executor_;
  std::mutex lock_;
  std::optional<std::pair<std::string, std::string>> owner_;  // the sign-in and organisation served
  std::map<Key, std::shared_ptr<Entry>> entries_;
  std::deque<Key> order_;
};

}  // namespace quorvel::state
