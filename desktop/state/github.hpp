#pragma once
// The GitHub service: the organisation's GitHub repositories, each repository's layers and
// the GitHub token. Nothing is kept here: every call lists or reads afresh on the server, and each
// successful change announces `settings`. Layer changes of one repository take its lock from the
// read to the write, so that two in flight cannot drop each other's layer.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/github.hpp"
#include "core/layers.hpp"
#include "core/result.hpp"
#include "runtime/asio.hpp"
#include "state/layer_edits.hpp"
#include "state/through.hpp"
#include "remote/github.hpp"

namespace quorvel {
namespace cloud {
struct Scope;
}
}  // namespace quorvel

namespace quorvel::state {

struct Shared;

namespace github {

// The listed repository that a reference names (owner/name, or its address on GitHub's web site),
// the listing fetched afresh; the first rule broken, or the listing's failure, is the sentence.
Task<core::github::Repository> find_repository(const cloud::Scope& scope, std::string reference);

// "the org lists no repository {}: list_repositories gives those it does", the reference trimmed.
std::string no_such_repository(std::string_view reference);

// Refuses what cannot be a GitHub token (a link, or a text with white space inside); the token
// trimmed otherwise, empty for removing the saved one.
quorvel::core::Result<std::string> checked_token(std::string_view token);

}  // namespace github

class Github {
 public:
  using Repository = core::github::Repository;
  using Layer = core::layers::Layer;
  using NewLayer = core::layers::NewLayer;

  // A layer change's list before it and as the server holds it after.
  struct LayerEdit {
    std::vector<Layer> before;
    std::vector<Layer> after;
  };
  // Makes the whole list to send from the list read; its failure sends nothing.
  using LayerChange = std::function<quorvel::core::Result<std::vector<NewLayer>>(const std::vector<Layer>& now)>;

  explicit Github(Shared& shared) : shared_(shared) {}

  // The reference goes to the server as given.
  Task<Repository> add_repository(std::string repository, std::string description, std::optional<std::string> context);
  Task<Repository> update_repository(std::string repository, std::string description,
                                     std::optional<std::string> context);
  Task<void> remove_repository(std::string repository);
  // Checked before anything else, signed out too; an empty token removes the saved one.
  Task<void> set_github_token(std::string token);

  // Base first.
  Task<std::vector<Layer>> repository_layers(std::string repository);
  // The whole new list, under the repository's lock; a 2xx answer in an unexpected shape still
  // announces `settings`, since the change may have been made.
  Task<std::vector<Layer>> set_repository_layers(std::string repository, std::vector<NewLayer> layers);
  // Reads the layers, makes the new list with change and sends it whole, holding the repository's
  // lock from the read to the write.
  Task<LayerEdit> change_layers(std::string repository, LayerChange change);

 private:
  Task<std::vector<Layer>> send_layers(const cloud::Scope& scope, const Repository& repository,
                                       const std::string& reference, const std::vector<NewLayer>& layers);

  Shared& shared_;
  LayerLocks layer_locks_;

 public:
  // The use-cases that are one call to the server, after the state they are made with.
  // In the server's order.
  Through<remote::github::repositories> repositories{shared_};
};

}  // namespace quorvel::state
