#include "remote/refs.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::refs {

using json = nlohmann::ordered_json;
namespace refs = quorvel::core::refs;

namespace {

std::string ref_path(const std::string& id, std::string_view suffix = {}) {
  return "/refs/" + encode(id) + std::string(suffix);
}

}  // namespace

Task<refs::RefPage> list(const cloud::Scope& scope, const refs::RefFilter& filter,
                         const std::optional<std::string>& from, std::uint32_t limit) {
  return get<refs::RefPage>(scope, path_with_query("/refs", {{"kind", word_of(filter.kind)},
                                                             {"tag", filter.tag},
                                                             {"urn", filter.urn},
                                                             {"search", filter.search},
                                                             {"from", from},
                                                             {"limit", std::to_string(limit)}}));
}

Task<std::optional<refs::Ref>> one(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<refs::Ref>>(scope, ref_path(id));
}

Task<std::optional<refs::KeptPage>> page(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<refs::KeptPage>>(scope, ref_path(id, "/page"));
}

Task<std::optional<refs::Ref>> tag(const cloud::Scope& scope, const std::string& id,
                                   const std::vector<std::string>& tag_ids) {
  return put<std::optional<refs::Ref>>(scope, ref_path(id, "/tags"), json{{"tagIds", tag_ids}});
}

Task<std::optional<refs::Ref>> set_note(const cloud::Scope& scope, const std::string& id,
                                        const std::optional<std::string>& note) {
  json body = json::object();
  body["note"] = note ? json(*note) : json(nullptr);
  return put<std::optional<refs::Ref>>(scope, ref_path(id, "/note"), body);
}

Task<std::optional<refs::Ref>> update(const cloud::Scope& scope, const std::string& id, const json& change) {
  return put<std::optional<refs::Ref>>(scope, ref_path(id), change);
}

Task<bool> remove(const cloud::Scope& scope, const std::string& id) { return removed(scope, ref_path(id)); }

Task<refs::Ref> save_post(const cloud::Scope& scope, const json& post) { return remote::post<refs::Ref>(scope, "/refs", post); }

Task<refs::Refs> add(const cloud::Scope& scope, const json& body) { return remote::post<refs::Refs>(scope, "/refs/add", body); }

}  // namespace quorvel::remote::refs
