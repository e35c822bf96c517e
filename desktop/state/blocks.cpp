/*
 * Reads files in blocks of block_size bytes and keeps up to kept_blocks of them for one token and
 * organisation at a time. entry() finds or makes a slot under lock_, and block() fills it under
 * the slot's own permit, so no request is made while lock_ is held.
 */
#include "state/blocks.hpp"

#include "transport/cloud.hpp"
#include "core/texts.hpp"
#include "remote/assets.hpp"

namespace quorvel::state {

using quorvel::core::fail;

std::optional<std::uint64_t> decimal_position(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so n can't wrap: after 1844674407370955161 a 5 still fits in 64
    // bits, while a 6 gives none.
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;
    n = n * 10 + digit;
  }
  return n;
}


std::shared_ptr<BlockCache::Entry> BlockCache::entry(const cloud::Scope& scope, const std::string& id,
                                                     std::uint64_t b) {
  std::lock_guard guard(lock_);
  auto owner = std::make_pair(scope.token, scope.org);
  // A new token or organisation empties the cache before the lookup, so a block can't be answered
  // to a different owner.
  if (owner_ != owner) {
    entries_.clear();
    order_.clear();
    owner_ = std::move(owner);
  }
  Key key{id, b};
  if (auto found = entries_.find(key); found != entries_.end()) return found->second;
  auto made = std::make_shared<Entry>(executor_);
  entries_.emplace(key, made);
  order_.push_back(std::move(key));
  // The slot made first goes first, however recently it was read. A caller still holding it keeps
  // it alive through its shared pointer.
  while (order_.size() > kept_blocks) {
    entries_.erase(order_.front());
    order_.pop_front();
  }
  return made;
}

Task<std::shared_ptr<const Block>> BlockCache::block(const cloud::Scope& scope, const std::string& id,
                                                     std::uint64_t b) {
  auto held = entry(scope, id, b);
  auto filled = [&held] {
    std::lock_guard guard(held->lock);
    return held->block;
  };
  if (auto block = filled()) co_return block;
  auto permit = co_await held->permit.lock();
  // Another caller may have filled the slot during the wait. If its request failed the slot is
  // still empty, and this one asks again.
  if (auto block = filled()) co_return block;

  const std::uint64_t first = b * block_size;
  std::string range = "bytes=" + std::to_string(first) + "-" + std::to_string(first + block_size - 1);
  QV_CO_TRY(auto answer, co_await remote::assets::file(scope, id, std::move(range)));
  auto block = std::make_shared<Block>();
  if (answer.status == 206) {
    std::optional<std::uint64_t> total;
    if (answer.content_range) {
      std::string_view value = *answer.content_range;
      if (auto slash = value.rfind('/'); slash != std::string_view::npos) total = decimal_position(core::trim(value.substr(slash + 1)));
    }
    if (!total) co_return fail("the API sent a part of the file without its size");
    block->total = *total;
    block->bytes = std::move(answer.bytes);
  } else if (answer.status == 200) {
    // A 200 carries the whole file, so its length is the total and the block is cut out of it; a
    // block past the end stays empty.
    block->total = answer.bytes.size();
    if (first < answer.bytes.size()) block->bytes = answer.bytes.substr(first, block_size);
  } else {
    co_return fail("the API answered " + std::to_string(answer.status) + " for a part of the file");
  }
  block->content_type = std::move(answer.content_type);
  std::shared_ptr<const Block> done = std::move(block);
  {
    std::lock_guard guard(held->lock);
    held->block = done;
  }
  co_return done;
}

void BlockCache::clear() {
  std::lock_guard guard(lock_);
  entries_.clear();
  order_.clear();
  owner_.reset();
}

std::size_t BlockCache::size() {
  std::lock_guard guard(lock_);
  return entries_.size();
}

}  // namespace quorvel::state
