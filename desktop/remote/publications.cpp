#include "remote/publications.hpp"

namespace quorvel::remote::publications {

namespace records = quorvel::core::publications;

namespace {

std::optional<std::string> number(const std::optional<std::int64_t>& value) {
  return value ? std::optional(std::to_string(*value)) : std::nullopt;
}

}  // namespace

Task<records::PublicationPage> list(const cloud::Scope& scope, const Filter& filter) {
  return get<records::PublicationPage>(scope, path_with_query("/publications", {{"status", word_of(filter.status)},
                                                                                 {"after", number(filter.after)},
                                                                                 {"before", number(filter.before)},
                                                                                 {"from", filter.from}}));
}

Task<std::optional<records::Publication>> publication(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<records::Publication>>(scope, "/publications/" + encode(id));
}

Task<core::insights::answer::Insights> insights(const cloud::Scope& scope, const core::insights::answer::Span& span) {
  return get<core::insights::answer::Insights>(
      scope, path_with_query("/insights", {{"after", std::to_string(span.after)}, {"before", std::to_string(span.before)}}));
}

Task<std::optional<core::metrics::PublicationMetrics>> metrics(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<core::metrics::PublicationMetrics>>(scope, "/publications/" + encode(id) + "/metrics");
}

}  // namespace quorvel::remote::publications
