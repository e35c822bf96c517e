#pragma once
// The organisation's GitHub repositories and their layers, under "/v1/orgs/" and the scope's
// organisation; fetched afresh for every answer.

#include <optional>
#include <string>
#include <vector>

#include "core/github.hpp"
#include "core/layers.hpp"
#include "remote/endpoint.hpp"

namespace quorvel::remote::github {

// GET "/repositories", in the server's order.
inline constexpr Get<Listed<&core::github::Repositories::repositories>, "/repositories"> repositories;
// POST "/repositories" with {repository, description, context}: the reference goes as given.
Task<core::github::Repository> add_repository(const cloud::Scope& scope, const std::string& reference,
                                              const std::string& description,
                                              const std::optional<std::string>& context);
// PUT "/repositories/" + id with {description, context}; nothing when the server has no such one.
Task<std::optional<core::github::Repository>> update_repository(const cloud::Scope& scope, const std::string& id,
                                                                const std::string& description,
                                                                const std::optional<std::string>& context);
// DELETE "/repositories/" + id: false when the server had none.
inline constexpr Remove<"/repositories/{}"> remove_repository;

// GET "/repositories/" + id + "/layers"; nothing when the server has no such repository.
inline constexpr Get<std::optional<core::layers::Layers>, "/repositories/{}/layers"> layers;
// PUT "/repositories/" + id + "/layers" with {layers}: each with its name, its description and,
// only when it has one, its id. The failure comes unsettled, for the caller to tell its kinds apart.
Answered<Unsettled<core::layers::Layers>> set_layers(const cloud::Scope& scope, const std::string& id,
                                                     const std::vector<core::layers::NewLayer>& layers);

}  // namespace quorvel::remote::github
