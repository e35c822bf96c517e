#include "remote/assets.hpp"

namespace quorvel::remote::assets {

namespace records = quorvel::core::assets;

Task<records::AssetPage> list(const cloud::Scope& scope, const Filter& filter) {
  auto shipped = filter.shipped ? std::optional<std::string>(*filter.shipped ? "true" : "false") : std::nullopt;
  auto limit = filter.limit ? std::optional(std::to_string(*filter.limit)) : std::nullopt;
  return get<records::AssetPage>(scope, path_with_query("/assets", {{"kind", word_of(filter.kind)},
                                                                     {"purpose", word_of(filter.purpose)},
                                                                     {"shipped", shipped},
                                                                     {"tag", filter.tag},
                                                                     {"search", filter.search},
                                                                     {"from", filter.from},
                                                                     {"limit", limit}}));
}

Task<std::optional<records::Asset>> asset(const cloud::Scope& scope, const std::string& id) {
  return get<std::optional<records::Asset>>(scope, "/assets/" + encode(id));
}

}  // namespace quorvel::remote::assets
