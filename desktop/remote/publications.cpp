#include "remote/publications.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::publications {

namespace records = quorvel::core::publications;

namespace {

std::optional<std::string> number(const std::optional<std::int64_t>& value) {
  return value ? std::optional(std::to_string(*value)) : std::nullopt;
}

std::string path_of(const std::string& id) { return "/publications/" + encode(id); }

const nlohmann::ordered_json& empty_object() {
  static const nlohmann::ordered_json empty = nlohmann::ordered_json::object();
  return empty;
}

}  // namespace

Task<records::PublicationPage> list(const cloud::Scope& scope, const Filter& filter) {
  return get<records::PublicationPage>(scope, path_with_query("/publications", {{"status", word_of(filter.status)},
                                                                                 {"after", number(filter.after)},
                                                                                 {"before", number(filter.before)},
                                                                                 {"from", filter.from}}));
}

Task<std::optional<records::Publication>> publication(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<records::Publication>>(scope, path_of(id));
}

Task<records::Publication> draft(const cloud::Scope& scope, const records::NewPublication& draft) {
  return post<records::Publication>(scope, "/publications", core::json::write(draft));
}

Task<std::optional<records::Publication>> update(const cloud::Scope& scope, const std::string& id,
                                                 const records::PublicationChange& change) {
  return put<std::optional<records::Publication>>(scope, path_of(id), core::json::write(change));
}

Task<bool> remove(const cloud::Scope& scope, const std::string& id) { return removed(scope, path_of(id)); }

Task<records::Publication> add_medium(const cloud::Scope& scope, const std::string& id, const std::string& asset_id) {
  const nlohmann::ordered_json body{{"assetId", asset_id}};
  return post<records::Publication>(scope, path_of(id) + "/media", body);
}

Task<records::Publication> remove_medium(const cloud::Scope& scope, const std::string& id,
                                         const std::string& medium_id) {
  return del<records::Publication>(scope, path_of(id) + "/media/" + encode(medium_id));
}

Task<records::Publication> schedule(const cloud::Scope& scope, const std::string& id, std::int64_t at) {
  const nlohmann::ordered_json body{{"at", at}};
  return post<records::Publication>(scope, path_of(id) + "/schedule", body);
}

Task<records::Publication> unschedule(const cloud::Scope& scope, const std::string& id) {
  return post<records::Publication>(scope, path_of(id) + "/unschedule", empty_object());
}

Task<records::Publication> publish(const cloud::Scope& scope, const std::string& id) {
  return post<records::Publication>(scope, path_of(id) + "/publish", empty_object());
}

Task<core::insights::answer::Insights> insights(const cloud::Scope& scope, const core::insights::answer::Span& span) {
  return get<core::insights::answer::Insights>(
      scope, path_with_query("/insights", {{"after", std::to_string(span.after)}, {"before", std::to_string(span.before)}}));
}

Task<std::optional<core::metrics::PublicationMetrics>> metrics(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<core::metrics::PublicationMetrics>>(scope, "/publications/" + encode(id) + "/metrics");
}

}  // namespace quorvel::remote::publications
