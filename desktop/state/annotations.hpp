#pragma once
// The annotations service: the annotations of a pull request's lines and the replies in their
// threads. Nothing is kept here: every call asks the server, and each successful write announces
// `annotations`; a removal that found nothing answers false and announces nothing.

#include <cstdint>
#include <optional>
#include <string>

#include "core/annotations.hpp"
#include "runtime/asio.hpp"

namespace quorvel::state {

struct Shared;

class Annotations {
 public:
  using Annotation = core::annotations::Annotation;
  using Reply = core::annotations::Reply;

  explicit Annotations(Shared& shared) : shared_(shared) {}

  // Oldest first; "no such repository" when the server has no such pull request.
  Task<core::annotations::Annotations> annotations(std::string repository_id, std::uint32_t number);
  Task<Annotation> annotate(std::string repository_id, std::uint32_t number, core::annotations::NewAnnotation annotation);
  // A body of none leaves the lines highlighted; "no such annotation" when the server has none.
  Task<Annotation> edit_annotation(std::string id, std::optional<std::string> body);
  Task<Annotation> resolve_annotation(std::string id, bool resolved);
  Task<bool> remove_annotation(std::string id);
  Task<Reply> reply_to_annotation(std::string id, std::string body);
  // "no such reply" when the server has none.
  Task<Reply> edit_annotation_reply(std::string id, std::string body);
  Task<bool> remove_annotation_reply(std::string id);

 private:
  Shared& shared_;
};

}  // namespace quorvel::state
