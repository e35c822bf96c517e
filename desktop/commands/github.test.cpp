/*
 * Drives the GitHub commands by name through the app harness against a fake API, and checks three
 * things: the answer or refusal sentence, the exact requests sent, and the "settings"
 * announcements that follow a change. Routes are set per test, and setting one again replaces its
 * reply. Requests pile up until forget_requests, while announcements pile up for the whole test,
 * so expected counts are running totals. The last test calls the Github service directly, to have
 * two changes under way at once.
 */
#include "commands/all.hpp"

#include <gtest/gtest.h>

#include <boost/asio/use_future.hpp>

#include <future>
#include <mutex>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "state/github.hpp"
#include "support/app_harness.hpp"
#include "support/async.hpp"
#include "support/fake_api.hpp"

namespace quorvel::commands {
namespace {

using json = nlohmann::ordered_json;
using testing::Recorded;
using testing::Reply;

// Each oddity here is used below: the slash in "r/1" must be sent as r%2F1, the "extra" key must
// not reach the page, the missing context must come out as null, and the two names are equal when
// case is ignored.
constexpr const char* listing =
    R"({"repositories":[)"
    R"({"id":"r/1","owner":"Veskand","name":"Quorvel","description":"The app","createdAt":1,"updatedAt":2,"extra":0},)"
    R"({"id":"r2","owner":"veskand","name":"quorvel","description":"A twin","context":"Skip docs","createdAt":3,"updatedAt":4}]})";

const std::string not_listed = "the org lists no repository veskand/nothing: list_repositories gives those it does";

class GithubCommands : public ::testing::Test, protected testing::AppHarness {
 protected:
  // Signs in with org o1, which is why the routes lie under /v1/orgs/o1, and serves the listing. A
  // test that needs to be signed out calls AppHarness::start itself.
  void start() {
    AppHarness::start(R"({"token":"t1","org":"o1"})");
    fake().route("GET", "/v1/orgs/o1/repositories", Reply::json(200, listing));
  }
  // One string per request, "METHOD target body", with no trailing space when the body is empty,
  // so that whole exchanges can be compared in order.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& r : fake().requests()) out.push_back(r.method + " " + r.target + (r.body.empty() ? "" : " " + r.body));
    return out;
  }
};

// An update or removal first fetches the listing to turn the reference into an id, so a GET comes
// before the PUT and before the DELETE. Adding needs no id and posts straight away.
TEST_F(GithubCommands, list_add_update_and_remove_announcing_settings_after_each_change) {
  start();
  const std::string repository =
      R"({"id":"r/1","owner":"Veskand","name":"Quorvel","description":"Now","context":null,"createdAt":1,"updatedAt":9})";
  fake().route("POST", "/v1/orgs/o1/repositories", Reply::json(200, repository));
  fake().route("PUT", "/v1/orgs/o1/repositories/r%2F1", Reply::json(200, repository));
  fake().route("DELETE", "/v1/orgs/o1/repositories/r%2F1", Reply::no_content());

  auto listed = call("repositories");
  ASSERT_TRUE(listed.ok) << listed.sentence();
  EXPECT_EQ(listed.value.dump(),
            R"([{"id":"r/1","owner":"Veskand","name":"Quorvel","description":"The app","context":null,"createdAt":1,"updatedAt":2},)"
            R"({"id":"r2","owner":"veskand","name":"quorvel","description":"A twin","context":"Skip docs","createdAt":3,"updatedAt":4}])");
  // Reading the list changes nothing, so nothing is announced.
  EXPECT_TRUE(announced().empty());

  // The reference is sent to the server exactly as typed, outer spaces included; the POST body
  // expected below shows them.
  auto added = call("add_repository", {{"repository", " https://github.com/veskand/quorvel "}, {"description", "Now"}});
  ASSERT_TRUE(added.ok) << added.sentence();
  EXPECT_EQ(added.value.dump(), repository);
  // Two listed repositories match ignoring case: the first listed one is changed.
  auto updated = call("update_repository", {{"repository", "git@github.com:VESKAND/quorvel.git"},
                                            {"description", "Now"}, {"context", nullptr}});
  ASSERT_TRUE(updated.ok) << updated.sentence();
  // A longer path is accepted: what follows owner/name, here /pull/3, is ignored.
  auto removed = call("remove_repository", {{"repository", "veskand/Quorvel/pull/3"}});
  ASSERT_TRUE(removed.ok) << removed.sentence();
  EXPECT_EQ(removed.value, nullptr);

  EXPECT_EQ(sent(), (std::vector<std::string>{
                        "GET /v1/orgs/o1/repositories",
                        R"(POST /v1/orgs/o1/repositories {"repository":" https://github.com/veskand/quorvel ","description":"Now","context":null})",
                        "GET /v1/orgs/o1/repositories",
                        R"(PUT /v1/orgs/o1/repositories/r%2F1 {"description":"Now","context":null})",
                        "GET /v1/orgs/o1/repositories",
                        "DELETE /v1/orgs/o1/repositories/r%2F1",
                    }));
  // Three changes make three announcements; the first call, a plain listing, adds none.
  EXPECT_EQ(announced(), std::vector<std::string>(3, R"(["settings"])"));
}

// The requests column tells the two kinds of refusal apart: 0 means the reference was refused on
// its form alone, 1 means only the listing was fetched and no change was sent.
TEST_F(GithubCommands, refuse_a_reference_before_sending_and_one_not_listed_after_the_listing) {
  start();
  struct Row {
    const char* command;
    json args;
    std::string sentence;
    std::size_t requests;
  };
  const json layers = json::array();
  for (const auto& [command, args, sentence, requests] : std::vector<Row>{
           {"update_repository", {{"repository", "quorvel"}, {"description", "d"}},
            "name a repository as owner/name: veskand/quorvel", 0},
           {"remove_repository", {{"repository", "https://gitlab.com/veskand/quorvel"}},
            "name a repository as owner/name (veskand/quorvel) or by its address on github.com", 0},
           {"repository_layers", {{"repository", "-veskand/quorvel"}},
            "a repository's owner is 1 to 39 letters, digits and hyphens, neither first nor last", 0},
           {"set_repository_layers", {{"repository", "veskand/.."}, {"layers", layers}},
            "a repository's name is 1 to 100 letters, digits, dots, hyphens and underscores", 0},
           {"update_repository", {{"repository", " veskand/nothing\n"}, {"description", "d"}}, not_listed, 1},
           {"remove_repository", {{"repository", "veskand/nothing"}}, not_listed, 1},
           {"repository_layers", {{"repository", "veskand/nothing"}}, not_listed, 1},
           {"set_repository_layers", {{"repository", "veskand/nothing"}, {"layers", layers}}, not_listed, 1},
       }) {
    // Clears what earlier rows sent, so that the count below belongs to this row alone.
    fake().forget_requests();
    auto answer = call(command, args);
    EXPECT_FALSE(answer.ok) << command;
    EXPECT_EQ(answer.sentence(), sentence) << command;
    EXPECT_EQ(fake().requests().size(), requests) << command;
  }
  // The repository went away between the listing and the change.
  for (const char* method : {"PUT", "DELETE"})
    fake().route(method, "/v1/orgs/o1/repositories/r2", Reply::refusal(404, "No such repository."));
  fake().route("GET", "/v1/orgs/o1/repositories/r2/layers", Reply::refusal(404, "No such repository."));
  fake().route("PUT", "/v1/orgs/o1/repositories/r2/layers", Reply::refusal(404, "No such repository."));
  // The server's own 404 text is replaced by the sentence for an unlisted repository. It names the
  // repository as the caller spelled it, Veskand/A-Twin, not as the listing does, and without the
  // outer spaces of the first row.
  const std::string gone = "the org lists no repository Veskand/A-Twin: list_repositories gives those it does";
  // Replaces the listing from start(), so that the reference resolves to r2 and the refusal comes
  // from the second request.
  fake().route("GET", "/v1/orgs/o1/repositories",
               Reply::json(200, R"({"repositories":[{"id":"r2","owner":"veskand","name":"a-twin","description":"d",)"
                                R"("createdAt":1,"updatedAt":1}]})"));
  for (const auto& [command, args] : std::vector<std::pair<const char*, json>>{
           {"update_repository", {{"repository", "  Veskand/A-Twin "}, {"description", "d"}}},
           {"remove_repository", {{"repository", "Veskand/A-Twin"}}},
           {"repository_layers", {{"repository", "Veskand/A-Twin"}}},
           {"set_repository_layers", {{"repository", "Veskand/A-Twin"}, {"layers", layers}}},
       })
    EXPECT_EQ(call(command, args).sentence(), gone) << command;
  // None of the twelve refused calls, eight from the first table and four from the second, may
  // announce a change.
  EXPECT_TRUE(announced().empty());
}

// The token is checked locally and sent without fetching the listing, so an accepted row makes
// exactly one request and a refused row makes none.
TEST_F(GithubCommands, save_the_token_trimmed_or_remove_it_and_refuse_what_is_no_token_with_nothing_sent) {
  start();
  fake().route("PUT", "/v1/orgs/o1/secrets/github-token", Reply::json(200, R"({"hint":"gh…42"})"));
  fake().route("DELETE", "/v1/orgs/o1/secrets/github-token", Reply::no_content());
  struct Row {
    const char* token;
    const char* sent;  // the request, or the refusal's sentence
  };
  const char* link = "that looks like a link, not a GitHub token";
  const char* space = "a GitHub token has no spaces in it";
  for (const auto& [token, sent] : {
           // Trimming covers Unicode spaces as well as ASCII ones: U+00A0 here and U+3000 two rows
           // down. A token that is blank after trimming removes the stored one.
           Row{" \u00a0github_pat_11AB42\t\n", R"(PUT /v1/orgs/o1/secrets/github-token {"value":"github_pat_11AB42"})"},
           Row{"", "DELETE /v1/orgs/o1/secrets/github-token"},
           Row{" \u3000\n", "DELETE /v1/orgs/o1/secrets/github-token"},
           Row{"ghp_1 2", space},
           Row{"ghp_1\t2", space},
           Row{"ghp_1\n2", space},
           Row{"https://github.com/settings/tokens", link},
           Row{" github.com/settings/tokens", link},
           Row{"my token://x", link},
       }) {
    fake().forget_requests();
    auto answer = call("set_github_token", {{"token", token}});
    // The row's second field has two meanings: text starting with PUT or DELETE is the expected
    // request, anything else the expected refusal.
    if (std::string_view(sent).starts_with("PUT") || std::string_view(sent).starts_with("DELETE")) {
      ASSERT_TRUE(answer.ok) << token << ": " << answer.sentence();
      EXPECT_EQ(answer.value, nullptr);
      // The loop variable sent hides the fixture's method of the same name, hence this->.
      EXPECT_EQ(this->sent(), std::vector<std::string>{sent}) << token;
    } else {
      EXPECT_EQ(answer.sentence(), sent) << token;
      EXPECT_TRUE(fake().requests().empty()) << token;
    }
  }
  // One saved token and two removals give three announcements; the six refused rows add nothing.
  EXPECT_EQ(announced(), std::vector<std::string>(3, R"(["settings"])"));
  // Looks for the end of the saved token, so that even a partly masked token in the log would fail
  // the test.
  EXPECT_EQ(log_text().find("11AB42"), std::string::npos);
}

// The token's form is checked before the session, so a malformed token gets its own sentence even
// while signed out, and a well-formed one gets the signed-out sentence.
TEST_F(GithubCommands, refuse_a_bad_token_and_every_call_while_signed_out) {
  AppHarness::start(std::nullopt);
  EXPECT_EQ(call("set_github_token", {{"token", "ghp 1"}}).sentence(), "a GitHub token has no spaces in it");
  EXPECT_EQ(call("set_github_token", {{"token", "https://github.com"}}).sentence(),
            "that looks like a link, not a GitHub token");
  for (const auto& [command, args] : std::vector<std::pair<const char*, json>>{
           {"set_github_token", {{"token", "ghp_1"}}},
           {"repositories", json::object()},
           {"add_repository", {{"repository", "veskand/quorvel"}, {"description", "d"}}},
           {"repository_layers", {{"repository", "veskand/quorvel"}}},
       })
    EXPECT_EQ(call(command, args).sentence(), "You're signed out. Sign in again.") << command;
  EXPECT_TRUE(fake().requests().empty());
}

// The server may write a layer as an object or as an [id, name, description] array, and one answer
// may mix both. The page gets objects with their keys in one fixed order either way.
TEST_F(GithubCommands, read_and_replace_layers_in_both_forms_with_ids_only_where_given) {
  start();
  const std::string answer = R"({"layers":[{"description":"SQL","id":"l1","name":"Schema"},["l2","UI","Views"]]})";
  fake().route("GET", "/v1/orgs/o1/repositories/r%2F1/layers", Reply::json(200, answer));
  fake().route("PUT", "/v1/orgs/o1/repositories/r%2F1/layers", Reply::json(200, answer));
  const std::string written =
      R"([{"id":"l1","name":"Schema","description":"SQL"},{"id":"l2","name":"UI","description":"Views"}])";

  auto read = call("repository_layers", {{"repository", "https://www.github.com/veskand/QUORVEL/tree/main"}});
  ASSERT_TRUE(read.ok) << read.sentence();
  EXPECT_EQ(read.value.dump(), written);
  EXPECT_TRUE(announced().empty());

  // The input mixes the forms too. A null id marks a new layer, and the request leaves the id key
  // out rather than sending null.
  auto set = call("set_repository_layers",
                  {{"repository", "veskand/quorvel"},
                   {"layers", json::parse(R"([{"id":"l1","name":"Schema","description":"SQL"},)"
                                          R"([null,"API","Handlers"],{"id":null,"name":"UI","description":"Views"}])")}});
  ASSERT_TRUE(set.ok) << set.sentence();
  EXPECT_EQ(set.value.dump(), written);
  auto requests = fake().requests();
  // Each of the two calls fetches the listing before its layers request, which makes four and puts
  // the PUT at index 3.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[3].body, R"({"layers":[{"name":"Schema","description":"SQL","id":"l1"},)"
                              R"({"name":"API","description":"Handlers"},{"name":"UI","description":"Views"}]})");

  // An empty list is a valid change: it is sent as it is and clears the layers.
  fake().route("PUT", "/v1/orgs/o1/repositories/r%2F1/layers", Reply::json(200, R"({"layers":[]})"));
  auto emptied = call("set_repository_layers", {{"repository", "veskand/quorvel"}, {"layers", json::array()}});
  ASSERT_TRUE(emptied.ok) << emptied.sentence();
  EXPECT_EQ(emptied.value.dump(), "[]");
  EXPECT_EQ(fake().requests().back().body, R"({"layers":[]})");
  // Two replacements were announced; the read at the start was not.
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["settings"])"));
}

// In turn: an unknown key, an array of two, an array of four, an object without a name, and an
// object where the list should be. Each fails while the arguments are read, so not even the
// listing is fetched.
TEST_F(GithubCommands, refuse_malformed_layers_before_sending_and_announce_a_change_answered_out_of_shape) {
  start();
  for (const char* layers : {R"([{"name":"UI","description":"d","order":1}])", R"([["UI","d"]])",
                             R"([[null,"UI","d","x"]])", R"([{"description":"d"}])", R"({"layers":[]})"}) {
    auto answer = call("set_repository_layers", {{"repository", "veskand/quorvel"}, {"layers", json::parse(layers)}});
    // Only the start is compared; the detail after the colon differs with the mistake.
    EXPECT_TRUE(answer.sentence().starts_with("invalid args `layers` for command `set_repository_layers`: "))
        << layers << ": " << answer.sentence();
  }
  EXPECT_TRUE(fake().requests().empty());

  // A layer with a key of its own makes the whole answer unreadable; the list may have been taken.
  const std::string odd = R"({"layers":[{"id":"l1","name":"Schema","description":"SQL","order":1}]})";
  fake().route("GET", "/v1/orgs/o1/repositories/r%2F1/layers", Reply::json(200, odd));
  // Answers 201 where the read answers 200, to show that the sentence carries the status that
  // actually came.
  fake().route("PUT", "/v1/orgs/o1/repositories/r%2F1/layers", Reply::json(201, odd));
  EXPECT_EQ(call("repository_layers", {{"repository", "veskand/quorvel"}}).sentence(),
            "the server answered 200 OK in an unexpected shape");
  EXPECT_TRUE(announced().empty());
  const json one = json::parse(R"([["l1","Schema","SQL"]])");
  EXPECT_EQ(call("set_repository_layers", {{"repository", "veskand/quorvel"}, {"layers", one}}).sentence(),
            "the server answered 201 Created in an unexpected shape");
  // The PUT succeeded although its answer could not be read, so the change is announced all the
  // same; the unreadable read before it was not.
  EXPECT_EQ(announced(), std::vector<std::string>{R"(["settings"])"});
  // A refusal took nothing: nothing is announced.
  fake().route("PUT", "/v1/orgs/o1/repositories/r%2F1/layers", Reply::refusal(422, "A repository has at most 12 layers."));
  EXPECT_EQ(call("set_repository_layers", {{"repository", "veskand/quorvel"}, {"layers", one}}).sentence(),
            "A repository has at most 12 layers.");
  // Still the single announcement from the unreadable PUT, as the list was never cleared.
  EXPECT_EQ(announced().size(), 1u);
}

// The server keeps the layers as the last PUT left them, so a lost change shows in what it holds.
class KeptLayers {
 public:
  // A PUT replaces the list first, then both methods answer with the list as it now stands. A
  // layer without an id gets the next one and keeps it, because the completed list is stored back:
  // a first PUT of Schema yields n1, and a later PUT of n1 plus a new UI yields n2 for UI.
  Reply answer(const Recorded& request) {
    // The lock makes the read and the replacement one step, and lets the test thread call layers()
    // while requests are served.
    std::lock_guard lock(mutex_);
    if (request.method == "PUT") layers_ = json::parse(request.body).at("layers");
    json out = json::array();
    for (std::size_t i = 0; i < layers_.size(); ++i) {
      json layer = layers_[i];
      if (!layer.contains("id")) layer["id"] = "n" + std::to_string(next_++);
      out.push_back({{"id", layer["id"]}, {"name", layer["name"]}, {"description", layer["description"]}});
    }
    layers_ = out;
    return Reply::json(200, json{{"layers", out}}.dump());
  }
  json layers() {
    std::lock_guard lock(mutex_);
    return layers_;
  }

 private:
  std::mutex mutex_;
  json layers_ = json::array();
  int next_ = 1;
};

// Each change is a read followed by a write of the whole list. If the two overlapped, both would
// read an empty list and the later PUT would wipe out the earlier layer, so the service has to run
// them one after the other.
TEST_F(GithubCommands, two_layer_changes_of_one_repository_sent_at_once_both_land) {
  start();
  KeptLayers kept;
  // The handler holds kept by reference, so kept must outlive every request made here.
  fake().handle("/v1/orgs/o1/repositories/r%2F1/layers", [&](const Recorded& r) { return kept.answer(r); });
  auto adding = [&](std::string name) {
    return asio::co_spawn(state()->executor,
                          testing::as_optional(state()->service<state::Github>().change_layers(
                              "veskand/quorvel",
                              [name](const std::vector<core::layers::Layer>& now) {
                                // Builds the new list from the layers just read and appends one
                                // without an id. The callback owns its copy of name, since it runs
                                // after adding has returned.
                                std::vector<core::layers::NewLayer> list;
                                for (const auto& layer : now) list.push_back(core::layers::copy_layer(layer));
                                list.push_back({std::nullopt, name, "Files of " + name});
                                return quorvel::core::Result<std::vector<core::layers::NewLayer>>(std::move(list));
                              })),
                          asio::use_future);
  };
  // Neither call waits: use_future returns at once, so the second change is started before the
  // first result is asked for.
  auto first = adding("Schema");
  auto second = adding("UI");
  auto a = *first.get();
  auto b = *second.get();
  ASSERT_TRUE(a) << a.error().message;
  ASSERT_TRUE(b) << b.error().message;
  EXPECT_EQ(kept.layers().size(), 2u) << kept.layers().dump();
  // The second change read what the first wrote.
  EXPECT_EQ(b->before.size() + a->before.size(), 1u);
  std::vector<std::string> methods;
  for (const auto& r : fake().requests())
    if (r.target.ends_with("/layers")) methods.push_back(r.method);
  // The listing requests are filtered out by their target. Overlapping changes would show up here
  // as two GETs in a row.
  EXPECT_EQ(methods, (std::vector<std::string>{"GET", "PUT", "GET", "PUT"}));
  EXPECT_EQ(announced(), std::vector<std::string>(2, R"(["settings"])"));
}

}  // namespace
}  // namespace quorvel::commands
