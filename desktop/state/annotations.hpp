#pragma once
// The annotations service: the annotations of a pull request's lines and the replies in their
// threads. Nothing is kept here: every call asks the server, and each successful write announces
// `annotations`; a removal that found nothing answers false and announces nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "core/annotations.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/annotations.hpp"
#include "core/topics.hpp"

namespace quorvel::state {

struct Shared;

class Annotations {
 public:
  static constexpr char no_such_repository[] = "no such repository";
  using Annotation = core::annotations::Annotation;
  using Reply = core::annotations::Reply;

  explicit Annotations(Shared& shared) : shared_(shared) {}

  Task<Annotation> annotate(std::string repository_id, std::uint32_t number, core::annotations::NewAnnotation annotation);
  // A body of none leaves the lines highlighted; "no such annotation" when the server has none.
  Task<Annotation> edit_annotation(std::string id, std::optional<std::string> body);
  Task<Annotation> resolve_annotation(std::string id, bool resolved);
  // "no such reply" when the server has none.
  Task<Reply> edit_annotation_reply(std::string id, std::string body);

 private:
  Shared& shared_;

  using Topic = core::Topic;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // Oldest first; "no such repository" when the server has no such pull request.
  Through<remote::annotations::list, Found<no_such_repository>> annotations{shared_};
  Through<remote::annotations::remove, Announce<Topic::annotations>> remove_annotation{shared_};
  Through<remote::annotations::reply, Announce<Topic::annotations>> reply_to_annotation{shared_};
  Through<remote::annotations::remove_reply, Announce<Topic::annotations>> remove_annotation_reply{shared_};
};

}  // namespace quorvel::state
