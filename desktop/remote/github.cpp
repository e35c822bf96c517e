/*
 * Writes the bodies for adding and updating a repository and for setting its layers. Absent values
 * are treated in two ways: a missing context is sent as null, while a missing layer id leaves its
 * key out. Each call returns what the transport hands it, without awaiting.
 */
#include "remote/github.hpp"

namespace quorvel::remote::github {

using json = nlohmann::ordered_json;
namespace records = quorvel::core::github;
namespace layers_ = quorvel::core::layers;

namespace {

std::string repository_path(const std::string& id) { return "/repositories/" + encode(id); }

json or_null(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

}  // namespace

Task<records::Repository> add_repository(const cloud::Scope& scope, const std::string& reference,
                                         const std::string& description, const std::optional<std::string>& context) {
  return post<records::Repository>(
      scope, "/repositories", json{{"repository", reference}, {"description", description}, {"context", or_null(context)}});
}

Task<std::optional<records::Repository>> update_repository(const cloud::Scope& scope, const std::string& id,
                                                           const std::string& description,
                                                           const std::optional<std::string>& context) {
  // The description cannot be sent alone: context goes with it each time, as null when not given.
  return put<std::optional<records::Repository>>(scope, repository_path(id),
                                                 json{{"description", description}, {"context", or_null(context)}});
}

Answered<Unsettled<layers_::Layers>> set_layers(const cloud::Scope& scope, const std::string& id,
                                                const std::vector<layers_::NewLayer>& layers) {
  // Made an array first, so an empty layers goes out as {"layers":[]} and not as null.
  json list = json::array();
  for (const auto& layer : layers) {
    json one{{"name", layer.name}, {"description", layer.description}};
    // A layer with an id ends as {"name":"UI","description":"Screens","id":"l1"}; one without has
    // just the first two keys.
    if (layer.id) one["id"] = *layer.id;
    list.push_back(std::move(one));
  }
  return put<Unsettled<layers_::Layers>>(scope, repository_path(id) + "/layers", json{{"layers", std::move(list)}});
}

}  // namespace quorvel::remote::github
