#pragma once
// A copyable callable, as std::function, for the tables of hundreds of handlers (the page's commands,
// the MCP tools): a functor of two pointers or less that copies as bytes (a lambda holding a function
// or method pointer) is kept inline with one call thunk and nothing else, where std::function adds a
// manager and the functor's type information, whose name alone runs to hundreds of bytes for each
// handler. Any other functor is kept on the heap.

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace quorvel::runtime {

template <class Signature>
class SmallFunction;

template <class R, class... A>
class SmallFunction<R(A...)> {
 public:
  SmallFunction() = default;

  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, SmallFunction> && std::is_invocable_r_v<R, const F&, A...>)
  SmallFunction(F f) {  // NOLINT(google-explicit-constructor): stands in for std::function
    if constexpr (inline_fits<F>) {
      ::new (static_cast<void*>(storage_)) F(f);
      call_ = &call_inline<F>;
    } else {
      ::new (static_cast<void*>(storage_)) F*(new F(std::move(f)));
      call_ = &call_held<F>;
      manage_ = &manage_held<F>;
    }
  }

  SmallFunction(const SmallFunction& other) : call_(other.call_), manage_(other.manage_) {
    if (manage_)
      manage_(Op::copy, other.storage_, storage_);
    else
      std::memcpy(storage_, other.storage_, sizeof storage_);
  }
  SmallFunction(SmallFunction&& other) noexcept : call_(other.call_), manage_(other.manage_) {
    std::memcpy(storage_, other.storage_, sizeof storage_);
    other.call_ = nullptr;
    other.manage_ = nullptr;
  }
  SmallFunction& operator=(SmallFunction other) noexcept {
    swap(other);
    return *this;
  }
  ~SmallFunction() {
    if (manage_) manage_(Op::destroy, storage_, nullptr);
  }

  R operator()(A... args) const { return call_(storage_, std::forward<A>(args)...); }
  explicit operator bool() const { return call_ != nullptr; }

 private:
  enum class Op { copy, destroy };
  static constexpr std::size_t capacity = 2 * sizeof(void*);

  template <class F>
  static constexpr bool inline_fits = sizeof(F) <= capacity && alignof(F) <= alignof(void*) &&
                                      std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>;

  template <class F>
  static R call_inline(const void* storage, A... args) {
    return (*static_cast<const F*>(storage))(std::forward<A>(args)...);
  }
  template <class F>
  static R call_held(const void* storage, A... args) {
    return (**static_cast<F* const*>(storage))(std::forward<A>(args)...);
  }
  template <class F>
  static void manage_held(Op op, const void* from, void* to) {
    F* held = *static_cast<F* const*>(from);
    if (op == Op::copy)
      ::new (to) F*(new F(*held));
    else
      delete held;
  }

  void swap(SmallFunction& other) noexcept {
    unsigned char kept[capacity];
    std::memcpy(kept, storage_, capacity);
    std::memcpy(storage_, other.storage_, capacity);
    std::memcpy(other.storage_, kept, capacity);
    std::swap(call_, other.call_);
    std::swap(manage_, other.manage_);
  }

  alignas(void*) unsigned char storage_[capacity]{};
  R (*call_)(const void*, A...) = nullptr;
  void (*manage_)(Op, const void*, void*) = nullptr;
};

}  // namespace quorvel::runtime
