#pragma once
// The tags service: the organisation's activity tags with their priority ranks, and its lead and
// company tags. The tags live on the server; a write that can change the run order of the leads ends
// with Shared::leads_changed, and each write announces its topics once it is done.

#include <string>
#include <vector>

#include "core/companies.hpp"
#include "core/leads.hpp"
#include "core/tagging.hpp"
#include "core/tags.hpp"
#include "runtime/asio.hpp"
#include "state/through.hpp"
#include "remote/tags.hpp"

namespace quorvel::state {

struct Shared;

class Tags {
 public:
  using Subject = core::tagging::Subject;

  explicit Tags(Shared& shared) : shared_(shared) {}

  // The name and description are checked before any request and sent as given.
  Task<core::tags::Tag> add(std::string name, std::string description);
  Task<core::tags::Tag> update(std::string id, std::string name, std::string description);
  // False when the server had no such tag; either way the run order is read afresh.
  Task<bool> remove(std::string id);
  // Ranks the named tags in the order given, the first the highest, and unranks the others.
  Task<std::vector<core::tags::Tag>> set_priority(std::vector<std::string> ids);

  Task<core::tagging::SubjectTag> add_subject_tag(Subject subject, std::string name, std::string description);
  Task<core::tagging::SubjectTag> update_subject_tag(Subject subject, std::string id, std::string name,
                                                     std::string description);
  // False when the set had no such tag, which announces nothing.
  Task<bool> remove_subject_tag(Subject subject, std::string id);

  // Changes the tags of many leads or companies at once, the change naming tags: the set is read
  // for their ids on every call, then one request carries every id given, unchanged.
  Task<core::tagging::Retagged> retag(Subject subject, std::vector<std::string> ids, core::tagging::TagChange change);
  // Gives one lead exactly these lead tags, by id; the server judges the ids.
  Task<core::leads::Lead> tag_lead(std::string id, std::vector<std::string> tag_ids);
  // Gives one company exactly these company tags, by id: `leads`, then `companies`.
  Task<core::companies::Company> tag_company(std::string id, std::vector<std::string> tag_ids);

 private:
  // After a write on a set: `leads`, then `tags` (and `companies` for the company tags).
  void subject_set_changed(Subject subject);

  Shared& shared_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // In the server's order, the order they were added.
  Through<&remote::tags::list> list{shared_};
  Through<&remote::tagging::list> subject_tags{shared_};
};

}  // namespace quorvel::state
