/*
 * Sends tag requests for one organisation and hands back the records read from the answers. The
 * first half works on activity tags under one path; the second works on the lead and company tag
 * sets, with the Subject picking the path, and on the tags that leads and companies carry.
 * Functions that reshape an answer are coroutines, while the others build path and body at once
 * and return the request's task directly.
 */
#include "remote/tags.hpp"

#include <utility>
#include <variant>

namespace quorvel::remote {

using json = nlohmann::ordered_json;

namespace {

json named(std::string name, std::string description) {
  // Two pairs that each start with a string become an object here, not an array of arrays.
  return json{{"name", std::move(name)}, {"description", std::move(description)}};
}

}  // namespace

namespace tags {

namespace records = quorvel::core::tags;

// The coroutine keeps only a reference to scope, so the caller's scope must live until the task is
// done.
Task<std::vector<records::Tag>> list(const cloud::Scope& scope) {
  QV_CO_TRY(auto listed, co_await get<records::Tags>(scope, "/tags"));
  // A member of a local is not moved implicitly, so without std::move the list would be copied.
  co_return std::move(listed.tags);
}

Task<std::vector<std::string>> ranked(const cloud::Scope& scope) {
  QV_CO_TRY(auto listed, co_await list(scope));
  co_return records::ranked_ids(listed);
}

Task<records::Tag> add(const cloud::Scope& scope, std::string name, std::string description) {
  return post<records::Tag>(scope, "/tags", named(std::move(name), std::move(description)));
}

Task<records::Tag> update(const cloud::Scope& scope, const std::string& id, std::string name,
                          std::string description) {
  // This is not a coroutine: id is read while the path is built, before the task is returned.
  return put<records::Tag>(scope, "/tags/" + encode(id), named(std::move(name), std::move(description)));
}

Task<bool> remove(const cloud::Scope& scope, const std::string& id) { return removed(scope, "/tags/" + encode(id)); }

Task<std::vector<records::Tag>> set_priority(const cloud::Scope& scope, std::vector<std::string> ids) {
  // Built before the await: GCC 12 miscompiles a braced list inside a coroutine's await expression.
  json body = json::object();
  // An empty list still goes out as "ids": [], which leaves no tag ranked.
  body["ids"] = std::move(ids);
  QV_CO_TRY(auto listed, co_await put<records::Tags>(scope, "/tags/priority", body));
  co_return std::move(listed.tags);
}

}  // namespace tags

namespace tagging {

namespace records = quorvel::core::tagging;

namespace {

std::string set_path(Subject subject) { return "/" + std::string(records::word_of(subject)) + "-tags"; }

// The whole list of one item's tags, as its single write sends it.
json tag_ids_body(std::vector<std::string> tag_ids) {
  json body = json::object();
  body["tagIds"] = std::move(tag_ids);
  return body;
}

}  // namespace

Task<std::vector<records::SubjectTag>> list(const cloud::Scope& scope, Subject subject) {
  QV_CO_TRY(auto listed, co_await get<records::SubjectTags>(scope, set_path(subject)));
  co_return std::move(listed.tags);
}

Task<records::SubjectTag> add(const cloud::Scope& scope, Subject subject, std::string name, std::string description) {
  return post<records::SubjectTag>(scope, set_path(subject), named(std::move(name), std::move(description)));
}

Task<std::optional<records::SubjectTag>> update(const cloud::Scope& scope, Subject subject, const std::string& id,
                                                std::string name, std::string description) {
  return put<std::optional<records::SubjectTag>>(scope, set_path(subject) + "/" + encode(id),
                                                 named(std::move(name), std::move(description)));
}

Task<bool> remove(const cloud::Scope& scope, Subject subject, const std::string& id) {
  return removed(scope, set_path(subject) + "/" + encode(id));
}

Task<records::Retagged> retag(const cloud::Scope& scope, Subject subject, const std::vector<std::string>& ids,
                              const records::TagChange& change) {
  json body = json::object();
  body["ids"] = ids;
  // Set sends one list under "set"; Edit sends both "add" and "remove", even when one is empty. A
  // third alternative in form would make std::get throw.
  if (const auto* set = std::get_if<records::TagChange::Set>(&change.form)) {
    body["set"] = set->set;
  } else {
    const auto& edit = std::get<records::TagChange::Edit>(change.form);
    body["add"] = edit.add;
    body["remove"] = edit.remove;
  }
  // The path names the items being retagged, not their tag set, so set_path does not fit. Any
  // subject but lead goes to companies.
  return post<records::Retagged>(scope, subject == Subject::lead ? "/leads/tags" : "/companies/tags", body);
}

Task<std::optional<core::leads::Lead>> tag_lead(const cloud::Scope& scope, const std::string& id,
                                                std::vector<std::string> tag_ids) {
  // The list replaces what the lead had: with t1 and t2 on it, sending ["t2"] leaves t2 alone.
  return put<std::optional<core::leads::Lead>>(scope, "/leads/" + encode(id) + "/tags",
                                               tag_ids_body(std::move(tag_ids)));
}

Task<std::optional<core::companies::Company>> tag_company(const cloud::Scope& scope, const std::string& id,
                                                          std::vector<std::string> tag_ids) {
  return put<std::optional<core::companies::Company>>(scope, "/companies/" + encode(id) + "/tags",
                                                      tag_ids_body(std::move(tag_ids)));
}

}  // namespace tagging

}  // namespace quorvel::remote
