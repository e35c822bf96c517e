#pragma once
// The profiles service: a lead's activities a page at a time, each as the review shows it, and the
// lead's whole profile gathered from four reads at once and computed here. Both only read: nothing
// is announced.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/profile.hpp"
#include "core/review.hpp"
#include "runtime/asio.hpp"

namespace date {
class time_zone;
}

namespace quorvel::state {

struct Shared;

// Where the profile's "today" comes from: one place that tests set in-process. Without a zone,
// the computer's.
struct ProfileClock {
  std::function<std::chrono::system_clock::time_point()> now = [] { return std::chrono::system_clock::now(); };
  const date::time_zone* zone = nullptr;
};
ProfileClock& profile_clock();

class Profiles {
 public:
  explicit Profiles(Shared& shared) : shared_(shared) {}

  // The page's list: 20 activities a page.
  Task<core::review::CardPage> activities(std::string lead_id, std::optional<std::string> from);
  // One page of the lead's activities with their cards; the limit is kept within 1 to 100.
  Task<core::review::CardPage> lead_activities(std::string lead_id, std::optional<std::string> from,
                                               std::uint32_t limit);
  // "no such lead" when the server does not know it, said once the other reads succeeded.
  Task<core::profile::Profile> lead_profile(std::string lead_id);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
