/*
 * Carries out the tag writes that need more than one plain server call: a check first, a missing
 * answer turned into a failure, or several topics told. The methods share one path: check what can
 * be checked locally, get the organisation's scope, await the remote call, then tell the rest of
 * the app. A step that fails ends the method there with its failure, so listeners hear only of
 * writes the server took.
 */
#include "state/tags.hpp"

#include <string>

#include "transport/cloud.hpp"
#include "remote/tags.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::tags;
namespace tagging = quorvel::core::tagging;
using quorvel::core::fail;
using quorvel::core::Topic;

Task<records::Tag> Tags::add(std::string name, std::string description) {
  // Checked ahead of the scope, so a bad name or description is reported even when no scope can be
  // had.
  QV_CO_CHECK(records::check_new(name, description));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto added, co_await remote::tags::add(scope, std::move(name), std::move(description)));
  shared_.announce({Topic::tags});
  co_return added;
}

Task<records::Tag> Tags::update(std::string id, std::string name, std::string description) {
  QV_CO_CHECK(records::check_new(name, description));
  QV_CO_TRY(auto scope, shared_.scope());
  // `id` is passed without a move; it lives in this coroutine's frame, so it outlasts the wait
  // even if the call holds it by reference.
  QV_CO_TRY(auto changed, co_await remote::tags::update(scope, id, std::move(name), std::move(description)));
  shared_.announce({Topic::tags});
  co_return changed;
}

Task<bool> Tags::remove(std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(bool removed, co_await remote::tags::remove(scope, id));
  // The server took the tag off every post, so the run order changes even when it was gone already.
  shared_.leads_changed();
  co_return removed;
}

Task<std::vector<records::Tag>> Tags::set_priority(std::vector<std::string> ids) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto tags, co_await remote::tags::set_priority(scope, std::move(ids)));
  shared_.leads_changed();
  co_return tags;
}

Task<tagging::SubjectTag> Tags::add_subject_tag(Subject subject, std::string name, std::string description) {
  QV_CO_CHECK(tagging::check_tag(subject, name, description));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto added, co_await remote::tagging::add(scope, subject, std::move(name), std::move(description)));
  subject_set_changed(subject);
  co_return added;
}

Task<tagging::SubjectTag> Tags::update_subject_tag(Subject subject, std::string id, std::string name,
                                                   std::string description) {
  QV_CO_CHECK(tagging::check_tag(subject, name, description));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto changed,
            co_await remote::tagging::update(scope, subject, id, std::move(name), std::move(description)));
  // An empty answer means the set has no tag with this id. It becomes a failure before the
  // announcement, so nobody reloads for a change that did not happen.
  if (!changed) co_return fail("no such " + std::string(tagging::word_of(subject)) + " tag");
  subject_set_changed(subject);
  co_return std::move(*changed);
}

Task<bool> Tags::remove_subject_tag(Subject subject, std::string id) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(bool removed, co_await remote::tagging::remove(scope, subject, id));
  // Unlike `remove`, a false answer here leaves the leads alone too.
  if (removed) subject_set_changed(subject);
  co_return removed;
}

Task<tagging::Retagged> Tags::retag(Subject subject, std::vector<std::string> ids, tagging::TagChange change) {
  QV_CO_TRY(auto tags, co_await subject_tags(subject));
  // The change names tags while the request needs ids. A failure here ends the call before
  // anything is written.
  QV_CO_TRY(auto by_id, tagging::tag_ids_of(subject, tags, change));
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto retagged, co_await remote::tagging::retag(scope, subject, ids, by_id));
  // Told for either subject, since a lead also carries its company's tag ids.
  shared_.leads_changed();
  if (subject == Subject::company) shared_.announce({Topic::companies});
  co_return retagged;
}

Task<core::leads::Lead> Tags::tag_lead(std::string id, std::vector<std::string> tag_ids) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto lead, co_await remote::tagging::tag_lead(scope, id, std::move(tag_ids)));
  if (!lead) co_return fail(std::string(core::leads::no_such_lead));
  shared_.leads_changed();
  co_return std::move(*lead);
}

Task<core::companies::Company> Tags::tag_company(std::string id, std::vector<std::string> tag_ids) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto company, co_await remote::tagging::tag_company(scope, id, std::move(tag_ids)));
  if (!company) co_return fail(std::string(core::companies::no_such_company));
  shared_.leads_changed();
  shared_.announce({Topic::companies});
  co_return std::move(*company);
}

void Tags::subject_set_changed(Subject subject) {
  shared_.leads_changed();
  // For a company tag, listeners get two announcements: `leads`, then one holding both `tags` and
  // `companies`.
  if (subject == Subject::company)
    shared_.announce({Topic::tags, Topic::companies});
  else
    shared_.announce({Topic::tags});
}

}  // namespace quorvel::state
