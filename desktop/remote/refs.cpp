/*
 * Lists references by filter and page, and sets or clears the note on one of them. The list puts
 * everything in the query, while the note goes in a body to a path built from the encoded id.
 */
#include "remote/refs.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::refs {

using json = nlohmann::ordered_json;
namespace refs = quorvel::core::refs;

namespace {

// The suffix is joined unencoded, so it must bring its own leading slash, as "/note" does.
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

Task<std::optional<refs::Ref>> set_note(const cloud::Scope& scope, const std::string& id,
                                        const std::optional<std::string>& note) {
  json body = json::object();
  // The key is present either way: no note sends {"note":null}, which is not the same body as {},
  // and an empty text still goes out as "".
  body["note"] = note ? json(*note) : json(nullptr);
  return put<std::optional<refs::Ref>>(scope, ref_path(id, "/note"), body);
}

}  // namespace quorvel::remote::refs
