#include "remote/pulls.hpp"

#include "core/json/codec.hpp"

namespace quorvel::remote::pulls {

namespace {

std::string links_path(const std::string& key) { return "/issues/" + encode(key) + "/pulls"; }

}  // namespace

Task<records::Pulls> search(const cloud::Scope& scope, const records::PullFilter& filter,
                            const std::optional<std::string>& cursor, std::uint32_t limit) {
  return get<records::Pulls>(scope, path_with_query("/pulls", {{"search", filter.search},
                                                               {"repository", filter.repository_id},
                                                               {"cursor", cursor},
                                                               {"limit", std::to_string(limit)}}));
}

Task<records::Links> issue_pulls(const cloud::Scope& scope, const std::string& key) {
  return get<records::Links>(scope, links_path(key));
}

Task<records::Linked> link(const cloud::Scope& scope, const std::string& key, const records::PullNamed& pull) {
  return post<records::Linked>(scope, links_path(key), core::json::write(pull));
}

Task<bool> unlink(const cloud::Scope& scope, const std::string& key, const std::string& repository_id,
                  std::uint32_t number) {
  return removed(scope, links_path(key) + "/" + encode(repository_id) + "/" + std::to_string(number));
}

}  // namespace quorvel::remote::pulls
