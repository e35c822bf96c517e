/*
 * Sends the PUT that changes an annotation's body, with the id encoded so that a slash in it
 * cannot split the path.
 */
#include "remote/annotations.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::annotations {

using json = nlohmann::ordered_json;

namespace {

std::string annotation_path(const std::string& id) { return "/annotations/" + encode(id); }

}  // namespace

Task<std::optional<records::Annotation>> edit(const cloud::Scope& scope, const std::string& id,
                                              const std::optional<std::string>& body) {
  // An absent body goes out as an explicit null, so the key is present either way.
  return put<std::optional<records::Annotation>>(scope, annotation_path(id),
                                                 json{{"body", body ? json(*body) : json(nullptr)}});
}

}  // namespace quorvel::remote::annotations
