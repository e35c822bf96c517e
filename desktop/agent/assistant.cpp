/*
 * Carries one chat message from the member to a posted answer. start spawns answer, which awaits
 * prepare_and_run, turns its outcome or failure into one message, posts it if there is a scope,
 * and releases the chat. prepare_and_run makes the turn's fetches together, has lay_out build the
 * run's inputs on the blocking pool, then resumes this device's session or starts a new one. Turns
 * share the Assistant object, whose answering_chats is changed under its lock, and the files under
 * the skills root.
 */
#include "agent/assistant.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include "agent/args.hpp"
#include "agent/conversation.hpp"
#include "agent/system_prompt.hpp"
#include "transport/cloud.hpp"
#include "transport/api_error.hpp"
#include "knowledge/folders.hpp"
#include "knowledge/reader.hpp"
#include "knowledge/store.hpp"
#include "knowledge/walk.hpp"
#include "remote/chats.hpp"
#include "remote/github.hpp"
#include "remote/settings.hpp"
#include "runtime/at_once.hpp"
#include "runtime/blocking.hpp"
#include "runtime/runtime.hpp"
#include "skills/frontmatter.hpp"
#include "skills/mirror.hpp"
#include "skills/paths.hpp"
#include "skills/sandbox.hpp"
#include "skills/store.hpp"
#include "storage/file_system.hpp"
#include "storage/logs.hpp"
#include "text/uuid.hpp"

namespace quorvel::assistant {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using agent::conversation::RunOutcome;
using agent::RunSession;
using quorvel::core::Error;
using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::Topic;

namespace {

// The turn's own sentences; {error} is the system's text.
namespace sentences {
std::string no_chat(const std::string& id) { return "no chat with id " + id; }
std::string no_chats_id(const std::string& id) { return id + " is no chat's id"; }
std::string no_scratch(const std::error_code& ec) { return "The skills' scratch folder can't be made: " + ec.message(); }
std::string no_github_skill(std::string_view error) { return "The GitHub skill can't be written: " + std::string(error); }
}  // namespace sentences

// The engine's words when it no longer knows the session it was asked to resume.
constexpr std::string_view session_gone = "No conversation found";

// The built-in GitHub skill's file, left alone when it already holds the text.
Result<void> write_github_skill(const fs::path& file) {
  const auto wanted = github_skill();
  if (auto held = file_system::read_file(file); held && *held == wanted) return {};
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (ec) return fail(sentences::no_github_skill(ec.message()));
  // Through a copy of its own renamed into place: turns of other chats read and write it too.
  auto written = file_system::replace_file(file, wanted, 0644, ".tmp-" + text::uuid_v4());
  if (!written) return fail(sentences::no_github_skill(written.error().message));
  return {};
}

skills::RunSkill github_run_skill(const fs::path& file) {
  // When the front matter can't be read the skill is still offered, under the name github and with
  // an empty description.
  auto md = skills::frontmatter::read(github_skill());
  return {md ? md->frontmatter.name : "github", md ? md->frontmatter.description : "", file, false};
}

Result<cloud::Scope> scope_of(const Assistant& state) {
  if (!state.cloud) return fail(std::string(cloud::sentences::signed_out));
  return state.cloud->scope();
}

// What the fetches of a turn brought.
struct Fetched {
  std::optional<core::chats::Shown> chat;
  core::settings::MemberSettings settings;
  std::vector<core::github::Repository> repositories;
};

// Everything of a run but the session, and the session this device may continue.
struct Prepared {
  agent::RunInputs inputs;
  std::optional<std::string> resume;
};

// The folders, the skills and the prompt (steps on the file system, for the blocking pool).
Result<Prepared> lay_out(const Assistant& state, const Turn& turn, Fetched fetched) {
  const auto& store = *state.knowledge;
  Prepared out;
  auto& inputs = out.inputs;
  // Checked at every turn, whoever listed them: a link may lead elsewhere since, and the server's
  // list is not ours to trust.
  inputs.folders = knowledge::usable_folders(store);
  // Taken before the skills' folder and the scratch folder join inputs.folders, so the view covers
  // the member's own folders and not those two.
  QV_TRY(auto view, knowledge_view(store, inputs.folders));

  auto offered = state.skills->for_run();
  if (std::ranges::any_of(offered.skills, [](const auto& skill) { return skill.scripts; })) {
    // The id becomes one folder name under the scratch root, so a slash is refused along with what
    // check_path refuses: chat a/b would otherwise get a folder inside that of chat a.
    if (!skills::check_path(turn.chat_id) || turn.chat_id.find('/') != std::string::npos)
      return fail(sentences::no_chats_id(turn.chat_id));
    auto scratch = state.skills->scratch() / turn.chat_id;
    std::error_code ec;
    fs::create_directories(scratch, ec);
    if (ec) return fail(sentences::no_scratch(ec));
    offered.scratch = scratch;
  }
  if (!fetched.repositories.empty()) {
    const auto file = state.skills->root() / ".bundled" / "github" / "SKILL.md";
    QV_CHECK(write_github_skill(file));
    auto github = github_run_skill(file);
    // A skill of the same name that is already offered wins over the built-in one. This comes
    // after the scripts test, so the GitHub skill alone never leads to a scratch folder.
    const bool named = std::ranges::any_of(offered.skills, [&](const auto& skill) { return skill.name == github.name; });
    if (!named) offered.skills.push_back(std::move(github));
  }
  if (!offered.skills.empty()) inputs.folders.push_back(offered.folder);
  if (offered.scratch) {
    std::vector<fs::path> readable{store.folder()};
    readable.insert(readable.end(), inputs.folders.begin(), inputs.folders.end());
    // Setting this is also what turns Bash on in chat_args. Text that isn't UTF-8 is replaced,
    // where a strict dump would throw.
    inputs.settings =
        skills::sandbox::settings(*offered.scratch, readable).dump(-1, ' ', false, json::error_handler_t::replace);
    inputs.folders.push_back(*offered.scratch);
  }

  inputs.folder = store.folder();
  inputs.read = !view.empty() || !offered.skills.empty() || turn.brought_files;
  inputs.prompt = turn.text;
  inputs.images = turn.pictures;
  inputs.model = fetched.settings.model;
  inputs.effort = fetched.settings.effort;
  inputs.system_prompt = system_prompt(PromptInputs{std::move(fetched.settings.instructions), std::move(view),
                                                    std::move(offered), std::move(fetched.repositories)});
  QV_TRY(inputs.mcp_config, state.mcp_config ? state.mcp_config() : agent::mcp_config());

  // A session is continued on the device that started it. One saved by another device leaves
  // resume empty, and the run starts fresh.
  const auto& session = fetched.chat->session;
  if (session && session->device == state.cloud->device()) out.resume = session->id;
  return out;
}

// Everything before the posting: the outcome to post, or the sentence saying why there is none.
Task<RunOutcome> prepare_and_run(std::shared_ptr<Assistant> state, const Turn& turn) {
  QV_CO_TRY(auto scope, scope_of(*state));
  if (!turn.refused_files.empty()) {
    // Two refused files give one error of two lines, and nothing is fetched or run.
    std::string named;
    for (const auto& sentence : turn.refused_files) named += (named.empty() ? "" : "\n") + sentence;
    co_return fail(std::move(named));
  }

  auto chat = remote::chats::chat(scope, turn.chat_id);
  auto settings = remote::settings::member_settings(scope);
  auto read = knowledge::read_knowledge(*state->knowledge, scope);
  auto repositories = remote::github::repositories(scope);
  auto sync = skills::mirror::sync(*state->skills, scope);
  auto chat_and_settings = runtime::both(std::move(chat), std::move(settings));
  auto knowledge_and_repositories = runtime::both(std::move(read), std::move(repositories));
  auto rest = runtime::both(std::move(knowledge_and_repositories), std::move(sync));
  auto all = runtime::both(std::move(chat_and_settings), std::move(rest));
  QV_CO_TRY(auto fetched, co_await std::move(all));

  // The pairs nest as ((chat, settings), ((knowledge, repositories), sync)), which the first and
  // second here pick apart. The results of the knowledge read and the sync are not passed on, as
  // lay_out works from the stores themselves.
  Fetched got{std::move(fetched.first.first), std::move(fetched.first.second),
              std::move(fetched.second.first.second)};
  if (!got.chat) co_return fail(sentences::no_chat(turn.chat_id));

  auto lay = [&state, &turn, got = std::move(got)]() mutable { return lay_out(*state, turn, std::move(got)); };
  QV_CO_TRY(auto prepared, co_await runtime::run_blocking(std::move(lay)));
  auto& inputs = prepared.inputs;

  if (prepared.resume) {
    inputs.session = RunSession::resumed(*prepared.resume);
    // inputs is passed as a copy here, as the fresh run below needs it again if the session is
    // gone.
    auto resume = agent::conversation::run(inputs, turn.chat_id, scope);
    auto resumed = co_await std::move(resume);
    if (resumed) co_return std::move(resumed).value();
    // One failure falls through to a fresh session: the engine's own text starting with
    // session_gone. Any other error is the turn's result, so the message is not run a second time.
    const auto* failed = resumed.error().get_if<agent::RunError::Failed>();
    if (!failed || !failed->text.starts_with(session_gone)) co_return fail(resumed.error().text());
  }

  // The id is made here and not read from the engine, so it is at hand for save_session once the
  // run has succeeded. A failed run saves none and leaves the stored session as it was.
  const auto id = text::uuid_v4();
  inputs.session = RunSession::started(id);
  auto run = agent::conversation::run(std::move(inputs), turn.chat_id, scope);
  auto ran = co_await std::move(run);
  if (!ran) co_return fail(ran.error().text());
  // A session that could not be saved costs the next turn its memory, not this answer.
  core::chats::Session session{id, state->cloud->device()};
  auto save = remote::chats::save_session(scope, turn.chat_id, session);
  auto saved = co_await std::move(save);
  if (!saved)
    logs::record(logs::Level::warn, "chat-session-unsaved", saved.error().message, {{"chat", turn.chat_id}});
  co_return std::move(ran).value();
}

remote::chats::NewMessage message_of(Result<RunOutcome> outcome) {
  remote::chats::NewMessage message;
  if (!outcome) {
    message.role = core::messages::Role::error;
    message.text = std::move(outcome).error().message;
  } else if (auto* answer = std::get_if<RunOutcome::Answer>(&outcome->value)) {
    message.role = core::messages::Role::claude;
    message.text = std::move(answer->text);
  } else {
    auto& compacted = std::get<RunOutcome::Compacted>(outcome->value);
    message.role = core::messages::Role::compaction;
    message.text = std::move(compacted.summary);
    message.compacted = compacted.figures;
  }
  return message;
}

}  // namespace

Result<KnowledgeView> knowledge_view(const knowledge::Store& store) {
  return knowledge_view(store, knowledge::usable_folders(store));
}

Result<KnowledgeView> knowledge_view(const knowledge::Store& store, const std::vector<fs::path>& folders) {
  KnowledgeView view;
  QV_TRY(auto files, knowledge::kept_files(store.folder()));
  for (auto& file : files) view.files.push_back(std::move(file.name));
  view.links = store.kept_links();
  for (const auto& folder : folders) view.folders.push_back({folder.string(), knowledge::walk_files(folder)});
  return view;
}

void start(std::shared_ptr<Assistant> state, Turn turn) {
  // Copied first, since state is moved into the lambda in the same call that takes the executor.
  auto ex = state->executor;
  runtime::spawn(
      ex,
      [state = std::move(state), turn = std::move(turn)]() mutable -> awaitable<void> {
        auto turn_task = answer(std::move(state), std::move(turn));
        auto answered = co_await std::move(turn_task);
        (void)answered;
      },
      "assistant turn");
}

Task<void> answer(std::shared_ptr<Assistant> state, Turn turn) {
  auto prepare = prepare_and_run(state, turn);
  auto outcome = co_await std::move(prepare);
  // The scope is asked for again, as the sign-in may have changed during the run. Without one
  // nothing is posted, yet the chat is still released below.
  if (auto scope = scope_of(*state)) {
    auto message = message_of(std::move(outcome));
    auto post = remote::chats::add_message(*scope, turn.chat_id, message);
    auto posted = co_await std::move(post);
    (void)posted;  // the API client logged a failure
  }
  {
    // Released before the announcement, so a listener that asks answering() no longer finds this
    // chat. The block ends the guard's life, so announce runs without the lock held.
    std::lock_guard guard(state->lock);
    state->answering_chats.erase(turn.chat_id);
  }
  state->announce({Topic::chats});
  co_return Result<void>();
}

}  // namespace quorvel::assistant
