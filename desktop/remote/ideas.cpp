#include "remote/ideas.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::ideas {

namespace {

using json = nlohmann::ordered_json;

std::string idea_path(const std::string& id) { return "/ideas/" + encode(id); }
std::string group_path(const std::string& id) { return "/idea-groups/" + encode(id); }
std::string tag_path(const std::string& id) { return "/content-tags/" + encode(id); }
std::string comment_path(const std::string& id) { return "/idea-comments/" + encode(id); }

json named(const std::string& name) { return json{{"name", name}}; }

}  // namespace

Task<records::IdeaPage> list(const cloud::Scope& scope, const Filter& filter) {
  auto limit = filter.limit ? std::optional(std::to_string(*filter.limit)) : std::nullopt;
  return get<records::IdeaPage>(scope, path_with_query("/ideas", {{"group", filter.group},
                                                                   {"tag", filter.tag},
                                                                   {"search", filter.search},
                                                                   {"from", filter.from},
                                                                   {"limit", limit}}));
}

Task<std::optional<records::Idea>> idea(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<records::Idea>>(scope, idea_path(id));
}

Task<records::Idea> add(const cloud::Scope& scope, const records::NewIdea& idea) {
  return post<records::Idea>(scope, "/ideas", core::json::write(idea));
}

Task<std::optional<records::Idea>> update(const cloud::Scope& scope, const std::string& id,
                                          const records::IdeaChange& change) {
  return put<std::optional<records::Idea>>(scope, idea_path(id), records::body_of(change));
}

Task<std::optional<records::Idea>> move(const cloud::Scope& scope, const std::string& id, const std::string& group_id,
                                        std::uint32_t index) {
  return put<std::optional<records::Idea>>(scope, idea_path(id) + "/place",
                                           json{{"groupId", group_id}, {"index", index}});
}

Task<bool> remove(const cloud::Scope& scope, const std::string& id) { return removed(scope, idea_path(id)); }

Task<records::Groups> groups(const cloud::Scope& scope) { return get<records::Groups>(scope, "/idea-groups"); }

Task<records::IdeaGroup> add_group(const cloud::Scope& scope, const std::string& name) {
  return post<records::IdeaGroup>(scope, "/idea-groups", named(name));
}

Task<std::optional<records::IdeaGroup>> rename_group(const cloud::Scope& scope, const std::string& id,
                                                     const std::string& name) {
  return put<std::optional<records::IdeaGroup>>(scope, group_path(id), named(name));
}

Task<records::Groups> order_groups(const cloud::Scope& scope, const std::vector<std::string>& ids) {
  return put<records::Groups>(scope, "/idea-groups/order", json{{"ids", ids}});
}

Task<bool> remove_group(const cloud::Scope& scope, const std::string& id) { return removed(scope, group_path(id)); }

Task<records::Tags> tags(const cloud::Scope& scope) { return get<records::Tags>(scope, "/content-tags"); }

Task<records::ContentTag> add_tag(const cloud::Scope& scope, const std::string& name) {
  return post<records::ContentTag>(scope, "/content-tags", named(name));
}

Task<std::optional<records::ContentTag>> rename_tag(const cloud::Scope& scope, const std::string& id,
                                                    const std::string& name) {
  return put<std::optional<records::ContentTag>>(scope, tag_path(id), named(name));
}

Task<bool> remove_tag(const cloud::Scope& scope, const std::string& id) { return removed(scope, tag_path(id)); }

Task<std::optional<records::IdeaCommentPage>> comments(const cloud::Scope& scope, const std::string& idea_id,
                                                       const std::optional<std::string>& from, std::uint32_t limit) {
  return get<std::optional<records::IdeaCommentPage>>(
      scope, path_with_query(idea_path(idea_id) + "/comments", {{"from", from}, {"limit", std::to_string(limit)}}));
}

Task<records::IdeaComment> comment(const cloud::Scope& scope, const std::string& idea_id, const std::string& body,
                                   const std::optional<std::string>& reply_to) {
  json request{{"body", body}, {"replyTo", nullptr}};
  if (reply_to) request["replyTo"] = *reply_to;
  return post<records::IdeaComment>(scope, idea_path(idea_id) + "/comments", request);
}

Task<std::optional<records::IdeaComment>> edit_comment(const cloud::Scope& scope, const std::string& id,
                                                       const std::string& body) {
  return put<std::optional<records::IdeaComment>>(scope, comment_path(id), json{{"body", body}});
}

Task<bool> remove_comment(const cloud::Scope& scope, const std::string& id) {
  return removed(scope, comment_path(id));
}

}  // namespace quorvel::remote::ideas
