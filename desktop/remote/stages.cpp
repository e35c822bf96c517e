/*
 * Sends the calls on a lead's stage, marks and connection readings. Setting and clearing a mark
 * share one path from mark_path and differ in the method; clearing builds its request from the
 * lower-level helpers so that it can carry a body.
 */
#include "remote/stages.hpp"

#include <string>

#include "core/json/codec.hpp"

namespace quorvel::remote::stages {

namespace json = quorvel::core::json;
namespace records = quorvel::core::stages;

namespace {

// The lead id is encoded, while the mark goes in as its JSON word.
std::string mark_path(const core::ids::LeadId& lead, records::mark::Mark mark) {
  return "/leads/" + encode(lead.str()) + "/marks/" + std::string(json::to_word(mark));
}

}  // namespace

Task<std::optional<records::LeadStage>> lead_stage(const cloud::Scope& scope, const core::ids::LeadId& lead) {
  return get<std::optional<records::LeadStage>>(scope, "/leads/" + encode(lead.str()) + "/stage");
}

Task<void> set_mark(const cloud::Scope& scope, const core::ids::LeadId& lead, records::mark::Mark mark) {
  return put<void>(scope, mark_path(lead, mark), json::Value::object());
}

Task<void> clear_mark(const cloud::Scope& scope, const core::ids::LeadId& lead, records::mark::Mark mark) {
  // The marks route reads a body on DELETE too, which del() does not send.
  const json::Value body = json::Value::object();
  const Options options;
  return detail::perform<void>(scope.cloud,
                               detail::call_at(scope, Method::del, mark_path(lead, mark), &body, options),
                               options.shape_log);
}

Task<records::connection::RecordedReadings> record_connections(
    const cloud::Scope& scope, const std::vector<records::connection::ConnectionReading>& batch) {
  json::Value body = json::Value::object();
  // The batch goes out whole, even when empty: nothing here splits it, so the caller keeps it
  // within the size limit.
  body["readings"] = json::write(batch);
  return post<records::connection::RecordedReadings>(scope, "/leads/connections", body);
}

}  // namespace quorvel::remote::stages
