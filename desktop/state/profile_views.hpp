#pragma once
// The views of the member's own LinkedIn profile, kept on the server only: what the viewers' page
// shows recorded, the leads among some profiles, and those who viewed it since a time. Nothing is
// announced: no window list shows them.

#include <cstdint>
#include <string>
#include <vector>

#include "core/profile_views.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/views.hpp"

namespace quorvel::state {

struct Shared;

class ProfileViews {
 public:
  explicit ProfileViews(Shared& shared) : shared_(shared) {}

  // A viewer without a precision ends the call before anything is sent.
  Task<std::vector<core::profile_views::LeadViews>> record(std::vector<core::profile_views::Viewer> viewers);

 private:
  Shared& shared_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  Through<&remote::views::viewers> viewers{shared_};
  // Since, in milliseconds since 1970.
  Through<&remote::views::list> list{shared_};
};

}  // namespace quorvel::state
