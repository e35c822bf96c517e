/*
 * Scripts two GET answers on the fake server and builds a result line, all as compact JSON.
 */
#include "support/diff_builds.hpp"

#include "support/fake_api.hpp"

namespace quorvel::testing {

// The org goes into the path as it stands, while model and effort are spliced into JSON text
// unescaped, so they must hold no quotes or backslashes.
void serve_build_reads(FakeApi& fake, const std::string& org, const std::string& model, const std::string& effort) {
  const std::string under = "/v1/orgs/" + org;
  fake.route("GET", under + "/repositories",
             Reply::json(200, R"({"repositories":[{"id":"r1","owner":"veskand","name":"api","description":"The API.",)"
                              R"("context":null,"createdAt":1,"updatedAt":1}]})"));
  fake.route("GET", under + "/me/settings",
             Reply::json(200, R"({"model":")" + model + R"(","effort":")" + effort +
                                  R"(","autoReact":false,"autoRepost":false,)"
                                  R"("scheduling":true,"advanced":false,"timeZone":"UTC",)"
                                  R"("pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0},"folders":[],"instructions":null})"));
}

std::string answer_line(const nlohmann::ordered_json& answer) {
  // dump() without an indent escapes newlines inside strings, so the answer stays on one line.
  return nlohmann::ordered_json{{"type", "result"}, {"is_error", false}, {"structured_output", answer}}.dump();
}

}  // namespace quorvel::testing
