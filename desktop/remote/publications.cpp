/*
 * Lists publications by an optional filter and reads the insights of a span. The filter's numbers
 * become optional text first, so that a missing one can drop out of the query.
 */
#include "remote/publications.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::publications {

namespace records = quorvel::core::publications;

namespace {

// Unset stays unset, while 0 is a value and becomes "0"; a negative number keeps its sign.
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

Task<core::insights::answer::Insights> insights(const cloud::Scope& scope, const core::insights::answer::Span& span) {
  // Unlike the list's bounds, both ends are plain numbers here and are sent with every request.
  return get<core::insights::answer::Insights>(
      scope, path_with_query("/insights", {{"after", std::to_string(span.after)}, {"before", std::to_string(span.before)}}));
}

}  // namespace quorvel::remote::publications
