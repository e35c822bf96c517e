/*
 * Turns one leased proposal into one post to the server, an answer or a failure. write_proposal
 * gathers the past, reads the member's knowledge and the offered skills, builds a question from
 * them and hands it to attempt, which asks the engine and checks what comes back. The question and
 * the attempt records then form the transcript sent along with the result. The stage decides who
 * hears of an error: one from gathering goes back to the caller alone, one from reading knowledge
 * or from the attempts is posted to the proposal's fail path.
 */
#include "writer/write.hpp"

#include "agent/args.hpp"
#include "agent/assistant.hpp"
#include "agent/question.hpp"
#include "transport/cloud.hpp"
#include "core/transcripts.hpp"
#include "integrations/post_pictures.hpp"
#include "knowledge/folders.hpp"
#include "knowledge/store.hpp"
#include "transport/api.hpp"
#include "runtime/blocking.hpp"
#include "skills/store.hpp"
#include "writer/engagement.hpp"
#include "writer/gather.hpp"
#include "writer/prompt.hpp"

namespace quorvel::writer {
namespace {

namespace fs = std::filesystem;
namespace transcript = core::transcript;
using json = nlohmann::ordered_json;
using Written = core::Result<void, WriteError>;

// Made outside the coroutine, as run_failure is: GCC 12 warns on the variant built inside it.
[[gnu::noinline]] Written write_failure(WriteError error) { return core::fail(std::move(error)); }

// Goes through text: the core codec writes the record and ordered_json parses it back, so the
// record keeps the codec's form and key order inside a larger body.
template <class T>
json as_json(const T& record) {
  return json::parse(core::json::write_text(record));
}

// What the engine may read: the member's material and folders here, and the organisation's skills.
struct Material {
  assistant::KnowledgeView view;
  std::vector<fs::path> folders;  // the member's folders the engine may read here, in their order
};

// The folders come first because the view is built from them, and they are moved into the result
// only after that call.
core::Result<Material> read_material(const knowledge::Store& store) {
  auto folders = knowledge::usable_folders(store);
  QV_TRY(auto view, assistant::knowledge_view(store, folders));
  return Material{std::move(view), std::move(folders)};
}

std::vector<std::string> path_texts(const std::vector<fs::path>& paths) {
  std::vector<std::string> out;
  for (const auto& path : paths) out.push_back(agent::path_text(path));
  return out;
}

// An absent optional is written as null and its key stays: an answer without a summary still sends
// "summary": null, so the body has the same ten keys each time.
json answer_body(const Leased& leased, const engagement::AcceptedAnswer& answer, const transcript::Stored& stored,
                 const StrategyBrief& brief) {
  json choices = json::array();
  for (const auto& choice : answer.choices) choices.push_back(json{{"text", choice.text}, {"reason", choice.reason}});
  json body = json::object();
  body["lease"] = leased.lease;
  body["summary"] = answer.summary ? json(*answer.summary) : json(nullptr);
  body["suggestion"] = answer.suggestion ? as_json(*answer.suggestion) : json(nullptr);
  body["choices"] = std::move(choices);
  body["pick"] = answer.pick;
  body["importance"] = answer.importance ? json(std::string(core::json::to_word(*answer.importance))) : json(nullptr);
  body["tagIds"] = answer.tag_ids;
  body["transcript"] = as_json(stored);
  body["strategyId"] = brief.org_version ? json(*brief.org_version) : json(nullptr);
  body["memberStrategyId"] = brief.member_version ? json(*brief.member_version) : json(nullptr);
  return body;
}

// Sends the answer or the failure; a conflict means the server settled the proposal already.
awaitable<Written> report(const cloud::Scope& scope, const std::string& path, const json& body) {
  // The path and body are references held across this wait, so the caller keeps both alive until
  // it ends.
  auto sent = co_await remote::post_or_conflict<json>(scope, path, body);
  if (!sent) co_return write_failure(WriteError::message(std::move(sent).error().message));
  co_return Written{};
}

// The result tells whether the report went through, not how the write went: a refused answer whose
// report is taken ends as a success. Without a transcript its key holds null.
awaitable<Written> report_failure(const cloud::Scope& scope, const Leased& leased, const WriteError& error,
                                  const std::optional<transcript::Stored>& stored) {
  json body = json::object();
  body["lease"] = leased.lease;
  body["error"] = error.sentence;
  body["transcript"] = stored ? as_json(*stored) : json(nullptr);
  const std::string path = "/proposals/" + remote::encode(leased.proposal.id) + "/fail";
  co_return co_await report(scope, path, body);
}

// The attempts, at most two; the accepted answer, or the error the failure report carries.
struct Attempts {
  std::vector<transcript::StoredAttempt> records;
  std::optional<engagement::AcceptedAnswer> accepted;
  std::optional<WriteError> error;
};

// Returns with exactly one of accepted and error set, which the caller relies on when it
// dereferences error. The parameters are references used after suspensions, so they must outlive
// the whole wait.
awaitable<Attempts> attempt(const agent::question::Question& question, const std::vector<engagement::SelfCheck>& checks,
                            const Leased& leased, const engagement::Judging& judging,
                            const core::strategy::brief::Brief& brief) {
  Attempts out;
  // A first answer refused and a second accepted leaves two records, refused then accepted, and no
  // error, since the error is set for a refusal only when n is 2.
  for (int n = 1; n <= 2; ++n) {
    auto asked = co_await agent::question::ask(question);
    if (!asked.answer) {
      // An engine failure ends the loop even on the first pass; only a refused answer gets the
      // second one.
      const std::string reason = asked.answer.error().text();
      out.records.push_back(transcript::StoredAttempt{transcript::Outcome::failed, reason, std::move(asked.messages)});
      out.error = WriteError::engine(reason);
      co_return out;
    }
    auto read = engagement::read_answer(*asked.answer, checks, leased.proposal.kind, judging);
    // Empty means accepted. The lint runs only on an answer that could be read, so the reason
    // comes from one check or the other.
    std::optional<std::string> reason;
    if (!read) reason = read.error().message;
    if (read) reason = engagement::lint_choices(*read, brief);
    if (!reason) {
      out.records.push_back(transcript::StoredAttempt{transcript::Outcome::accepted, std::nullopt, std::move(asked.messages)});
      out.accepted = std::move(read).value();
      co_return out;
    }
    out.records.push_back(transcript::StoredAttempt{transcript::Outcome::refused, *reason, std::move(asked.messages)});
    // The same question once more; after the second refusal, its reason is the failure's.
    if (n == 2) out.error = WriteError::refused(*reason);
  }
  co_return out;
}

}  // namespace

agent::RunLimits& question_limits() { return agent::question::limits(); }

// The lease is taken by value and lives in the coroutine, which keeps the activity reference below
// valid across the waits. The two stores are references and must outlive the call.
awaitable<Written> write_proposal(cloud::Scope scope, knowledge::Store& knowledge, skills::Store& skills,
                                  Leased leased) {
  const auto& activity = leased.activity;
  auto gathering = gather_past(scope, knowledge, skills, activity, leased.proposal);
  auto gathered = co_await std::move(gathering);
  if (!gathered) co_return write_failure(WriteError::message(std::move(gathered).error().message));
  auto& got = gathered.value();
  const auto recent = core::past::trim_feed(std::move(got.feed.activities), activity.id);

  auto material = co_await runtime::run_blocking([&knowledge] { return read_material(knowledge); });
  if (!material) {
    // No question exists yet at this point, so the report goes out without a transcript.
    auto failure = WriteError::knowledge(material.error().message);
    auto reported = co_await report_failure(scope, leased, failure, std::nullopt);
    co_return reported;
  }
  auto offered = skills.for_run();
  // The skills' folder is added last, and only when a skill is offered: two member folders and one
  // skill give three entries.
  auto folders = material->folders;
  if (!offered.skills.empty()) folders.push_back(offered.folder);
  // Either source is enough to turn tools on; with an empty view and no skills the engine gets
  // none, and the transcript lists none.
  const bool tools = !material->view.empty() || !offered.skills.empty();

  const auto& brief = got.brief.brief;
  agent::question::Question question;
  question.system = system_prompt(brief, material->view, offered);
  question.prompt = writer::question(QuestionInputs{activity, prompt::answering(leased.proposal.kind, activity), got.notes,
                                                    got.past.past, recent});
  // The same checks and judging shape the schema here and test the answer in attempt, so what is
  // asked for and what is accepted stay in step.
  const auto checks = engagement::self_checks(brief, got.notes);
  const engagement::Judging judging{got.org_settings.importance, got.tags};
  question.schema = engagement::answer_schema(checks, leased.proposal.kind, engagement::importance_schema(judging.levels),
                                              engagement::tags_schema(judging.tags));
  // The links are kept apart from the downloaded images because the transcript records the links.
  const auto links = images::pick(activity, most_pictures);
  auto downloading = images::download(links);
  question.images = co_await std::move(downloading);
  question.folder = knowledge.folder();
  question.folders = folders;
  question.tools = tools;
  question.model = got.member_settings.model;
  question.effort = got.member_settings.effort;
  question.limits = question_limits();

  auto attempting = attempt(question, checks, leased, judging, brief);
  auto attempts = co_await std::move(attempting);
  // Built after the attempts, since it takes their records by move; accepted and error stay in
  // place for the code below.
  transcript::Stored stored{question.system,
                            question.prompt,
                            links,
                            question.schema,
                            tools ? std::vector<std::string>{"Read", "Grep", "Glob"} : std::vector<std::string>{},
                            path_texts(folders),
                            std::move(attempts.records)};
  if (!attempts.accepted) {
    auto reported = co_await report_failure(scope, leased, *attempts.error, stored);
    co_return reported;
  }
  // Declared outside the try because the post below still needs it. A string that isn't valid
  // UTF-8, for one, makes dump throw.
  json body;
  try {
    body = answer_body(leased, *attempts.accepted, stored, got.brief);
    (void)body.dump();  // what the request would throw on, refused here with its own sentence
  } catch (const json::exception& e) {
    co_return write_failure(WriteError::message("the answer can't be sent (" + std::string(e.what()) + ")"));
  }
  const std::string path = "/proposals/" + remote::encode(leased.proposal.id) + "/answer";
  auto reported = co_await report(scope, path, body);
  co_return reported;
}

}  // namespace quorvel::writer
