#pragma once
// The views of the member's own LinkedIn profile, kept on the server only: what the viewers' page
// shows recorded, the leads among some profiles, and those who viewed it since a time. Nothing is
// announced: no window list shows them.

#include <cstdint>
#include <string>
#include <vector>

#include "core/profile_views.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

class ProfileViews {
 public:
  explicit ProfileViews(Shared& shared) : shared_(shared) {}

  // A viewer without a precision ends the call before anything is sent.
  Task<std::vector<core::profile_views::LeadViews>> record(std::vector<core::profile_views::Viewer> viewers);
  Task<std::vector<core::profile_views::LeadViews>> viewers(std::vector<std::string> profiles);
  // Since, in milliseconds since 1970.
  Task<std::vector<core::profile_views::LeadViews>> list(std::int64_t since);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
