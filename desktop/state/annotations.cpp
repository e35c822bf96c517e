/*
 * Carries out the changes to annotations and their replies, each as one request to the server
 * within the session's scope. A step that fails ends the use-case with its error, so without a
 * scope nothing is sent. The announcement that annotations changed comes last, and so follows
 * success only.
 */
#include "state/annotations.hpp"

#include "transport/cloud.hpp"
#include "remote/annotations.hpp"
#include "state/found.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::annotations;
using quorvel::core::Topic;

namespace {

namespace sentences {
// What the member reads when the server has no record to change.
constexpr const char* no_such_annotation = "no such annotation";
constexpr const char* no_such_reply = "no such reply";
}  // namespace sentences

}  // namespace

Task<records::Annotation> Annotations::annotate(std::string repository_id, std::uint32_t number,
                                                records::NewAnnotation annotation) {
  QV_CO_TRY(auto scope, shared_.scope());
  // Adding has no record to miss, so the answer is used without found().
  QV_CO_TRY(auto made, co_await remote::annotations::add(scope, repository_id, number, annotation));
  shared_.announce({Topic::annotations});
  co_return made;
}

Task<records::Annotation> Annotations::edit_annotation(std::string id, std::optional<std::string> body) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto edited, co_await remote::annotations::edit(scope, id, body));
  // Must stay ahead of the announcement, or a missing annotation would be announced as changed.
  QV_CO_TRY(auto annotation, found(std::move(edited), sentences::no_such_annotation));
  shared_.announce({Topic::annotations});
  co_return annotation;
}

Task<records::Annotation> Annotations::resolve_annotation(std::string id, bool resolved) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto changed, co_await remote::annotations::resolve(scope, id, resolved));
  QV_CO_TRY(auto annotation, found(std::move(changed), sentences::no_such_annotation));
  shared_.announce({Topic::annotations});
  co_return annotation;
}

Task<records::Reply> Annotations::edit_annotation_reply(std::string id, std::string body) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto edited, co_await remote::annotations::edit_reply(scope, id, body));
  QV_CO_TRY(auto reply, found(std::move(edited), sentences::no_such_reply));
  // Replies share the annotations' topic.
  shared_.announce({Topic::annotations});
  co_return reply;
}

}  // namespace quorvel::state
