#pragma once
// The API server's answers that a signed-in window reads on its start and on the agent's first turn,
// for the window tests that talk to the agent: no leads, tags, knowledge, repositories or skills, and
// the member's settings.

#include <string>

#include "support/fake_api.hpp"

namespace quorvel::testing {

// `org` is the organisation's path, "/v1/orgs/o1".
inline void route_agent_start(FakeApi& fake, const std::string& org) {
  fake.route("GET", org + "/leads/all", Reply::json(200, R"({"leads":[]})"));
  fake.route("GET", org + "/runs/candidates", Reply::json(200, R"({"leads":[]})"));
  fake.route("GET", org + "/tags", Reply::json(200, R"({"tags":[]})"));
  fake.route("GET", org + "/me/settings",
             Reply::json(200, R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,)"
                              R"("scheduling":true,"advanced":false,"timeZone":"UTC","folders":[],"instructions":null,)"
                              R"("pace":{"minGapMinutes":10,"maxGapMinutes":20,"strikes":0}})"));
  fake.route("GET", org + "/knowledge", Reply::json(200, R"({"files":[],"links":[]})"));
  fake.route("GET", org + "/repositories", Reply::json(200, R"({"repositories":[]})"));
  fake.route("GET", org + "/skills", Reply::json(200, R"({"skills":[]})"));
}

}  // namespace quorvel::testing
