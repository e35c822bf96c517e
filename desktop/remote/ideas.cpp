#include "remote/ideas.hpp"

namespace quorvel::remote::ideas {

namespace records = quorvel::core::ideas;

Task<records::IdeaPage> list(const cloud::Scope& scope, const Filter& filter) {
  auto limit = filter.limit ? std::optional(std::to_string(*filter.limit)) : std::nullopt;
  return get<records::IdeaPage>(scope, path_with_query("/ideas", {{"group", filter.group},
                                                                   {"tag", filter.tag},
                                                                   {"search", filter.search},
                                                                   {"from", filter.from},
                                                                   {"limit", limit}}));
}

Task<std::optional<records::Idea>> idea(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<records::Idea>>(scope, "/ideas/" + encode(id));
}

}  // namespace quorvel::remote::ideas
