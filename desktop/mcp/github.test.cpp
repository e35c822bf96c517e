/*
 * Runs the GitHub tools against a fake API and checks both sides of a call: what it answers and
 * which requests it sent. A fixture test routes a reply for a method and target, calls a tool
 * through answer (its result), failure (its error sentence) or ask (either one, with the error's
 * code), then reads the requests the fake recorded. Routes and recordings last through a test, so
 * a test that counts requests clears the recordings first, and routing the same target again
 * replaces its reply. change_layer and the tool listing are tested without the fake.
 */
#include "mcp/github.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/layers.hpp"
#include "mcp/requests.hpp"
#include "mcp/router.hpp"
#include "support/fake_api.hpp"
#include "support/golden.hpp"
#include "support/tool_calls.hpp"

namespace quorvel::mcp {
namespace {

using Json = nlohmann::ordered_json;
using testing::Reply;

// Built on the first call and kept until the program ends, so the reference stays good for a
// harness that holds only this function's address.
const Router& github_router() {
  static const Router router = github_tool_router();
  return router;
}

class GithubTools : public ::testing::Test, protected testing::ToolHarness {
 protected:
  GithubTools() : ToolHarness(&github_router) {}
  // The org id here is the `o1` in each target routed below; change one and the tools ask for
  // targets that have no reply.
  void SetUp() override { start(R"({"token":"t","org":"o1"})"); }

  // Bodies come back in the order they were sent, with their members in the order written. An
  // empty body would make Json::parse throw, so the token test, which expects DELETE with no body,
  // reads the raw requests instead.
  std::vector<Json> sent_bodies(const std::string& method, const std::string& target) {
    std::vector<Json> out;
    for (const auto& r : fake().requests())
      if (r.method == method && r.target == target) out.push_back(Json::parse(r.body));
    return out;
  }
};

// An answer whose compact text is exactly `characters` code points, `wide` of them two-byte ones.
std::string answer_of(std::size_t characters, std::size_t wide) {
  // The frame is 17 characters, so answer_of(100000, 5000) holds 5000 two-byte letters and 94983
  // of `a`: 100000 code points in 105000 bytes. `characters` must be at least 17 + `wide`, or the
  // unsigned subtraction below wraps round to a huge length.
  const std::string frame = R"({"data":{"t":""}})";
  std::string text;
  for (std::size_t i = 0; i < wide; ++i) text += "\xc3\xa9";
  text += std::string(characters - frame.size() - wide, 'a');
  return R"({"data":{"t":")" + text + R"("}})";
}

TEST_F(GithubTools, query_github_sends_the_document_and_its_variables_unchanged) {
  fake().route("POST", "/v1/orgs/o1/github/graphql", Reply::json(200, R"({"data":{"viewer":null}})"));
  // Variables left out and variables given as null both go out as an explicit null. The last case
  // puts `z` before `a`, an order that sorting would reverse, and its mutation is sent like any
  // other document: judging it is left to the server.
  const std::vector<std::pair<Json, Json>> cases{
      {{{"query", "{ viewer { login } }"}}, {{"query", "{ viewer { login } }"}, {"variables", nullptr}}},
      {{{"query", "q"}, {"variables", nullptr}}, {{"query", "q"}, {"variables", nullptr}}},
      {{{"query", "mutation { x }"}, {"variables", {{"z", 1}, {"a", {{"b", true}}}}}},
       {{"query", "mutation { x }"}, {"variables", {{"z", 1}, {"a", {{"b", true}}}}}}},
  };
  for (const auto& [arguments, body] : cases) {
    // Without this the second case would find two bodies and fail the count of one.
    fake().forget_requests();
    EXPECT_EQ(answer("query_github", arguments), Json::parse(R"({"data":{"viewer":null}})"));
    auto bodies = sent_bodies("POST", "/v1/orgs/o1/github/graphql");
    ASSERT_EQ(bodies.size(), 1u) << arguments.dump();
    // Compared as text, so the order of the members counts as well as their values.
    EXPECT_EQ(bodies[0].dump(), body.dump());
  }
}

TEST_F(GithubTools, query_github_answers_data_and_only_errors_that_exist) {
  // An empty `errors` is left out like an absent one, while an absent `data` is answered as null.
  // Other members, such as `extensions`, are dropped, and `data` may be any value, here even a
  // list.
  const std::vector<std::pair<std::string, Json>> cases{
      {R"({"data":{"a":1}})", {{"data", {{"a", 1}}}}},
      {R"({"data":{"a":1},"errors":[]})", {{"data", {{"a", 1}}}}},
      {R"({"errors":[{"message":"m","path":["x"],"type":"NOT_FOUND"}]})",
       {{"data", nullptr}, {"errors", Json::array({{{"message", "m"}, {"path", {"x"}}, {"type", "NOT_FOUND"}}})}}},
      {R"({"extensions":{"cost":1},"data":[1]})", {{"data", {1}}}},
      {R"({})", {{"data", nullptr}}},
  };
  for (const auto& [answered, expected] : cases) {
    fake().route("POST", "/v1/orgs/o1/github/graphql", Reply::json(200, answered));
    EXPECT_EQ(answer("query_github", {{"query", "q"}}).dump(), expected.dump()) << answered;
  }
}

TEST_F(GithubTools, query_github_refuses_an_answer_past_the_ceiling_counted_in_characters) {
  struct Case {
    std::size_t characters;
    std::size_t wide;
    bool passes;
  };
  // The ceiling itself passes and one more is refused. The pairs with 5000 wide letters show that
  // code points are counted: 100000 of them take 105000 bytes and still pass.
  for (const Case& c : {Case{100000, 0, true}, Case{100000, 5000, true}, Case{100001, 0, false},
                        Case{100001, 5000, false}}) {
    fake().route("POST", "/v1/orgs/o1/github/graphql", Reply::json(200, answer_of(c.characters, c.wide)));
    if (c.passes) {
      // size() counts bytes, so each wide letter adds one to the number of characters.
      EXPECT_EQ(answer("query_github", {{"query", "q"}}).dump().size(), c.characters + c.wide);
    } else {
      // Both refusals give 100001, though the answer with wide letters is 105001 bytes long.
      EXPECT_EQ(failure("query_github", {{"query", "q"}}),
                "GitHub answered 100001 characters, more than the 100000 that can be read at once: ask again for "
                "fewer items (`first`), fewer fields, or a file's part rather than all of it");
    }
  }
}

TEST_F(GithubTools, query_github_names_what_did_not_fit_in_an_answer_of_another_shape) {
  // The first four aren't objects at all, so the reason names the whole struct; the last is an
  // object with one wrong member, and the reason is about that member. A bare null is refused
  // here, while an empty object is a good answer with null data.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"null", "invalid type: null, expected struct GithubAnswer"},
      {R"("text")", R"(invalid type: string "text", expected struct GithubAnswer)"},
      {"12", "invalid type: integer `12`, expected struct GithubAnswer"},
      {"true", "invalid type: boolean `true`, expected struct GithubAnswer"},
      {R"({"errors":{"message":"m"}})", "invalid type: map, expected a sequence"},
  };
  for (const auto& [answered, reason] : cases) {
    fake().route("POST", "/v1/orgs/o1/github/graphql", Reply::json(200, answered));
    EXPECT_EQ(failure("query_github", {{"query", "q"}}), "GitHub answered in a shape it never does: " + reason);
  }
}

TEST_F(GithubTools, query_github_passes_the_server_refusal_on_and_reads_no_stranger_key) {
  fake().route("POST", "/v1/orgs/o1/github/graphql", Reply::refusal(400, "only queries are relayed"));
  EXPECT_EQ(failure("query_github", {{"query", "mutation { x }"}}), "only queries are relayed");
  // Drops the request that the server refused, so that the check for no requests at the end speaks
  // only for the two calls below.
  fake().forget_requests();
  auto refused = ask("query_github", {{"query", "q"}, {"vars", Json::object()}});
  ASSERT_FALSE(refused.ok());
  // -32602 is JSON-RPC's code for invalid params: the arguments failed to parse, so the tool never
  // ran. A refusal by the server comes back as a failure of the tool instead.
  EXPECT_EQ(refused.error().code, -32602);
  EXPECT_EQ(refused.error().message,
            "failed to deserialize parameters: unknown field `vars`, expected `query` or `variables`");
  // A list is valid JSON but not an object of variables by name, so it is refused before a request
  // is made.
  auto not_object = ask("query_github", {{"query", "q"}, {"variables", Json::array()}});
  ASSERT_FALSE(not_object.ok());
  EXPECT_TRUE(fake().requests().empty());
}

// Layers A, B, C as read, and what the list to write holds after one change, by name.
std::vector<core::layers::Layer> abc() {
  // Each is id, name, description. The ids are lower case and the names upper case, so a lookup by
  // the wrong one finds nothing.
  return {{"a", "A", "da"}, {"b", "B", "db"}, {"c", "C", "dc"}};
}

std::string names_of(const std::vector<core::layers::NewLayer>& layers) {
  std::string out;
  for (const auto& layer : layers) out += layer.name;
  return out;
}

TEST(ChangeLayer, moves_renames_and_rewrites_one_layer_keeping_every_id) {
  struct Case {
    const char* id;
    std::optional<core::json::usize> place;
    std::optional<std::string> name;
    std::string order;
  };
  // The place counts in the list without the moved layer: taking `a` out leaves BC, and place 2 is
  // index 1 there, which gives BAC. Place 3 is the end, and so are 7 and 0. With no place the
  // layer goes back to its old index, so `b` stays in the middle.
  const std::vector<Case> cases{
      {"c", 1, {}, "CAB"}, {"a", 2, {}, "BAC"}, {"a", 3, {}, "BCA"}, {"a", 7, {}, "BCA"},
      {"a", 0, {}, "BCA"}, {"b", {}, "Bee", "ABeeC"}, {"b", {}, {}, "ABC"},
  };
  for (const Case& c : cases) {
    auto changed = github::change_layer(abc(), c.id, c.place, c.name, std::nullopt);
    ASSERT_TRUE(changed) << c.id;
    // The 99 only labels a case without a place in the failure message.
    EXPECT_EQ(names_of(*changed), c.order) << c.id << " " << c.place.value_or(99);
    for (const auto& layer : *changed) EXPECT_TRUE(layer.id.has_value());
  }
  auto described = github::change_layer(abc(), "b", std::nullopt, std::nullopt, "new");
  ASSERT_TRUE(described);
  EXPECT_EQ((*described)[1].description, "new");
  EXPECT_EQ((*described)[1].id, "b");
  // Ids are compared with their case, so "B" is not the layer "b". An empty list has no layer to
  // change either, and both give no list rather than an unchanged one.
  EXPECT_FALSE(github::change_layer(abc(), "B", 1, std::nullopt, std::nullopt));
  EXPECT_FALSE(github::change_layer({}, "a", std::nullopt, std::nullopt, std::nullopt));
}

TEST(GithubToolListing, is_pinned_with_its_descriptions_and_schemas) {
  Json listed = list_tools(github_tool_router());
  // The golden text holds each tool's description and schema, so rewording a field's description
  // in the header fails this test until the golden file is updated too.
  testing::expect_golden("desktop/golden/mcp.github_tools.json", listed.dump(2) + "\n");
  EXPECT_EQ(github_tool_router().size(), 11u);
  // Each tool must also be found by name in the general router; adding one to the GitHub router
  // alone isn't enough.
  for (const auto& tool : listed["tools"]) EXPECT_NE(general_router().find(tool["name"].get<std::string>()), nullptr);
}

// The owner and name are capitalised here while the calls below write them otherwise, so finding
// the repository depends on a match that ignores case.
constexpr const char* repositories =
    R"({"repositories":[{"id":"r1","owner":"Veskand","name":"Quorvel","description":"d","context":"c",)"
    R"("createdAt":1,"updatedAt":2}]})";

// Members stand in the order id, name, description with no spaces, because tests compare this text
// with a compact dump of the answer.
std::string layer_json(const std::string& id, const std::string& name) {
  return R"({"id":")" + id + R"(","name":")" + name + R"(","description":"d)" + name + R"("})";
}

std::string layers_of(const std::vector<std::string>& names) {
  std::string out = R"({"layers":[)";
  // A layer's name doubles as its id, except "D", the one being added, which gets the id "new" as
  // if the server had just given it.
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + layer_json(names[i] == "D" ? "new" : names[i], names[i]);
  return out + "]}";
}

class GithubLayerTools : public GithubTools {
 protected:
  void SetUp() override {
    // The base starts the harness. The list is routed for every test here because the layer tools
    // are given a repository's name and need its id, `r1`, for their targets.
    GithubTools::SetUp();
    fake().route("GET", "/v1/orgs/o1/repositories", Reply::json(200, repositories));
  }
  void layers_are(const std::vector<std::string>& names) {
    fake().route("GET", "/v1/orgs/o1/repositories/r1/layers", Reply::json(200, layers_of(names)));
  }
  // The names of the layers written, and whether each carried its id.
  std::vector<std::string> written() {
    // A star marks a layer sent without an id, that is, a new one. Reading clears the recordings,
    // so a second call gives an empty list, and the bodies must be taken with sent_bodies first if
    // they are needed too.
    std::vector<std::string> out;
    for (const Json& body : sent_bodies("PUT", "/v1/orgs/o1/repositories/r1/layers"))
      for (const Json& layer : body["layers"])
        out.push_back(layer["name"].get<std::string>() + (layer.contains("id") ? "" : "*"));
    fake().forget_requests();
    return out;
  }
};

TEST_F(GithubLayerTools, adding_places_the_new_layer_and_answers_it_with_its_id) {
  struct Case {
    Json place;
    std::vector<std::string> order;
  };
  // With three layers, place 3 lands before `c` and place 4 is the end; 9, 0 and no place give the
  // end as well. Here null means that the argument is left out.
  const std::vector<Case> cases{
      {1, {"D*", "a", "b", "c"}}, {3, {"a", "b", "D*", "c"}}, {4, {"a", "b", "c", "D*"}},
      {9, {"a", "b", "c", "D*"}}, {0, {"a", "b", "c", "D*"}}, {nullptr, {"a", "b", "c", "D*"}},
  };
  layers_are({"a", "b", "c"});
  // The reply has D second whatever place was asked for, so the tool must pick the new layer out
  // of the reply rather than look where it put it.
  fake().route("PUT", "/v1/orgs/o1/repositories/r1/layers", Reply::json(200, layers_of({"a", "D", "b", "c"})));
  for (const Case& c : cases) {
    Json arguments{{"repository", "veskand/QUORVEL"}, {"name", "D"}, {"description", "dD"}};
    if (!c.place.is_null()) arguments["place"] = c.place;
    EXPECT_EQ(answer("add_repository_layer", arguments).dump(), layer_json("new", "D")) << c.place;
    EXPECT_EQ(written(), c.order) << c.place;
  }
  layers_are({});
  fake().route("PUT", "/v1/orgs/o1/repositories/r1/layers", Reply::json(200, layers_of({"D"})));
  EXPECT_EQ(answer("add_repository_layer", {{"repository", "veskand/quorvel"}, {"name", "D"}, {"description", "dD"},
                                            {"place", 5}})["id"], "new");
  EXPECT_EQ(written(), std::vector<std::string>{"D*"});
  // The write succeeds but its reply lacks the new layer, so there is no id to answer with and the
  // call fails after the list was saved.
  layers_are({"a"});
  fake().route("PUT", "/v1/orgs/o1/repositories/r1/layers", Reply::json(200, layers_of({"a"})));
  EXPECT_EQ(failure("add_repository_layer", {{"repository", "veskand/quorvel"}, {"name", "D"}, {"description", "x"}}),
            "the layer was saved without an id");
  // Six cases, the empty repository and the call that failed after its write make 6 + 1 + 1 = 8: a
  // saved change is announced even when the call then fails.
  EXPECT_EQ(announced_since().size(), 8u);
}

TEST_F(GithubLayerTools, update_edit_and_remove_write_the_whole_list_back_or_nothing) {
  layers_are({"a", "b", "c"});
  fake().route("PUT", "/v1/orgs/o1/repositories/r1/layers", Reply::json(200, layers_of({"c", "a", "b"})));
  EXPECT_EQ(answer("update_repository_layer", {{"repository", "veskand/quorvel"}, {"layer", "c"}, {"place", 1}}).dump(),
            layer_json("c", "c"));
  EXPECT_EQ(written(), (std::vector<std::string>{"c", "a", "b"}));
  // A null name counts as left out: the layer keeps its name and its place, and the same list is
  // written back.
  answer("update_repository_layer", {{"repository", "veskand/quorvel"}, {"layer", "b"}, {"name", nullptr}});
  EXPECT_EQ(written(), (std::vector<std::string>{"a", "b", "c"}));

  const std::string no_layer = "no layer B in this repository: its layers' ids are in list_repository_layers";
  for (const char* tool : {"update_repository_layer", "remove_repository_layer"})
    EXPECT_EQ(failure(tool, {{"repository", "veskand/quorvel"}, {"layer", "B"}}), no_layer) << tool;
  // The edits are empty, yet the failure is about the layer.
  EXPECT_EQ(failure("edit_repository_layer", {{"repository", "veskand/quorvel"}, {"layer", "B"}, {"edits", Json::array()}}),
            no_layer);

  fake().route("GET", "/v1/orgs/o1/repositories/r1/layers",
               Reply::json(200, R"({"layers":[{"id":"a","name":"A","description":"SQL, SQL and more"}]})"));
  EXPECT_EQ(failure("edit_repository_layer", {{"repository", "veskand/quorvel"}, {"layer", "a"},
                                              {"edits", {{{"old", "SQL"}, {"new", "Go"}}}}}),
            "Edit 1's old text is in it 2 times: give more of the text around it, or set all.");
  // The first edit fits and the second doesn't. Edits are made in turn but saved together, so one
  // that fails leaves the description as it was.
  EXPECT_EQ(failure("edit_repository_layer",
                    {{"repository", "veskand/quorvel"}, {"layer", "a"},
                     {"edits", {{{"old", "more"}, {"new", "less"}}, {{"old", "gone"}, {"new", "x"}}}}}),
            "Edit 2's old text isn't in it: read it again, and give the piece exactly as it stands.");
  // Covers each failure since the last reading: neither an unknown layer nor a failed edit writes
  // the list.
  EXPECT_EQ(written(), std::vector<std::string>{});
  Json edited = answer("edit_repository_layer", {{"repository", "veskand/quorvel"}, {"layer", "a"},
                                                 {"edits", {{{"old", "SQL"}, {"new", "Go"}, {"all", true}}}}});
  EXPECT_TRUE(edited.contains("hunks"));
  auto bodies = sent_bodies("PUT", "/v1/orgs/o1/repositories/r1/layers");
  ASSERT_EQ(bodies.size(), 1u);
  // Converting to nlohmann::json sorts the members, so this compares values whatever order they
  // were sent in.
  EXPECT_EQ(nlohmann::json(bodies[0]), nlohmann::json::parse(R"({"layers":[{"id":"a","name":"A","description":"Go, Go and more"}]})"));
  fake().forget_requests();

  // Removing a layer writes the list without it, so removing the last one sends an empty list with
  // PUT, not a DELETE.
  fake().route("PUT", "/v1/orgs/o1/repositories/r1/layers", Reply::json(200, R"({"layers":[]})"));
  EXPECT_EQ(answer("remove_repository_layer", {{"repository", "veskand/quorvel"}, {"layer", "a"}}),
            Json({{"removed", true}}));
  bodies = sent_bodies("PUT", "/v1/orgs/o1/repositories/r1/layers");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].dump(), R"({"layers":[]})");
}

TEST_F(GithubLayerTools, a_negative_place_or_a_stranger_key_is_refused_before_the_list_is_read) {
  // A place must be a whole number from 0 up, so -1 and 1.5 fail while the arguments are parsed,
  // unlike 0 and 9, which are taken as the end.
  for (const Json& arguments : {Json{{"repository", "veskand/quorvel"}, {"name", "D"}, {"description", "d"}, {"place", -1}},
                                Json{{"repository", "veskand/quorvel"}, {"name", "D"}, {"description", "d"}, {"place", 1.5}}}) {
    auto refused = ask("add_repository_layer", arguments);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, -32602);
  }
  auto refused = ask("remove_repository_layer", {{"repository", "veskand/quorvel"}, {"layer", "a"}, {"id", "a"}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message,
            "failed to deserialize parameters: unknown field `id`, expected `repository` or `layer`");
  // Not even the list of repositories was asked for, as parsing comes before any lookup.
  EXPECT_TRUE(fake().requests().empty());
}

TEST_F(GithubLayerTools, repositories_are_listed_kept_and_removed_by_reference) {
  EXPECT_EQ(answer("list_repositories", Json::object())["repositories"][0]["id"], "r1");
  constexpr const char* stored =
      R"({"id":"r1","owner":"Veskand","name":"Quorvel","description":"new","context":null,"createdAt":1,"updatedAt":3})";
  fake().route("POST", "/v1/orgs/o1/repositories", Reply::json(201, stored));
  fake().route("PUT", "/v1/orgs/o1/repositories/r1", Reply::json(200, stored));
  fake().route("DELETE", "/v1/orgs/o1/repositories/r1", Reply::json(200, "{}"));
  fake().route("DELETE", "/v1/orgs/o1/repositories/r2", Reply::refusal(404, "not found"));
  fake().forget_requests();
  // The reference is sent exactly as given, spaces included, with no check of its form here; the
  // server decides what it names.
  EXPECT_EQ(answer("add_repository", {{"repository", " not a/reference "}, {"description", "new"}})["context"], nullptr);
  EXPECT_EQ(sent_bodies("POST", "/v1/orgs/o1/repositories")[0].dump(),
            R"({"repository":" not a/reference ","description":"new","context":null})");
  // Updating and removing resolve the reference themselves: a web address with a deeper path, and
  // below it the SSH form ending in `.git`, both lead to `r1`.
  EXPECT_EQ(answer("update_repository", {{"repository", "https://www.github.com/veskand/quorvel/pull/3"},
                                         {"description", "new"}})["context"],
            nullptr);
  EXPECT_EQ(sent_bodies("PUT", "/v1/orgs/o1/repositories/r1")[0].dump(), R"({"description":"new","context":null})");
  EXPECT_EQ(answer("remove_repository", {{"repository", "git@github.com:veskand/quorvel.git"}}),
            Json({{"removed", true}}));
  // The repository is listed when looked up but answers 404 when deleted, as if someone else had
  // removed it in between. The failure says it isn't listed, naming the reference without its
  // outer spaces.
  fake().route("GET", "/v1/orgs/o1/repositories",
               Reply::json(200, R"({"repositories":[{"id":"r2","owner":"veskand","name":"gone","description":"d",)"
                                R"("createdAt":1,"updatedAt":2}]})"));
  EXPECT_EQ(failure("remove_repository", {{"repository", " veskand/gone "}}),
            "the org lists no repository veskand/gone: list_repositories gives those it does");
}

TEST_F(GithubTools, the_token_is_saved_trimmed_removed_when_blank_and_never_answered) {
  fake().route("PUT", "/v1/orgs/o1/secrets/github-token", Reply::json(200, R"({"hint":"ghp_…9"})"));
  fake().route("DELETE", "/v1/orgs/o1/secrets/github-token", Reply::json(200, "{}"));
  struct Case {
    const char* token;
    std::string request;
  };
  // Whitespace around a token is trimmed first, so one made only of blanks counts as empty and
  // removes the saved token. DELETE has no body, hence the space that ends its expected text.
  const std::vector<Case> cases{
      {"  ghp_secret123\n", R"(PUT {"value":"ghp_secret123"})"},
      {"", "DELETE "},
      {" \t ", "DELETE "},
  };
  for (const Case& c : cases) {
    // Saving and removing answer the same message, and the hint in the server's reply isn't passed
    // on.
    EXPECT_EQ(answer("set_github_token", {{"token", c.token}}), Json({{"message", "Saved."}}));
    auto requests = fake().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method + " " + requests[0].body, c.request);
    fake().forget_requests();
  }
  // Refused before anything is sent: a link, with or without its scheme, and a token with a space
  // or tab inside, which trimming the ends can't mend.
  for (const auto& [token, sentence] : std::vector<std::pair<std::string, std::string>>{
           {"https://github.com/settings", "that looks like a link, not a GitHub token"},
           {"github.com/x", "that looks like a link, not a GitHub token"},
           {"ghp_a b", "a GitHub token has no spaces in it"},
           {"ghp_a\tb", "a GitHub token has no spaces in it"}}) {
    EXPECT_EQ(failure("set_github_token", {{"token", token}}), sentence);
  }
  EXPECT_TRUE(fake().requests().empty());
  // The log is searched for a piece of the token saved in the first case, since a token must not
  // reach it.
  EXPECT_EQ(log_text().find("secret123"), std::string::npos);
}
}  // namespace
}  // namespace quorvel::mcp
