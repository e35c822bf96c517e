/*
 * Builds the Ideas requests that need an optional query or a nullable body key. Ids are encoded
 * into the path first and query values by path_with_query, then the shared get and post calls send
 * the request and read the answer into the record type.
 */
#include "remote/ideas.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::ideas {

namespace {

using json = nlohmann::ordered_json;

// Encoding keeps an id containing "/" within one segment: "a/b" gives "/ideas/a%2Fb".
std::string idea_path(const std::string& id) { return "/ideas/" + encode(id); }

}  // namespace

Task<records::IdeaPage> list(const cloud::Scope& scope, const Filter& filter) {
  // Query pairs hold optional text, so the number is converted here and an unset limit stays
  // unset. A filter with only tag "x y" and limit 20 asks for "/ideas?tag=x%20y&limit=20".
  auto limit = filter.limit ? std::optional(std::to_string(*filter.limit)) : std::nullopt;
  return get<records::IdeaPage>(scope, path_with_query("/ideas", {{"group", filter.group},
                                                                   {"tag", filter.tag},
                                                                   {"search", filter.search},
                                                                   {"from", filter.from},
                                                                   {"limit", limit}}));
}

Task<std::optional<records::IdeaCommentPage>> comments(const cloud::Scope& scope, const std::string& idea_id,
                                                       const std::optional<std::string>& from, std::uint32_t limit) {
  return get<std::optional<records::IdeaCommentPage>>(
      scope, path_with_query(idea_path(idea_id) + "/comments", {{"from", from}, {"limit", std::to_string(limit)}}));
}

Task<records::IdeaComment> comment(const cloud::Scope& scope, const std::string& idea_id, const std::string& body,
                                   const std::optional<std::string>& reply_to) {
  // replyTo starts as null so that the key is in the body even for a comment that answers no
  // other.
  json request{{"body", body}, {"replyTo", nullptr}};
  if (reply_to) request["replyTo"] = *reply_to;
  return post<records::IdeaComment>(scope, idea_path(idea_id) + "/comments", request);
}

}  // namespace quorvel::remote::ideas
