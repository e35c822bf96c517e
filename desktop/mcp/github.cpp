/*
 * Gives the tools on the org's GitHub repositories, their layers and the queries to GitHub. The
 * simple ones hand their arguments straight to the Github service. The layer tools that change
 * something pass it a function instead: the service reads the current list, the function returns
 * the whole new list or a refusal, and the service saves it, with the list before and after handed
 * back. Queries go through the app's own server, and their answers are measured against a ceiling
 * before they are read into a record.
 */
#include "mcp/github.hpp"

#include <algorithm>
#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "core/texts.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "mcp/edits.hpp"
#include "transport/api.hpp"
#include "state/github.hpp"

namespace quorvel::core::json {

// The variables of a query: any object, its members passed on in the order given.
template <>
struct Codec<mcp::github::Members> {
  // Only checks that the value is an object; the names and types inside it are for the query to
  // judge. On anything else the comma expression sets the reason and returns false, with `out`
  // left as it was.
  static bool read(const Value& in, mcp::github::Members& out, std::string& why) {
    if (!in.is_object()) return why = reason::invalid_type(in, "a map"), false;
    out.value = in;
    return true;
  }
  static void write(const mcp::github::Members& in, Value& out) { out = in.value; }
  static void text(const mcp::github::Members& in, TextWriter& out) { out.value(in.value); }
  static Value schema(SchemaContext&, bool nullable) {
    Value s = detail::type_schema("object", nullable);
    // The names of the variables depend on the query, so the schema has to allow members it can't
    // list.
    s["additionalProperties"] = true;
    return s;
  }
};

}  // namespace quorvel::core::json

namespace quorvel::mcp {

namespace github {
QV_JSON_DEFINE(RepositoryList)
QV_JSON_DEFINE(AddRepositoryArgs)
QV_JSON_DEFINE(UpdateRepositoryArgs)
QV_JSON_DEFINE(RepositoryArgs)
QV_JSON_DEFINE(AddLayerArgs)
QV_JSON_DEFINE(UpdateLayerArgs)
QV_JSON_DEFINE(EditLayerArgs)
QV_JSON_DEFINE(LayerArgs)
QV_JSON_DEFINE(GithubTokenArgs)
QV_JSON_DEFINE(QueryGithubArgs)
QV_JSON_DEFINE(GithubAnswer)

std::string over_ceiling(std::size_t characters) {
  // Tells how many characters came as well as the limit, so the caller can judge how much less to
  // ask for.
  return "GitHub answered " + std::to_string(characters) + " characters, more than the " +
         std::to_string(answer_ceiling) +
         " that can be read at once: ask again for fewer items (`first`), fewer fields, or a file's part rather "
         "than all of it";
}

// Builds the whole new list with one layer renamed, described anew or moved, each only when given,
// and the others in their old order. With layers A, B, C and place 3 for A, A is taken out, B and
// C are left, and A goes in at index 2: B, C, A. With place 1 for C the result is C, A, B. An
// unknown id gives no list at all, so a caller can tell it from a change that altered nothing.
std::optional<std::vector<core::layers::NewLayer>> change_layer(const std::vector<core::layers::Layer>& layers,
                                                                std::string_view id, std::optional<json::usize> place,
                                                                std::optional<std::string> name,
                                                                std::optional<std::string> description) {
  auto found = std::ranges::find(layers, id, &core::layers::Layer::id);
  if (found == layers.end()) return std::nullopt;
  std::vector<core::layers::NewLayer> out;
  out.reserve(layers.size());
  for (const core::layers::Layer& layer : layers) out.push_back(core::layers::copy_layer(layer));
  // Kept as an index because it is used on `out`, a different vector from the one the iterator
  // belongs to; the two have the same order.
  const auto at = found - layers.begin();
  // Taken out before the target index is worked out, so that the index refers to the list without
  // this layer. Inserting first would shift the places when a layer moves towards the end.
  core::layers::NewLayer moved = std::move(out[std::size_t(at)]);
  out.erase(out.begin() + at);
  if (name) moved.name = std::move(*name);
  if (description) moved.description = std::move(*description);
  // A place of 0 counts as past the end, as one beyond the last does.
  std::size_t to = std::size_t(at);
  // Places count from 1, indexes from 0. With two layers left in `out`, place 2 gives index 1,
  // place 9 gives the smaller of 8 and 2, which is the end, and place 0 gives the end too. With no
  // place, the layer returns to the index it was taken from.
  if (place) to = *place == 0 ? out.size() : std::min<std::size_t>(*place - 1, out.size());
  out.insert(out.begin() + std::ptrdiff_t(to), std::move(moved));
  return out;
}

}  // namespace github

namespace {

using namespace github;

using core::layers::Layer;
using core::layers::NewLayer;
using LayerChange = state::Github::LayerChange;

state::Github& repositories_of(Server& server) { return server.state()->service<state::Github>(); }

std::string no_layer(std::string_view id) {
  // Names the tool that lists the ids, so a caller with a stale or mistyped id knows where to read
  // the current ones.
  return "no layer " + std::string(id) + " in this repository: its layers' ids are in list_repository_layers";
}

// Every layer change reads the whole list, changes it here and writes it back whole, under the
// repository's lock from the read to the write.
Task<Layer> add_repository_layer(Server& server, AddLayerArgs args) {
  // Captures the arguments by reference, which holds because they live in the coroutine's frame
  // until the awaited change is over. The repository's name is moved out of them in that same
  // call, so the function must not use it.
  LayerChange change = [&args](const std::vector<Layer>& now) -> core::Result<std::vector<NewLayer>> {
    std::vector<NewLayer> out;
    out.reserve(now.size() + 1);
    for (const Layer& layer : now) out.push_back(core::layers::copy_layer(layer));
    // With three layers, place 2 puts the new one at index 1, before the old second layer. Place
    // 0, a place above 3 and no place at all put it at index 3, the end; place 4 is the end as
    // well, so it needs no case of its own.
    const bool placed = args.place && *args.place >= 1 && *args.place <= now.size();
    const std::size_t at = placed ? std::size_t(*args.place - 1) : now.size();
    // A layer with no id is a new one. The name and description are copied, not moved, so the
    // arguments stay whole should the function be called again.
    out.insert(out.begin() + std::ptrdiff_t(at), NewLayer{std::nullopt, args.name, args.description});
    return out;
  };
  QV_CO_TRY(auto edit, co_await repositories_of(server).change_layers(std::move(args.repository), std::move(change)));
  // The new layer's id is known only after the save, so the layer is found as the one whose id
  // wasn't there before. Its place or name would be a weaker guide than the ids, which the saved
  // list itself gives.
  for (Layer& layer : edit.after)
    if (std::ranges::find(edit.before, layer.id, &Layer::id) == edit.before.end()) co_return std::move(layer);
  co_return core::fail("the layer was saved without an id");
}

Task<Layer> update_repository_layer(Server& server, UpdateLayerArgs args) {
  LayerChange change = [&args](const std::vector<Layer>& now) -> core::Result<std::vector<NewLayer>> {
    // The description is left out here on purpose of the tool's contract: it changes only through
    // edit_repository_layer, where the edits must match the text.
    auto changed = change_layer(now, args.layer, args.place, args.name, std::nullopt);
    if (!changed) return core::fail(no_layer(args.layer));
    return std::move(*changed);
  };
  QV_CO_TRY(auto edit, co_await repositories_of(server).change_layers(std::move(args.repository), std::move(change)));
  // Looked up by id in the saved list, since its index may have changed, and answered from there
  // so that the caller sees what was kept rather than what was asked.
  auto kept = std::ranges::find(edit.after, args.layer, &Layer::id);
  if (kept == edit.after.end()) co_return core::fail(no_layer(args.layer));
  co_return std::move(*kept);
}

Task<core::edits::Edited> edit_repository_layer(Server& server, EditLayerArgs args) {
  // Carries the hunks out of the function below, whose own result has room only for the new list.
  std::optional<core::edits::Applied> applied;
  LayerChange change = [&args, &applied](const std::vector<Layer>& now) -> core::Result<std::vector<NewLayer>> {
    auto found = std::ranges::find(now, args.layer, &Layer::id);
    if (found == now.end()) return core::fail(no_layer(args.layer));
    // The edits are matched against the description as read for this change, not as the caller
    // last saw it. A piece that is missing or stands more than once therefore ends the function
    // with a refusal, before there is a list to save.
    QV_TRY(auto made, core::edits::hunks(found->description, args.edits));
    auto changed = change_layer(now, args.layer, std::nullopt, std::nullopt, made.text);
    if (!changed) return core::fail(no_layer(args.layer));
    // Moved only after change_layer has copied the new text out of it; the other way round, an
    // emptied description could be saved.
    applied = std::move(made);
    return std::move(*changed);
  };
  // A refusal or a failed save ends the tool here, so `applied` is opened below only after a
  // change that went through.
  QV_CO_CHECK(co_await repositories_of(server).change_layers(std::move(args.repository), std::move(change)));
  co_return edited_answer(std::move(*applied));
}

Task<Removed> remove_repository_layer(Server& server, LayerArgs args) {
  LayerChange change = [&args](const std::vector<Layer>& now) -> core::Result<std::vector<NewLayer>> {
    // Without this check an unknown id would filter out nothing, and the unchanged list would be
    // saved and answered as a removal.
    if (std::ranges::find(now, args.layer, &Layer::id) == now.end()) return core::fail(no_layer(args.layer));
    std::vector<NewLayer> out;
    for (const Layer& layer : now)
      if (layer.id != args.layer) out.push_back(core::layers::copy_layer(layer));
    return out;
  };
  QV_CO_CHECK(co_await repositories_of(server).change_layers(std::move(args.repository), std::move(change)));
  co_return Removed{true};
}

Task<GithubAnswer> query_github(Server& server, QueryGithubArgs args) {
  QV_CO_TRY(auto scope, server.state()->scope());
  json::Value body = json::Value::object();
  body["query"] = std::move(args.query);
  // With no variables given, the member is still sent, as null, so the body has the same two
  // members for every query.
  body["variables"] = args.variables ? std::move(args.variables->value) : json::Value(nullptr);
  // The request goes to the app's server under the signed-in scope, not to GitHub directly, which
  // is why no token appears here.
  QV_CO_TRY(json::Value answered, co_await remote::post<json::Value>(scope, "/github/graphql", body));
  // The ceiling counts the whole answer as it came, the members the record drops included.
  std::size_t characters = core::count_chars(answered.dump());
  // An answer of exactly the ceiling still passes. The size is checked before the shape, so one
  // that is too long gets the advice to ask for less even if it couldn't be read as a record.
  if (characters > answer_ceiling) co_return core::fail(over_ceiling(characters));
  auto read = json::read<GithubAnswer>(answered);
  if (!read) co_return core::fail("GitHub answered in a shape it never does: " + read.error().message);
  GithubAnswer answer = std::move(read).value();
  // An empty list of errors is dropped, so that when `errors` is present in the answer there is
  // something in it.
  if (answer.errors && answer.errors->empty()) answer.errors.reset();
  co_return answer;
}

}  // namespace

// Rows with call<...> pass the record's members to the service in the order written, so that order
// has to follow the method's parameters. Four layer tools and query_github name a function from
// above instead, because they work out a new list or check the answer first. remove_repository
// turns the service's result into its answer with was_removed, and set_github_token answers a set
// sentence, so the token isn't repeated.
Router github_tool_router() {
  return Router{
      tool("list_repositories",
           "The org's GitHub repositories, the source of truth on its product: each by `owner` and `name` "
           "(\"veskand/quorvel\") with its `description` (what it is) and `context` (what to know when reading it: "
           "where features land, how releases are tagged, what to skip). Read them before query_github, to pick the "
           "right one and read it as the org means.",
           call<&state::Github::repositories>, as<RepositoryList>),
      tool("query_github",
           "Asks GitHub's GraphQL API (v4) about the org's repositories (those list_repositories gives), with the "
           "org's token, which you never see, and returns GitHub's answer as it came: `data`, and `errors` for what "
           "it couldn't read (a repository the token can't see, a field that doesn't exist). Only reads: a mutation "
           "or a subscription is refused. For what the org shipped and is making: PRs merged in a span (search with "
           "`repo:owner/name is:pr is:merged merged:>=2026-01-01`), releases and their notes, commits on the default "
           "branch, issues, a file's text (`object(expression: \"main:path\") { ... on Blob { text } }`). Ask for "
           "the fields you need and at most 50 items at a time, paging with `pageInfo { hasNextPage endCursor }` "
           "and `after:`; an answer over 100,000 characters is refused, to ask again for less. Follow the github "
           "skill's recipes when it is there.",
           &query_github),
      tool("add_repository",
           "Lists one of the org's GitHub repositories for the agent to read, when the user asks: by its name or "
           "address, with what it is and what to know when reading it. Only an admin can; at most 20, each once. "
           "Returns the repository.",
           call<&state::Github::add_repository, &AddRepositoryArgs::repository, &AddRepositoryArgs::description,
                &AddRepositoryArgs::context>),
      tool("update_repository",
           "Says anew what one of the org's repositories is and what to know when reading it, when the user asks: "
           "both replace what they said. Only an admin can. Returns the repository.",
           call<&state::Github::update_repository, &UpdateRepositoryArgs::repository,
                &UpdateRepositoryArgs::description, &UpdateRepositoryArgs::context>),
      tool("remove_repository",
           "Takes one of the org's repositories off the list the agent reads, when the user asks. Only an admin can.",
           call<&state::Github::remove_repository, &RepositoryArgs::repository>, then<&was_removed>),
      tool("list_repository_layers",
           "A repository's layers (by its name from list_repositories: \"veskand/quorvel\"), in the order its pull "
           "requests' changed files are read, the base first: each with its `id` (what the other layer tools take), "
           "its `name` (\"Schema\") and its markdown `description` of which files it holds (\"SQL migrations under "
           "`api/migrations`\"). A changed file is placed in one of them, in that order; one fitting none goes to "
           "\"Other\", last. None until an admin sets them.",
           call<&state::Github::repository_layers, &RepositoryArgs::repository>, as<core::layers::Layers>),
      tool("add_repository_layer",
           "Adds a layer to a repository (by its name from list_repositories: \"veskand/quorvel\"), when the user "
           "asks: its one-line `name` (unique whatever its case, never \"Other\", kept for what fits no layer), its "
           "markdown `description` of which files it holds (name folders and kinds of files: that is how a changed "
           "file is placed in it), and its `place` in the order, 1 for first (the base: schema, models, … the UI "
           "last), last when left out. At most 12 layers. Only an admin can. Returns the layer, with its new id.",
           &add_repository_layer),
      tool("update_repository_layer",
           "Renames one of a repository's layers (by its `layer` id from list_repository_layers) and moves it to a "
           "`place` in the order (1 for first), each when given, when the user asks; the others keep their places. "
           "Its description is changed with edit_repository_layer, never here. Only an admin can. Returns the "
           "layer, its id kept.",
           &update_repository_layer),
      tool("edit_repository_layer",
           "Edits one of a repository's layers' description (by its `layer` id from list_repository_layers), when "
           "the user asks, as a file is edited: each of `edits` names a piece of the description exactly as it "
           "stands now (`old`, read with list_repository_layers; with enough around it to stand only once, or `all` "
           "for every place) and what goes in its place (`new`; empty to take it out), made in turn. Give only what "
           "changes, never the description again. The description stays 1 to 300 characters of markdown saying "
           "which files the layer holds. Only an admin can. A piece not there, or there more than once, is refused "
           "and nothing changes. Returns the changes made.",
           &edit_repository_layer),
      tool("remove_repository_layer",
           "Removes one of a repository's layers (by its `layer` id from list_repository_layers); the others keep "
           "their order, and the files it held go to the layers left, or to \"Other\". Only an admin can, and only "
           "when the user asks.",
           &remove_repository_layer),
      tool("set_github_token",
           "Saves the org's GitHub token, which query_github reads the repositories with, replacing any saved one; "
           "an empty token removes it. Only an admin can. The token can be set but never read back: it stays on "
           "Quorvel's server.",
           call<&state::Github::set_github_token, &GithubTokenArgs::token>, said<"Saved.">),
  };
}

}  // namespace quorvel::mcp
