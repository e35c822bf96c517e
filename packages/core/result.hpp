#pragma once
// Errors are values: a Result<T> holds either the value or an error carrying the sentence for the user.
// QV_TRY keeps propagation to one line, in plain functions (QV_TRY) and in coroutines (QV_CO_TRY).

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvel::core {

// The plain error: a sentence meant to be shown unchanged.
struct Error {
  std::string message;
  friend bool operator==(const Error&, const Error&) = default;
};

template <class E>
struct Failure {
  E error;
};

template <class E>
Failure<std::decay_t<E>> fail(E&& e) {
  return {std::forward<E>(e)};
}
inline Failure<Error> fail(std::string message) { return {Error{std::move(message)}}; }
inline Failure<Error> fail(const char* message) { return {Error{message}}; }

template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  template <class U = T>
    requires std::is_constructible_v<T, U&&>
  Result(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}
  template <class F>
    requires std::is_constructible_v<E, F&&>
  Result(Failure<F> f) : v_(std::in_place_index<1>, std::move(f.error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(v_); }
  const T& value() const& { assert(ok()); return std::get<0>(v_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  E& error() & { assert(!ok()); return std::get<1>(v_); }
  const E& error() const& { assert(!ok()); return std::get<1>(v_); }
  E&& error() && { assert(!ok()); return std::get<1>(std::move(v_)); }

  template <class U>
  T value_or(U&& fallback) const& { return ok() ? value() : T(std::forward<U>(fallback)); }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Result() = default;
  template <class F>
    requires std::is_constructible_v<E, F&&>
  Result(Failure<F> f) : error_(std::move(f.error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  void value() const { assert(ok()); }
  E& error() & { assert(failed_); return error_; }
  const E& error() const& { assert(failed_); return error_; }
  E&& error() && { assert(failed_); return std::move(error_); }

 private:
  E error_{};
  bool failed_ = false;
};

}  // namespace quorvel::core

#define QV_CAT_(a, b) a##b
#define QV_CAT(a, b) QV_CAT_(a, b)

// QV_TRY(auto x, expr);  binds the value of a Result, or returns its error from the enclosing function.
#define QV_TRY(decl, expr) QV_TRY_(QV_CAT(qv_try_, __LINE__), decl, expr, return)
#define QV_CO_TRY(decl, expr) QV_TRY_(QV_CAT(qv_try_, __LINE__), decl, expr, co_return)
#define QV_TRY_(tmp, decl, expr, ret)                                \
  auto tmp = (expr);                                                 \
  if (!tmp.ok()) ret ::quorvel::core::fail(std::move(tmp).error()); \
  decl = std::move(tmp).value()

// QV_CHECK(expr);  for a Result<void>: returns its error, or goes on.
#define QV_CHECK(expr) QV_CHECK_(QV_CAT(qv_chk_, __LINE__), expr, return)
#define QV_CO_CHECK(expr) QV_CHECK_(QV_CAT(qv_chk_, __LINE__), expr, co_return)
#define QV_CHECK_(tmp, expr, ret)  \
  auto tmp = (expr);               \
  if (!tmp.ok()) ret ::quorvel::core::fail(std::move(tmp).error())
