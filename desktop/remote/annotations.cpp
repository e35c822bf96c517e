#include "remote/annotations.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::annotations {

using json = nlohmann::ordered_json;

namespace {

std::string pull_path(const std::string& repository_id, std::uint32_t number) {
  return "/repositories/" + encode(repository_id) + "/pulls/" + std::to_string(number) + "/annotations";
}
std::string annotation_path(const std::string& id) { return "/annotations/" + encode(id); }
std::string reply_path(const std::string& id) { return "/annotation-replies/" + encode(id); }

}  // namespace

Task<std::optional<records::Annotations>> list(const cloud::Scope& scope, const std::string& repository_id,
                                              std::uint32_t number) {
  return get<std::optional<records::Annotations>>(scope, pull_path(repository_id, number));
}

Task<records::Annotation> add(const cloud::Scope& scope, const std::string& repository_id, std::uint32_t number,
                              const records::NewAnnotation& annotation) {
  return post<records::Annotation>(scope, pull_path(repository_id, number), core::json::write(annotation));
}

Task<std::optional<records::Annotation>> edit(const cloud::Scope& scope, const std::string& id,
                                              const std::optional<std::string>& body) {
  return put<std::optional<records::Annotation>>(scope, annotation_path(id),
                                                 json{{"body", body ? json(*body) : json(nullptr)}});
}

Task<std::optional<records::Annotation>> resolve(const cloud::Scope& scope, const std::string& id, bool resolved) {
  return put<std::optional<records::Annotation>>(scope, annotation_path(id) + "/resolved", json{{"resolved", resolved}});
}

Task<bool> remove(const cloud::Scope& scope, const std::string& id) { return removed(scope, annotation_path(id)); }

Task<records::Reply> reply(const cloud::Scope& scope, const std::string& id, const std::string& body) {
  return post<records::Reply>(scope, annotation_path(id) + "/replies", json{{"body", body}});
}

Task<std::optional<records::Reply>> edit_reply(const cloud::Scope& scope, const std::string& id,
                                               const std::string& body) {
  return put<std::optional<records::Reply>>(scope, reply_path(id), json{{"body", body}});
}

Task<bool> remove_reply(const cloud::Scope& scope, const std::string& id) { return removed(scope, reply_path(id)); }

}  // namespace quorvel::remote::annotations
