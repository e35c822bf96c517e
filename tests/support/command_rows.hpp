#pragma once
// Tables of a domain's commands against the fake API server, checked the same way in every domain:
// the one request each command sends, its answer and the topics it announces, or what it says when
// the server has no such thing.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"

namespace quorvel::testing {

class AppHarness;

struct SentRow {
  const char* command;
  nlohmann::ordered_json payload;
  const char* method;
  std::string path;    // as the server routes it
  std::string target;  // as it was sent, with its query
  std::string body;    // "" for none
  Reply reply;
  std::string answer;
  std::vector<std::string> topics;
};

// Each row routed, called and checked: exactly one request, sent as the row says with the session's
// token, the answer as written and the topics announced.
void expect_sent_rows(AppHarness& harness, const std::vector<SentRow>& rows, const std::string& token = "t");

struct NotFoundRow {
  const char* command;
  nlohmann::ordered_json payload;
  const char* method;
  std::string path;
  std::optional<std::string> sentence;  // none: the answer false
};

// Each row's path answered 404 with "The server has no such thing.": the command fails with the row's
// sentence, or answers false where none is given; nothing is announced and the session is kept.
void expect_not_found_rows(AppHarness& harness, const std::vector<NotFoundRow>& rows);

}  // namespace quorvel::testing
