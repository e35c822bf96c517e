#pragma once
// The change announcer: the application handle as a shared callback. Given change topics it emits
// `monitor-changed` to the page with their names, and the page fetches again what depends on them.
// Copies are cheap; any thread may call it.

#include <initializer_list>
#include <span>

#include "core/topics.hpp"

namespace quorvel {

class AppHandle;

class Announcer {
 public:
  Announcer() = default;  // announces nothing: for parts built without a page
  explicit Announcer(AppHandle& app) : app_(&app) {}

  void operator()(std::span<const quorvel::core::Topic> topics) const;
  void operator()(std::initializer_list<quorvel::core::Topic> topics) const {
    (*this)(std::span<const quorvel::core::Topic>(topics.begin(), topics.size()));
  }

 private:
  AppHandle* app_ = nullptr;
};

}  // namespace quorvel
