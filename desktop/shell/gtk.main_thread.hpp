#pragma once
// The GTK main loop as the application's main thread: functions posted from tasks run on it.

#include <atomic>
#include <thread>

#include "runtime/main_thread.hpp"

namespace quorvel::shell {

class GtkMainThread final : public runtime::MainThread {
 public:
  // Constructed on the thread that runs the GTK loop.
  GtkMainThread();
  void post(std::function<void()> fn) override;
  bool is_main_thread() const override;
  // After the loop ends, posted functions are dropped unrun.
  void stop();

 private:
  std::thread::id owner_;
  std::shared_ptr<std::atomic<bool>> stopped_;
};

}  // namespace quorvel::shell
