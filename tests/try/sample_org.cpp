// quorvel_sample_org: the fake API server of the tests with a small organisation in it, to look
// around the window without the organisation's server (scripts/try).
//   quorvel_sample_org HOME
// Signs HOME in to it as a member through the development configuration, prints its origin and a
// line feed once it listens, then serves until its standard input closes.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"
#include "support/status_server.hpp"
#include "support/temp_home.hpp"

namespace {

using json = nlohmann::json;
using quorvel::testing::FakeApi;
using quorvel::testing::Reply;

constexpr std::int64_t day = 86'400'000;
const std::string org = "/v1/orgs/o1";

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

struct Person {
  std::string id, name, headline, location, stage;
};

const Person people[] = {{"l-ada", "Ada Byron", "CTO at Lumen Analytics", "London", "connected"},
                         {"l-bo", "Bo Ek", "Head of Payments at Fjord Bank", "Oslo", "warm"},
                         {"l-cy", "Cy Ng", "Founder at Harbour Robotics", "Singapore", "new"}};

const char* const posts[] = {"We are hiring three engineers for the data platform team.",
                             "Our new office in Oslo opened today. Come and say hello!",
                             "Ten years since we started Harbour Robotics in a garage."};

json lead(const Person& p, std::int64_t created) {
  return {{"id", p.id},        {"ownerId", "u1"},           {"linkedinUrl", "https://www.linkedin.com/in/" + p.id.substr(2)},
          {"name", p.name},    {"pictureUrl", nullptr},     {"headline", p.headline},
          {"location", p.location}, {"createdAt", created}, {"removedAt", nullptr},
          {"archivedAt", nullptr}, {"tagIds", json::array()}, {"companyTagIds", json::array()}, {"stage", p.stage}};
}

json activity(const Person& p, const std::string& id, const std::string& text, std::int64_t at) {
  return {{"id", id},
          {"leadId", p.id},
          {"leadName", p.name},
          {"leadUrl", "https://www.linkedin.com/in/" + p.id.substr(2)},
          {"kind", "post"},
          {"url", "https://www.linkedin.com/feed/update/urn:li:activity:" + id},
          {"text", text},
          {"media", {{"images", json::array()}}},
          {"importance", "high"},
          {"tags", json::array()},
          {"createdAt", at},
          {"proposalId", "p-" + id},
          {"proposalStatus", "written"}};
}

json card(const json& activity, const Person& p, std::int64_t at) {
  const std::string id = activity["id"];
  const json proposal = {{"id", "p-" + id},
                         {"activityId", id},
                         {"kind", "comment"},
                         {"status", "written"},
                         {"choices", {{{"id", "c-" + id}, {"position", 1}, {"text", "Congratulations, " + p.name + "!"},
                                       {"reason", "A warm word on a milestone."}, {"pick", true}}}},
                         {"suggestion", {{"reaction", "celebrate"}, {"action", "comment"}, {"reason", "A milestone."}}},
                         {"createdAt", at},
                         {"updatedAt", at}};
  return {{"activity", activity}, {"proposal", proposal}, {"schedules", json::array()},
          {"engagements", json::array()}, {"responses", json::array()}};
}

json idea(const std::string& id, const std::string& group, int position, const std::string& body, std::int64_t at) {
  return {{"id", id},          {"groupId", group},      {"position", position}, {"body", body},
          {"createdBy", "u1"}, {"tags", json::array()}, {"refIds", json::array()}, {"issues", json::array()},
          {"createdAt", at},   {"updatedAt", at}};
}

json issue(const std::string& id, int number, const std::string& title, const std::string& status, std::int64_t at) {
  return {{"id", id},         {"number", number},       {"title", title},       {"description", nullptr},
          {"status", status}, {"priority", "medium"},    {"assigneeId", "u1"},  {"dueOn", nullptr},
          {"labels", json::array()}, {"parent", nullptr}, {"project", nullptr}, {"ideas", json::array()},
          {"subIssues", {{"done", 0}, {"total", 0}}}, {"createdBy", "u1"},     {"startedAt", nullptr},
          {"completedAt", nullptr}, {"createdAt", at},   {"updatedAt", at}};
}

void route_sample(FakeApi& fake) {
  const auto now = now_ms();
  auto answer = [&](const std::string& path, const json& body) { fake.route("GET", path, Reply::json(200, body.dump())); };

  json leads = json::array(), cards = json::array(), candidates = json::array();
  for (std::size_t i = 0; i < std::size(people); ++i) {
    const auto& p = people[i];
    const std::int64_t at = now - static_cast<std::int64_t>(i + 1) * day;
    leads.push_back(lead(p, now - 30 * day + static_cast<std::int64_t>(i) * day));
    const json posted = activity(p, "a" + std::to_string(i + 1), posts[i], at);
    cards.push_back(card(posted, p, at));
    candidates.push_back({{"leadId", p.id}, {"checkedAt", now - day}, {"postedAt", at}, {"lookedUp", true},
                          {"high", 1}, {"medium", 0}, {"tags", json::array()}, {"stage", p.stage}});
    const std::string base = org + "/leads/" + p.id;
    answer(base, leads.back());
    answer(base + "/cost", {{"usd", 0.02}, {"checks", 2}});
    json listed = posted;
    listed.erase("proposalId");
    listed.erase("proposalStatus");
    answer(base + "/activities", {{"activities", {listed}}, {"next", nullptr}});
    answer(base + "/companies", {{"companies", json::array()}});
    answer(base + "/notes", {{"notes", json::array()}});
    answer(base + "/stage", {{"stage", p.stage},       {"reason", {{"rule", "connected"}}}, {"line", "Connected on LinkedIn"},
                             {"since", now - 5 * day}, {"computedAt", now - day},          {"connections", json::array()},
                             {"marks", json::array()}, {"history", json::array()}});
  }

  quorvel::testing::StatusAnswers status;
  status.leads = json{{"leads", leads}}.dump();
  status.runs = R"({"runs":[],"next":null})";
  status.queued = R"({"count":0})";
  status.failed = R"({"count":0})";
  status.writing = R"({"count":0})";
  status.failed_writing = R"({"count":0})";
  status.waiting = R"({"high":3,"medium":0,"low":0})";
  status.snoozed = R"({"high":0,"medium":0,"low":0})";
  status.archived = R"({"high":0,"medium":0,"low":0})";
  quorvel::testing::route_status(fake, "o1", status);
  answer(org + "/runs/candidates", {{"leads", candidates}});

  answer("/v1/me", {{"id", "u1"}, {"email", "ann@example.com"}, {"name", "Ann Lee"}, {"pictureAt", nullptr}});
  answer("/v1/orgs", {{"orgs", {{{"id", "o1"}, {"name", "Northwind Studio"}, {"role", "admin"}}}}});
  answer(org + "/members", {{"members", {{{"userId", "u1"}, {"email", "ann@example.com"}, {"name", "Ann Lee"},
                                           {"pictureAt", nullptr}, {"role", "admin"}, {"createdAt", now - 90 * day}}}}});
  answer(org + "/review/cards", {{"cards", cards}, {"next", nullptr}});
  fake.route("POST", org + "/activities/cards", Reply::json(200, json{{"cards", cards}}.dump()));
  for (const char* tags : {"/lead-tags", "/company-tags", "/content-tags"}) answer(org + tags, {{"tags", json::array()}});

  answer(org + "/idea-groups", {{"groups", {{{"id", "g1"}, {"name", "New"}, {"position", 0}, {"ideas", 2}, {"createdAt", now}},
                                            {{"id", "g2"}, {"name", "Drafting"}, {"position", 1}, {"ideas", 1}, {"createdAt", now}}}}});
  // The board reads each group's ideas in turn.
  const json fresh = {idea("i1", "g1", 0, "What we learnt hiring our first ten engineers", now),
                      idea("i2", "g1", 1, "A recap of the Oslo launch", now)};
  const json drafting = {idea("i3", "g2", 0, "Why we price per seat", now)};
  fake.handle(org + "/ideas", [fresh, drafting](const quorvel::testing::Recorded& r) {
    const bool second = r.target.find("g2") != std::string::npos;
    return Reply::json(200, json{{"ideas", second ? drafting : fresh}, {"next", nullptr}}.dump());
  });
  answer(org + "/channels", {{"channels", {{{"platform", "linkedin"}, {"platformId", "linkedin-north"}, {"displayName", "Northwind"},
                                            {"username", nullptr}, {"profileImageUrl", nullptr}, {"profileUrl", nullptr},
                                            {"connectionStatus", "connected"}, {"owner", nullptr}}}}});
  answer(org + "/publications",
         {{"publications", {{{"id", "p1"}, {"status", "draft"}, {"content", "Hiring is a team sport."},
                             {"channels", {"linkedin-north"}}, {"scheduledAt", nullptr}, {"media", 0},
                             {"createdAt", now - day}, {"updatedAt", now - day}, {"ideaId", nullptr}, {"tags", json::array()}}}},
          {"next", nullptr}});

  const json issues = {issue("is7", 7, "Show the total in the footer", "in_progress", now - 2 * day),
                       issue("is8", 8, "Write the launch post", "todo", now - day)};
  answer(org + "/issues", {{"issues", issues}, {"next", nullptr}});
  for (const auto& one : issues) {
    const std::string id = one["id"];
    answer(org + "/issues/" + id, one);
    answer(org + "/issues/" + id + "/comments", {{"comments", json::array()}, {"next", nullptr}});
  }
  answer(org + "/issue-labels", {{"labels", json::array()}});
  answer(org + "/projects", {{"projects", json::array()}, {"next", nullptr}});
  const json pull = {{"repositoryId", "r1"}, {"owner", "northwind"}, {"name", "site"}, {"number", 118},
                     {"title", "Show the total in the footer"}, {"state", "open"},
                     {"url", "https://github.com/northwind/site/pull/118"}, {"author", {{"login", "grace"}, {"avatarUrl", ""}}},
                     {"headRef", "total"}, {"baseRef", "main"}, {"headSha", "a1b2c3d4e5"}, {"additions", 2}, {"deletions", 1},
                     {"changedFiles", 1}, {"createdAt", now - day}, {"updatedAt", now - day}};
  answer(org + "/issues/is7/pulls", {{"pulls", {{{"repositoryId", "r1"}, {"owner", "northwind"}, {"name", "site"}, {"number", 118},
                                                  {"linkedBy", "u1"}, {"linkedAt", now - day}, {"pull", pull}}}},
                                     {"problem", nullptr}});
  answer(org + "/issues/is8/pulls", {{"pulls", json::array()}, {"problem", nullptr}});
  answer(org + "/repositories/r1/pulls/118/diffs", {{"diffs", json::array()}});
  answer(org + "/repositories/r1/pulls/118/annotations", {{"annotations", json::array()}});
  // What the start and the workers ask besides: nothing archived, no secret, no work to lease.
  answer(org + "/leads?archived=true&limit=50", {{"leads", json::array()}, {"total", 0}, {"next", nullptr}});
  answer(org + "/secrets/apify-token", nullptr);
  fake.route("PUT", org + "/me/settings", Reply::json(200, R"({"timeZone":"Etc/UTC"})"));
  fake.route("POST", org + "/proposals/lease", Reply::no_content());
  fake.route("POST", org + "/diffs/lease", Reply::no_content());
  fake.websocket(org + "/changes", quorvel::testing::WsScript{});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quorvel_sample_org HOME\n");
    return 2;
  }
  try {
    // With the control routes, as quorvel_fake_api: /_fake/requests lists what the window asked.
    FakeApi fake(FakeApi::Options{.control = true});
    route_sample(fake);
    quorvel::testing::signed_in_home(argv[1], fake.origin(), {.token = "sample-token", .org = "o1"});
    std::cout << fake.origin() << "\n" << std::flush;
    char buf[256];
    while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvel_sample_org: %s\n", e.what());
    return 1;
  }
  return 0;
}
