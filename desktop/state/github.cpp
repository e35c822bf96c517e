/*
 * Manages the organisation's repositories, their layers and the GitHub token through the server.
 * Calls that change or read a listed repository first resolve the caller's reference to a record
 * with find_repository, then use that record's id for the request and, for layers, for the lock. A
 * repository can vanish between the listing and the request, so an empty or not-found answer gives
 * the same sentence as a failed lookup. Both ways of writing layers end in send_layers, which
 * expects the caller to hold the repository's lock and makes the announcement.
 */
#include "state/github.hpp"

#include <algorithm>

#include "transport/cloud.hpp"
#include "core/texts.hpp"
#include "remote/github.hpp"
#include "state/settings.hpp"
#include "state/shared.hpp"

namespace quorvel::state {

namespace records = quorvel::core::github;
using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::Topic;

namespace {

namespace sentences {
constexpr const char* token_link = "that looks like a link, not a GitHub token";
constexpr const char* token_space = "a GitHub token has no spaces in it";
}  // namespace sentences

constexpr const char* token_secret = "github-token";

// Whether a failure is a 2xx answer that did not read as its record: the server took the call.
bool answered_in_another_shape(const cloud::ApiError& error) {
  // The kind alone is too broad, so the message is compared with the sentence built for each
  // status from 200 to 299. This relies on the transport making its message with the same
  // function: if the wording were built elsewhere, no status would match.
  if (error.kind != cloud::ApiErrorKind::unavailable) return false;
  for (unsigned status = 200; status < 300; ++status)
    if (error.message == cloud::sentences::unexpected_shape(status)) return true;
  return false;
}

}  // namespace

namespace github {

std::string no_such_repository(std::string_view reference) {
  // Trimmed here because callers pass the reference just as it was typed.
  return "the org lists no repository " + std::string(core::trim(reference)) + ": list_repositories gives those it does";
}

Task<records::Repository> find_repository(const cloud::Scope& scope, std::string reference) {
  // Parsed before the listing is fetched, so a malformed reference costs no request and fails with
  // the parser's own reason.
  QV_CO_TRY(auto named, records::read_reference(reference));
  QV_CO_TRY(auto listed, co_await remote::github::repositories(scope));
  auto found = std::ranges::find_if(listed, [&](const records::Repository& r) { return records::names(named, r); });
  if (found == listed.end()) co_return fail(no_such_repository(reference));
  co_return std::move(*found);
}

Result<std::string> checked_token(std::string_view token) {
  // Surrounding white space is forgiven, as pasted text often has it: " abc " passes as "abc",
  // while "a b" is refused. An empty text gets through, which set_github_token needs for removing
  // the saved token.
  const std::string_view trimmed = core::trim(token);
  // Tested before white space, so a link with a space in it is reported as a link. The second test
  // catches an address pasted without its scheme.
  if (trimmed.find("://") != std::string_view::npos || trimmed.starts_with(records::web_host))
    return fail(sentences::token_link);
  if (core::has_white_space(trimmed)) return fail(sentences::token_space);
  return std::string(trimmed);
}

}  // namespace github

Task<records::Repository> Github::add_repository(std::string repository, std::string description,
                                                      std::optional<std::string> context) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto added, co_await remote::github::add_repository(scope, repository, description, context));
  shared_.announce({Topic::settings});
  co_return added;
}

Task<records::Repository> Github::update_repository(std::string repository, std::string description,
                                                         std::optional<std::string> context) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await github::find_repository(scope, repository));
  QV_CO_TRY(auto updated, co_await remote::github::update_repository(scope, found.id, description, context));
  // The listing had the repository, but the server no longer found it when the update arrived.
  // Returning here skips the announcement.
  if (!updated) co_return fail(github::no_such_repository(repository));
  shared_.announce({Topic::settings});
  co_return std::move(*updated);
}

Task<void> Github::remove_repository(std::string repository) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await github::find_repository(scope, repository));
  QV_CO_TRY(auto removed, co_await remote::github::remove_repository(scope, found.id));
  // Someone else may have removed it since the listing; this call then fails and does not count
  // the removal as its own.
  if (!removed) co_return fail(github::no_such_repository(repository));
  shared_.announce({Topic::settings});
  co_return Result<void>();
}

Task<void> Github::set_github_token(std::string token) {
  QV_CO_TRY(auto checked, github::checked_token(token));
  // The secret's writer takes the session and announces `settings`.
  Settings settings(shared_);
  // Awaited here, and not returned as a bare task, because the local Settings object must outlive
  // the call made on it.
  co_return co_await settings.set_secret(token_secret, std::move(checked));
}

Task<std::vector<core::layers::Layer>> Github::repository_layers(std::string repository) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await github::find_repository(scope, repository));
  // Empty when the repository went away after the lookup; a repository without layers gives an
  // empty list instead.
  QV_CO_TRY(auto read, co_await remote::github::layers(scope, found.id));
  if (!read) co_return fail(github::no_such_repository(repository));
  co_return std::move(read->layers);
}

Task<std::vector<core::layers::Layer>> Github::set_repository_layers(std::string repository,
                                                                           std::vector<NewLayer> layers) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await github::find_repository(scope, repository));
  // Locked by the record's id, not the reference, so owner/name and the web address of one
  // repository share a lock. Nothing is read here, but the lock keeps this list from landing
  // between another change's read and its write.
  auto held = co_await layer_locks_.lock(shared_.executor, found.id);
  co_return co_await send_layers(scope, found, repository, layers);
}

Task<Github::LayerEdit> Github::change_layers(std::string repository, LayerChange change) {
  QV_CO_TRY(auto scope, shared_.scope());
  QV_CO_TRY(auto found, co_await github::find_repository(scope, repository));
  // The list is read and sent whole, so the lock spans both: a change of the same repository sent
  // meanwhile reads what this one sent.
  auto held = co_await layer_locks_.lock(shared_.executor, found.id);
  QV_CO_TRY(auto read, co_await remote::github::layers(scope, found.id));
  if (!read) co_return fail(github::no_such_repository(repository));
  // Runs under the lock on the list just read. If it fails, the call ends before anything is sent
  // and the lock is released with the frame.
  QV_CO_TRY(auto list, change(read->layers));
  QV_CO_TRY(auto after, co_await send_layers(scope, found, repository, list));
  // The list read can be moved out only now, since the change worked from it by reference.
  co_return LayerEdit{std::move(read->layers), std::move(after)};
}

Task<std::vector<core::layers::Layer>> Github::send_layers(const cloud::Scope& scope, const Repository& repository,
                                                                 const std::string& reference,
                                                                 const std::vector<NewLayer>& layers) {
  // The outcome is kept whole, because some failures need handling of their own before it is
  // settled below.
  auto outcome = co_await remote::github::set_layers(scope, repository.id, layers);
  if (!outcome.ok()) {
    // Answered with the caller's own reference, which the server's error would not carry in this
    // form.
    if (outcome.error().kind == cloud::ApiErrorKind::not_found) co_return fail(github::no_such_repository(reference));
    // The server took the list, though its answer did not read: the page must read the layers again.
    if (answered_in_another_shape(outcome.error())) shared_.announce({Topic::settings});
  }
  QV_CO_TRY(auto sent, remote::settled<core::layers::Layers>(scope, std::move(outcome)));
  // Reached once the answer was read as layers; the list returned is the server's, not the one
  // sent.
  shared_.announce({Topic::settings});
  co_return std::move(sent.layers);
}

}  // namespace quorvel::state
