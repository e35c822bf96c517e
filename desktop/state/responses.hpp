#pragma once
// The responses service: what others made in answer to the member's comments, as the browser
// extension reads it from LinkedIn (a notification's response, a post's replies whole), and an
// activity's responses. A write that changed activities announces `activities`.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/responses.hpp"
#include "core/review.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/responses.hpp"

namespace quorvel::state {

struct Shared;

class Responses {
 public:
  explicit Responses(Shared& shared) : shared_(shared) {}

  // Checked and tidied before anything is sent: the comment's URN is taken as given, the names and
  // the reply's text trimmed, a blank profile address none. Answers the activities it changed.
  Task<std::vector<core::review::ActivityCard>> record(std::string comment_urn, std::optional<std::string> comment_text,
                                                       core::responses::Content response, core::responses::Person by,
                                                       std::int64_t made_at);
  // Blank replies are left out; none left sends nothing and asks for no session.
  Task<std::vector<core::review::ActivityCard>> complete(std::vector<core::responses::ShownReply> replies);

 private:
  Shared& shared_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  Through<&remote::responses::list> list{shared_};
};

}  // namespace quorvel::state
