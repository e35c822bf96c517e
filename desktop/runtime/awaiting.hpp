#pragma once
// Waits that compile to one frame wherever they are compiled. GCC keeps a co_await's temporaries in
// the coroutine's frame under names numbered per translation unit, so a coroutine defined in a header
// (a template, an inline function) has frames that differ from unit to unit in those names alone, and
// the link-time optimiser takes them for two definitions of one type (-Wodr). Two ways out:
// - AnyTask and run_into: an awaitable of any value type awaited by one body for every type, for a
//   wait whose own answer does not depend on the type (a command's answer, a tool's result);
// - Awaiting: what a template coroutine awaits in place of the awaitable, a named object, so that it
//   leaves no unnamed temporary in the frame (`Awaiting<U, X> wait(f()); co_await wait.start();`).
// Both put the awaitable's frame on top of the waiting one as co_await of the awaitable does, through
// Asio's form of an awaited function (Asio's own way of starting an operation once suspended).

#include <coroutine>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include <boost/version.hpp>

#include "runtime/asio.hpp"

static_assert(BOOST_VERSION / 100 == 1081, "runtime/awaiting.hpp follows Asio 1.81's awaitable frames: check it");

namespace quorvel::runtime {

namespace detail {
using FrameBase = asio::detail::awaitable_frame_base<asio::any_io_executor>;
using Thread = asio::detail::awaitable_thread<asio::any_io_executor>;

// The wait an Awaiting's start() left for the co_await that follows it: the Awaiting, and what starts
// it (or marks it cancelled) once the waiting frame is suspended.
struct Started {
  void* wait = nullptr;
  void (*start)(void* wait, FrameBase* waiting, bool cancelled) = nullptr;
};
inline thread_local Started started;

// What a template coroutine awaits: Asio's form of an awaited function, called once the waiting frame
// is suspended; it starts the wait that start() left. One type, empty, for every wait: a co_await's
// operand with a value would become an unnamed temporary of the frame.
struct Start {
  Thread* operator()(FrameBase* waiting) const;
};

// The thread of Asio's that runs a frame: a member Asio keeps to its frames, read through one of them.
struct ThreadOf : FrameBase {
  static Thread* of(FrameBase* frame) { return frame->*(&ThreadOf::attached_thread_); }
};

// Puts the frame of `running` on top of `waiting`, a frame of a coroutine answering awaitable<U>, as
// co_await of it does; Asio resumes it next.
template <class U, class X>
void put_on_top(awaitable<X>& running, FrameBase* waiting) {
  using Frame = asio::detail::awaitable_frame<U, asio::any_io_executor>;
  running.await_suspend(std::coroutine_handle<Frame>::from_promise(static_cast<Frame&>(*waiting)));
}
}  // namespace detail

// Awaits `running` from a coroutine answering awaitable<U>: `co_await wait.start();`, then value() takes
// what it answered, or throws what it threw. As co_await of an awaitable, a task cancelled where
// cancellation throws does not start it, and value() throws Asio's operation_aborted.
template <class U, class X>
class Awaiting {
 public:
  explicit Awaiting(awaitable<X> running) : running_(std::move(running)) {}
  Awaiting(const Awaiting&) = delete;
  Awaiting& operator=(const Awaiting&) = delete;

  detail::Start start() {
    detail::started = {this, &start_on};
    return {};
  }

  X value() {
    if (aborted_) asio::detail::throw_error(asio::error::operation_aborted, "co_await");
    return running_.await_resume();
  }

 private:
  static void start_on(void* wait, detail::FrameBase* waiting, bool cancelled) {
    auto* self = static_cast<Awaiting*>(wait);
    if (cancelled)
      self->aborted_ = true;  // the waiting frame is resumed at once
    else
      detail::put_on_top<U>(self->running_, waiting);
  }

  awaitable<X> running_;
  bool aborted_ = false;
};

// A started awaitable whose value type only the function it was made with knows: run_into awaits it
// and hands its value to that function, one body for every type.
class AnyTask {
 public:
  // take(value, out), or take(out) for awaitable<void>: a lambda without captures.
  template <class X, class Take>
  AnyTask(awaitable<X> running, Take) : ops_(&ops_of<X, Take>) {
    static_assert(std::is_empty_v<Take> && std::is_default_constructible_v<Take>, "take captures nothing");
    static_assert(sizeof(awaitable<X>) == sizeof(bytes_) && alignof(awaitable<X>) <= alignof(awaitable<void>));
    new (bytes_) awaitable<X>(std::move(running));
  }
  AnyTask(AnyTask&& other) noexcept : ops_(other.ops_) { ops_->move(bytes_, other.bytes_); }
  AnyTask& operator=(AnyTask&&) = delete;
  ~AnyTask() { ops_->drop(bytes_); }

  // Awaited where it lies, by a coroutine that is not a template, without the frame run_into adds:
  // `co_await task.start(); task.take(out);`. As run_into, a task cancelled where cancellation throws
  // does not start, and take() then throws Asio's operation_aborted.
  detail::Start start() {
    detail::started = {this, &start_on};
    return {};
  }
  void take(void* out) {
    if (aborted_) asio::detail::throw_error(asio::error::operation_aborted, "co_await");
    ops_->take(bytes_, out);
  }

 private:
  friend awaitable<void> run_into(AnyTask task, void* out);

  static void start_on(void* wait, detail::FrameBase* waiting, bool cancelled) {
    auto* self = static_cast<AnyTask*>(wait);
    if (cancelled)
      self->aborted_ = true;  // the waiting frame is resumed at once
    else
      self->ops_->push(self->bytes_, waiting);
  }

  struct Ops {
    void (*push)(void* running, detail::FrameBase* waiting);
    void (*take)(void* running, void* out);
    void (*move)(void* to, void* from);
    void (*drop)(void* running);
  };

  template <class X, class Take>
  static constexpr Ops ops_of{
      [](void* running, detail::FrameBase* waiting) {
        detail::put_on_top<void>(*static_cast<awaitable<X>*>(running), waiting);
      },
      [](void* running, void* out) {
        auto& r = *static_cast<awaitable<X>*>(running);
        if constexpr (std::is_void_v<X>) {
          r.await_resume();
          Take{}(out);
        } else {
          Take{}(r.await_resume(), out);
        }
      },
      [](void* to, void* from) { new (to) awaitable<X>(std::move(*static_cast<awaitable<X>*>(from))); },
      [](void* running) { static_cast<awaitable<X>*>(running)->~awaitable<X>(); }};

  const Ops* ops_;
  alignas(awaitable<void>) std::byte bytes_[sizeof(awaitable<void>)];
  bool aborted_ = false;
};

// Awaits the task and hands its value and `out` to its take; what the task or take throws comes out
// here. Awaited as an awaitable is, so that a cancelled task throws before it starts.
awaitable<void> run_into(AnyTask task, void* out);

}  // namespace quorvel::runtime
