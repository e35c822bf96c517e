#pragma once
// Files on the disk that their sender is still writing, in order from the start: whoever sends one on
// reads what is there and waits for the rest. Any thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

namespace quorvel::cloud {

class Arriving {
 public:
  virtual ~Arriving() = default;
  // How many bytes from the start are there.
  virtual std::uint64_t there() const = 0;
  virtual bool whole() const = 0;
  // No more will come.
  virtual bool broken() const = 0;
  // Calls `wake` once more than `had` bytes are there or none will come: at once when so already.
  virtual void when_more(std::uint64_t had, std::function<void()> wake) = 0;
};

// The files arriving, by path: a sender enters its file while it lives; a reader finds it by its path.
void enter_arriving(const std::filesystem::path& path, const std::shared_ptr<Arriving>& file);
void leave_arriving(const std::filesystem::path& path);
std::shared_ptr<Arriving> arriving_at(const std::filesystem::path& path);

}  // namespace quorvel::cloud
