#pragma once
// What a reading-order build reads from the fake API server beside its diff's files (the
// repository r1 and the member's settings), and the fake Claude Code's line that answers a question.

#include <string>

#include <nlohmann/json.hpp>

namespace quorvel::testing {

class FakeApi;

// GET "/repositories" with r1 (veskand/api, no context) and GET "/me/settings", under the org.
void serve_build_reads(FakeApi& fake, const std::string& org);

// A "result" line whose structured output is the answer.
std::string answer_line(const nlohmann::ordered_json& answer);

}  // namespace quorvel::testing
