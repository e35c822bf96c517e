/*
 * Posts one research record as JSON under the organisation, expecting no value in return.
 */
#include "remote/research.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::research {

Task<void> record(const cloud::Scope& scope, const core::research::NewResearch& research) {
  return post<void>(scope, "/researches", core::json::write(research));
}

}  // namespace quorvel::remote::research
