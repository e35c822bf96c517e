#include "shell/gtk.main_thread.hpp"

#include "shell/gtk.hpp"

namespace quorvel::shell {

namespace {

struct Posted {
  std::function<void()> fn;
  std::shared_ptr<std::atomic<bool>> stopped;
};

}  // namespace

GtkMainThread::GtkMainThread() : owner_(std::this_thread::get_id()), stopped_(std::make_shared<std::atomic<bool>>(false)) {}

void GtkMainThread::post(std::function<void()> fn) {
  if (stopped_->load()) return;
  // An idle source is always queued, never run in place, even when posted from the main thread.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Posted*>(data);
        if (!p->stopped->load()) p->fn();
        return G_SOURCE_REMOVE;
      },
      new Posted{std::move(fn), stopped_}, [](gpointer data) { delete static_cast<Posted*>(data); });
}

bool GtkMainThread::is_main_thread() const { return std::this_thread::get_id() == owner_; }

void GtkMainThread::stop() { stopped_->store(true); }

}  // namespace quorvel::shell
