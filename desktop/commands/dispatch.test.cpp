/*
 * Runs calls through a real Dispatch over a headless app and compares the answers a page would
 * get. The handlers defined here are bound to real command names by test_registry; many echo their
 * keys or note what they saw in globals, so a test can tell how a key was read, on which thread,
 * or that the handler was not reached. DispatchTest registers the state before each test, while
 * the DispatchBeforeSetup tests start without it to look at start-up. The rest check the command
 * table, the registry and the schemas without making a call.
 */
#include "commands/dispatch.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "app_state.hpp"
#include "commands/all.hpp"
#include "move/move.hpp"
#include "core/json/codec.hpp"
#include "core/mime.hpp"
#include "headless_app.hpp"
#include "runtime/sync.hpp"
#include "support/app_harness.hpp"

namespace quorvel::commands {
namespace {

// An enumeration used as a key, for the kinds read through a described type. The words given in
// describe are the ones accepted from a page, and their order is the order in the schema's enum.
enum class Effort : std::uint8_t { low, medium, high, xhigh, max };
constexpr auto describe(Effort) {
  using enum Effort;
  namespace j = quorvel::core::json;
  return j::enumeration<Effort>("", j::word(low, "low"), j::word(medium, "medium"), j::word(high, "high"),
                                j::word(xhigh, "xhigh"), j::word(max, "max"));
}
QV_JSON(Effort);
QV_JSON_DEFINE(Effort);

namespace records = quorvel::core::json;

// What the test handlers answer: the keys they were given.
struct Searched {
  // An empty optional is written as null, not left out, so an empty Searched answers
  // {"search":null,"from":null}; being optional also keeps both fields out of the schema's
  // required list.
  std::optional<std::string> search;
  std::optional<std::string> from;
  static constexpr auto describe() {
    return records::record<Searched>("", records::field<&Searched::search>("search"),
                                     records::field<&Searched::from>("from"));
  }
};
QV_JSON(Searched);
QV_JSON_DEFINE(Searched);

struct RefRead {
  std::string id;
  std::uint64_t from = 0;
  static constexpr auto describe() {
    return records::record<RefRead>("", records::field<&RefRead::id>("id"), records::field<&RefRead::from>("from"));
  }
};
QV_JSON(RefRead);
QV_JSON_DEFINE(RefRead);

struct ClaudeCode {
  std::optional<std::string> version;
  bool signed_in = false;
  static constexpr auto describe() {
    return records::record<ClaudeCode>("", records::field<&ClaudeCode::version>("version"),
                                       records::field<&ClaudeCode::signed_in>("signedIn"));
  }
};
QV_JSON(ClaudeCode);
QV_JSON_DEFINE(ClaudeCode);

// Echoes what sent_file made of a raw call. The bytes go back as JSON text, so the tests send
// short plain text as file content.
struct FileSeen {
  std::string name;
  std::string mime;
  std::string bytes;
  static constexpr auto describe() {
    return records::record<FileSeen>("", records::field<&FileSeen::name>("name"),
                                     records::field<&FileSeen::mime>("mime"), records::field<&FileSeen::bytes>("bytes"));
  }
};
QV_JSON(FileSeen);
QV_JSON_DEFINE(FileSeen);

struct UploadSeen {
  std::string upload;
  std::string name;
  std::string mime;
  std::string purpose;
  static constexpr auto describe() {
    return records::record<UploadSeen>("", records::field<&UploadSeen::upload>("upload"),
                                       records::field<&UploadSeen::name>("name"),
                                       records::field<&UploadSeen::mime>("mime"),
                                       records::field<&UploadSeen::purpose>("purpose"));
  }
};
QV_JSON(UploadSeen);
QV_JSON_DEFINE(UploadSeen);

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
// A record key that knows whether it still exists: a handler's task may hold its keys by reference
// across a wait.
std::mutex probes_mutex;
// Addresses of the Probe objects that exist right now. Guarded by probes_mutex, since keys are
// read and destroyed on the runtime's threads while tests run on their own.
std::set<const void*> live_probes;
struct Probe {
  std::string text;
  Probe() { live(); }
  // Copies and moves enter their own address, as each is an object with its own lifetime.
  Probe(const Probe& other) : text(other.text) { live(); }
  Probe(Probe&& other) noexcept : text(std::move(other.text)) { live(); }
  Probe& operator=(const Probe&) = default;
  Probe& operator=(Probe&&) = default;
  ~Probe() {
    std::lock_guard lock(probes_mutex);
    live_probes.erase(this);
  }
  // Asks the set about the address instead of reading a member, because the question is whether
  // the object behind a reference is still there.
  bool alive() const {
    std::lock_guard lock(probes_mutex);
    return live_probes.contains(this);
  }
  static constexpr auto describe() { return records::record<Probe>("", records::field<&Probe::text>("text")); }

 private:
  void live() {
    std::lock_guard lock(probes_mutex);
    live_probes.insert(this);
  }
};
QV_JSON(Probe);
QV_JSON_DEFINE(Probe);


// What the test handlers saw.
std::atomic<int> calls{0};
// Set by a handler before it answers and read by a test once the answer has come. These are
// globals, so a value stays from one test to the next unless something resets it.
std::optional<std::string> seen_search;
std::uint32_t seen_cents = 0;
std::thread::id seen_thread;

// Answers true for t1 alone. The count lets a test show that a refused call did not get as far as
// the handler.
Task<bool> remove_tag(std::shared_ptr<AppState>, std::string id) {
  ++calls;
  co_return id == "t1";
}

Task<Searched> archived_leads(std::shared_ptr<AppState>, std::optional<std::string> search,
                              std::optional<std::string> from) {
  ++calls;
  seen_search = search;
  co_return Searched{search, from};
}

Task<void> set_run_budget(std::shared_ptr<AppState>, std::uint32_t cents) {
  ++calls;
  seen_cents = cents;
  co_return quorvel::core::Result<void>();
}

Task<RefRead> read_ref(std::shared_ptr<AppState>, std::string id, std::uint64_t from) {
  ++calls;
  co_return RefRead{id, from};
}

Task<std::vector<RefRead>> leads(std::shared_ptr<AppState>) {
  ++calls;
  co_return std::vector<RefRead>();
}

// Takes no state, so it can run before any is registered. The thread it notes shows that tasks run
// off the caller's thread.
awaitable<ClaudeCode> claude_code() {
  ++calls;
  seen_thread = std::this_thread::get_id();
  co_return ClaudeCode{};
}

// Returns its result directly instead of a task, as suits a command answered at once, and takes
// the state by reference. An empty id gives the handler's own failure, which reaches the page
// without the "invalid args" wording.
quorvel::core::Result<bool> cancel_upload(AppState&, std::string id) {
  ++calls;
  seen_thread = std::this_thread::get_id();
  if (id.empty()) return quorvel::core::fail("say which upload");
  return id == "u1";
}

std::optional<Effort> seen_effort;

// Bound for its signature, like publications below: the schema test reads the key types, and the
// body isn't called.
Task<void> mark_diff_views(std::shared_ptr<AppState>, std::string, std::vector<std::string>, bool) {
  co_return quorvel::core::Result<void>();
}

Task<std::optional<Searched>> publications(std::shared_ptr<AppState>, Effort, std::optional<Searched>,
                                           std::optional<std::string>) {
  co_return std::optional<Searched>();
}

Task<void> set_effort(std::shared_ptr<AppState>, Effort effort) {
  ++calls;
  seen_effort = effort;
  co_return quorvel::core::Result<void>();
}

Task<FileSeen> add_file_ref(std::shared_ptr<AppState>, RawCall call) {
  ++calls;
  QV_CO_TRY(auto file, sent_file(call));
  co_return FileSeen{file.name, file.mime, file.bytes};
}

Task<UploadSeen> upload_asset_bytes(std::shared_ptr<AppState>, RawCall call) {
  // The order decides which refusal wins: with x-name given but neither x-upload nor x-purpose,
  // the answer is "say the file's x-upload".
  QV_CO_TRY(auto upload, header_text(call, "x-upload"));
  QV_CO_TRY(auto file, sent_file(call));
  QV_CO_TRY(auto purpose, header_text(call, "x-purpose"));
  co_return UploadSeen{upload, file.name, file.mime, purpose};
}

// Takes the key by reference, so it works only if the dispatch keeps the key until the task ends.
// The post suspends the task and resumes it through the executor, and the second check then
// catches a key destroyed in between.
Task<std::string> list_leads(std::shared_ptr<AppState>, const Probe& query) {
  if (!query.alive()) co_return quorvel::core::fail("the key was gone when the task began");
  co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
  if (!query.alive()) co_return quorvel::core::fail("the key was gone after a wait");
  co_return query.text;
}

// Throws before it has a task to answer.
Task<void> set_default_owner(std::shared_ptr<AppState>, std::optional<std::string>) {
  // Without a co_return this is a plain function, so the exception leaves the call itself, unlike
  // the one in tags below.
  throw std::runtime_error("no owner list");
}

Task<std::vector<RefRead>> tags(std::shared_ptr<AppState>) {
  throw std::runtime_error("the tag list broke");
  // Not reached, but it makes the function a coroutine, so the throw happens inside the task when
  // it is awaited.
  co_return std::vector<RefRead>();
}

// Leaves some commands of the table without a handler, among them say, sign_in and
// delete_own_strategy_version; tests rely on that for the "not available" answer.
std::shared_ptr<const Registry> test_registry() {
  auto r = std::make_shared<Registry>();
  r->add<"remove_tag">(&remove_tag);
  r->add<"archived_leads">(&archived_leads);
  r->add<"set_run_budget">(&set_run_budget);
  r->add<"read_ref">(&read_ref);
  r->add<"leads">(&leads);
  r->add<"claude_code">(&claude_code);
  r->add<"cancel_upload">(&cancel_upload);
  r->add<"add_file_ref">(&add_file_ref);
  r->add<"upload_asset_bytes">(&upload_asset_bytes);
  r->add<"tags">(&tags);
  r->add<"set_effort">(&set_effort);
  r->add<"mark_diff_views">(&mark_diff_views);
  r->add<"publications">(&publications);
  r->add<"list_leads">(&list_leads);
  r->add<"set_default_owner">(&set_default_owner);
  return r;
}

class DispatchTest : public ::testing::Test {
 protected:
  // The counter and the text are globals shared by the tests, so they start afresh here. The state
  // must be registered too, or handlers that take it would be answered with still_starting.
  void SetUp() override {
    calls = 0;
    seen_search.reset();
    app.manage(std::make_shared<AppState>(app.executor()));
  }

  // Calls through the dispatch and waits for the one answer.
  Answer call(std::string name, Payload payload = json::object()) {
    return testing::answer_of(dispatch, std::move(name), std::move(payload));
  }

  static RawBody file(std::string bytes, Headers headers) { return RawBody{std::move(bytes), std::move(headers)}; }

  HeadlessApp app;
  // Declared after app because it holds a reference to it: members are built in order and
  // destroyed in reverse.
  Dispatch dispatch{app, test_registry()};
};

TEST(CommandTable, holds_unique_commands_with_five_answered_at_once) {
  std::set<std::string_view> names;
  std::set<std::string_view> at_once;
  for (const auto& c : table) {
    names.insert(c.name);
    if (c.run == Run::at_once) at_once.insert(c.name);
  }
  EXPECT_EQ(names.size(), command_count);
  EXPECT_EQ(at_once, (std::set<std::string_view>{"say", "backup", "presences", "diff_progress", "cancel_upload"}));
}

// The kind belongs to the command and key together, not to the key's name: from is a large number
// in read_ref but an optional text in runs.
TEST(CommandTable, gives_the_keys_their_kinds) {
  struct Case {
    std::string_view command;
    std::string_view key;
    Kind kind;
  };
  const Case cases[] = {
      {"read_ref", "from", Kind::large},
      {"runs", "from", Kind::text_or_null},
      {"search_references", "query", Kind::text},
      {"list_leads", "query", Kind::record},
      {"edit_annotation", "body", Kind::text_or_null},
      {"add_note", "text", Kind::text},
      {"assign_leads", "owner", Kind::text},
      {"set_default_owner", "owner", Kind::text_or_null},
      {"set_channel_owner", "owner", Kind::record},
      {"publications", "span", Kind::record_or_null},
      {"content_insights", "span", Kind::record},
      {"set_daily_limit", "limit", Kind::whole_or_null},
      {"move_idea", "index", Kind::whole},
      {"mark_diff_views", "viewed", Kind::boolean},
      {"clear_lead_marks", "leadIds", Kind::texts},
      {"say", "said", Kind::record},
  };
  for (const auto& c : cases) {
    auto index = find(c.command);
    ASSERT_NE(index, no_command) << c.command;
    Keys keys(table[index].keys);
    // Without this flag a key missing from the table would pass, as the loop would compare
    // nothing.
    bool found = false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i].name != c.key) continue;
      found = true;
      EXPECT_EQ(keys[i].kind, c.kind) << c.command << " " << c.key;
    }
    EXPECT_TRUE(found) << c.command << " " << c.key;
  }
  Keys upload(table[find("upload_asset_bytes")].keys);
  EXPECT_TRUE(upload.raw());
  EXPECT_EQ(upload.headers(), "x-upload,x-name,x-mime,x-purpose");
}

TEST_F(DispatchTest, matches_names_exactly) {
  // Near misses of real names: other case, a trailing space, a hyphen for the underscore, a
  // prefix, a plural, and the empty name.
  for (std::string name : {"Say", "say ", "remove-tag", "sa", "delete_own_strategy_versions", ""}) {
    Call c{name, json::object(), "main", [](Answer) { ADD_FAILURE() << "answered"; }};
    EXPECT_FALSE(dispatch.invoke_handler(c)) << name;
    EXPECT_EQ(c.name, name);  // the call is left to the shell
  }
  // Here the helper answers as the shell would, with the not-found sentence. Dropping the final s
  // gives a name that is in the table but has no handler in this registry, hence the other
  // sentence.
  EXPECT_EQ(call("Say").sentence(), "Command Say not found");
  EXPECT_EQ(call("delete_own_strategy_versions").sentence(), "Command delete_own_strategy_versions not found");
  EXPECT_TRUE(call("delete_own_strategy_version").sentence().find("not available") != std::string::npos);
}

TEST_F(DispatchTest, answers_a_handler_value_as_json) {
  auto a = call("remove_tag", json{{"id", "t1"}});
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.value, json(true));
  auto b = call("set_run_budget", json{{"cents", 250}});
  EXPECT_TRUE(b.ok);
  EXPECT_TRUE(b.value.is_null());
}

TEST_F(DispatchTest, refuses_a_wrong_type_without_calling_the_handler) {
  auto a = call("remove_tag", json{{"id", 5}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.value, json("invalid args `id` for command `remove_tag`: invalid type: integer `5`, expected a string"));
  EXPECT_EQ(calls, 0);
}

TEST_F(DispatchTest, refuses_a_missing_required_key) {
  EXPECT_EQ(call("read_ref", json{{"id", "r1"}}).sentence(),
            "invalid args `from` for command `read_ref`: command read_ref missing required key from");
  // The first key that does not read ends the call; later keys are not looked at.
  EXPECT_EQ(call("read_ref", json{{"from", "x"}}).sentence(),
            "invalid args `id` for command `read_ref`: command read_ref missing required key id");
  EXPECT_EQ(calls, 0);
  // The largest 64-bit value must come back digit for digit; read through a double it would turn
  // into 18446744073709551616.
  auto read = call("read_ref", json{{"id", "r1"}, {"from", 18446744073709551615ull}});
  EXPECT_EQ(read.value, (json{{"id", "r1"}, {"from", 18446744073709551615ull}}));
}

// Tries both ends of the u32 range, 0 and 4294967295, and one step past each. An integer out of
// range is an invalid value, anything but an integer an invalid type, and 2.0 counts as a floating
// point even though it is whole.
TEST_F(DispatchTest, reads_whole_numbers_within_their_range) {
  struct Case {
    json cents;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {json(0), std::nullopt},
      {json(4294967295ll), std::nullopt},
      {json(-1), "invalid value: integer `-1`, expected u32"},
      {json(4294967296ll), "invalid value: integer `4294967296`, expected u32"},
      {json(1.5), "invalid type: floating point `1.5`, expected u32"},
      {json(2.0), "invalid type: floating point `2.0`, expected u32"},
      {json("12"), "invalid type: string \"12\", expected u32"},
      {json(nullptr), "invalid type: null, expected u32"},
  };
  for (const auto& c : cases) {
    auto a = call("set_run_budget", json{{"cents", c.cents}});
    if (c.refusal) {
      EXPECT_EQ(a.sentence(), "invalid args `cents` for command `set_run_budget`: " + *c.refusal) << c.cents.dump();
    } else {
      EXPECT_TRUE(a.ok) << c.cents.dump() << " " << a.sentence();
      EXPECT_EQ(seen_cents, c.cents.get<std::uint32_t>());
    }
  }
}

TEST_F(DispatchTest, reads_a_missing_or_null_optional_text_as_not_given) {
  // Absent and null come to the same empty optional; the second payload gives one key as null and
  // leaves the other out.
  for (json payload : {json::object(), json{{"search", nullptr}}, json{{"search", nullptr}, {"from", nullptr}}}) {
    auto a = call("archived_leads", payload);
    EXPECT_TRUE(a.ok) << payload.dump();
    EXPECT_EQ(a.value, (json{{"search", nullptr}, {"from", nullptr}}));
  }
  // extra is no key of this command and is passed over rather than refused.
  auto given = call("archived_leads", json{{"search", "ann"}, {"extra", 1}, {"from", "c2"}});
  EXPECT_EQ(given.value, (json{{"search", "ann"}, {"from", "c2"}}));
  EXPECT_EQ(call("archived_leads", json{{"search", true}}).sentence(),
            "invalid args `search` for command `archived_leads`: invalid type: boolean `true`, expected a string");
}

TEST_F(DispatchTest, reads_a_record_kind_with_the_strict_reader) {
  EXPECT_TRUE(call("set_effort", json{{"effort", "xhigh"}}).ok);
  EXPECT_EQ(seen_effort, Effort::xhigh);
  calls = 0;
  auto refused = call("set_effort", json{{"effort", "huge"}});
  EXPECT_TRUE(refused.sentence().starts_with("invalid args `effort` for command `set_effort`: unknown variant `huge`, "))
      << refused.sentence();
  // 47 is the length of the expected prefix up to and including its colon, so the reader's own
  // words after it aren't fixed.
  EXPECT_EQ(call("set_effort", json{{"effort", 3}}).sentence().substr(0, 47),
            "invalid args `effort` for command `set_effort`:");
  EXPECT_EQ(calls, 0);
}

TEST_F(DispatchTest, answers_a_command_without_keys_alike_for_an_empty_object_or_none) {
  EXPECT_EQ(call("leads", json::object()).value, json::array());
  // json() is null, not an object, and still serves for a command that reads no keys.
  EXPECT_EQ(call("leads", json()).value, json::array());
  EXPECT_EQ(call("claude_code").value, (json{{"version", nullptr}, {"signedIn", false}}));
}

TEST_F(DispatchTest, refuses_bytes_where_a_key_is_expected) {
  EXPECT_EQ(call("remove_tag", file("abc", {})).sentence(),
            "invalid args `id` for command `remove_tag`: command remove_tag expected a value for key id but the IPC "
            "call used a bytes payload");
}

TEST_F(DispatchTest, hands_a_file_command_its_bytes_and_headers) {
  // The header is percent-encoded: %20 becomes a space and %C3%A9 the two UTF-8 bytes of é. With
  // no x-mime the type follows from .md.
  auto a = call("add_file_ref", file("# notes\n", {{"x-name", "My%20notes%C3%A9.md"}}));
  EXPECT_TRUE(a.ok) << a.sentence();
  EXPECT_EQ(a.value, (json{{"name", "My notes\u00e9.md"}, {"mime", "text/markdown"}, {"bytes", "# notes\n"}}));

  auto typed = call("add_file_ref", file("x", {{"x-name", "a.bin"}, {"x-mime", "image/png"}}));
  EXPECT_EQ(typed.value["mime"], "image/png");
  // An empty x-mime counts as none, and the extension is matched whatever its case.
  auto empty_type = call("add_file_ref", file("x", {{"x-name", "a.PDF"}, {"x-mime", ""}}));
  EXPECT_EQ(empty_type.value["mime"], "application/pdf");

  auto upload = call("upload_asset_bytes",
                     file("x", {{"x-upload", "u7"}, {"x-name", "cat.jpg"}, {"x-purpose", "content"}}));
  EXPECT_EQ(upload.value, (json{{"upload", "u7"}, {"name", "cat.jpg"}, {"mime", "image/jpeg"}, {"purpose", "content"}}));
}

// Without "x-mime" the type is the one the asset library gives every file name.
TEST_F(DispatchTest, types_a_file_without_x_mime_as_the_shared_extension_table_does) {
  // Compares with of_extension itself, so both must agree for each name; the two fixed types after
  // the loop pin the table's own values.
  for (const char* name : {"clip.m4v", "plan.key", "song.ogg", "page.html", "photo.bmp", "notes.md"}) {
    auto a = call("add_file_ref", file("x", {{"x-name", name}}));
    ASSERT_TRUE(a.ok) << a.sentence();
    EXPECT_EQ(a.value["mime"], quorvel::core::mime::of_extension(name)) << name;
  }
  EXPECT_EQ(call("add_file_ref", file("x", {{"x-name", "clip.m4v"}})).value["mime"], "video/mp4");
  EXPECT_EQ(call("add_file_ref", file("x", {{"x-name", "plan.KEY"}})).value["mime"], "application/vnd.apple.keynote");
}

TEST_F(DispatchTest, refuses_a_file_command_without_its_file) {
  // A call with no bytes at all is refused from within the handler, not by the key reading, so the
  // sentence has no "invalid args" part.
  EXPECT_EQ(call("add_file_ref", json::object()).sentence(), "send the file's bytes as the call's body");
  EXPECT_EQ(call("add_file_ref", file("x", {})).sentence(), "say the file's x-name");
  // A raw non-ASCII byte or a newline in the header gets the same refusal as an absent name; a tab
  // is let through.
  EXPECT_EQ(call("add_file_ref", file("x", {{"x-name", "caf\xC3\xA9.md"}})).sentence(), "say the file's x-name");
  EXPECT_EQ(call("add_file_ref", file("x", {{"x-name", "a\nb"}})).sentence(), "say the file's x-name");
  EXPECT_TRUE(call("add_file_ref", file("x", {{"x-name", "tab\there"}})).ok);
  EXPECT_EQ(call("upload_asset_bytes", file("x", {{"x-name", "a.png"}})).sentence(), "say the file's x-upload");
}

TEST_F(DispatchTest, answers_at_once_on_the_calling_thread_and_tasks_on_the_runtime) {
  // The closure may refer to this local because the answer comes before invoke_handler returns.
  std::optional<Answer> answer;
  Call c{"cancel_upload", json{{"id", "u1"}}, "main", [&](Answer a) { answer = std::move(a); }};
  ASSERT_TRUE(dispatch.invoke_handler(c));
  ASSERT_TRUE(answer.has_value());  // answered before invoke_handler returned
  EXPECT_EQ(answer->value, json(true));
  EXPECT_EQ(seen_thread, std::this_thread::get_id());
  EXPECT_EQ(call("cancel_upload", json{{"id", ""}}).sentence(), "say which upload");

  EXPECT_TRUE(call("claude_code").ok);
  EXPECT_NE(seen_thread, std::this_thread::get_id());
}

TEST_F(DispatchTest, says_plainly_when_a_command_is_not_in_this_build) {
  // say runs at once and sign_in as a task, so both paths of the dispatch are covered.
  EXPECT_EQ(call("say", json{{"said", {{"type", "close"}}}}).sentence(), "The command say is not available in this build.");
  EXPECT_EQ(call("sign_in", json{{"email", "a@b.c"}, {"password", "x"}}).sentence(),
            "The command sign_in is not available in this build.");
}

TEST_F(DispatchTest, answers_a_handler_that_throws_with_a_sentence) {
  auto a = call("tags");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.sentence(), "The command tags failed unexpectedly: the tag list broke");
  // Thrown as the handler starts, before it has a task.
  auto b = call("set_default_owner", json{{"owner", "m1"}});
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.sentence(), "The command set_default_owner failed unexpectedly: no owner list");
}

TEST_F(DispatchTest, keeps_a_handlers_keys_until_its_task_ends) {
  // "kept" comes back only if both checks in list_leads found the key alive; otherwise the answer
  // is the failure that says when it was lost.
  auto a = call("list_leads", json{{"query", {{"text", "kept"}}}});
  EXPECT_TRUE(a.ok) << a.sentence();
  EXPECT_EQ(a.value, json("kept"));
}

// While the start-up step builds the state, a call that needs it waits for it, however it runs,
// and an at-once call that came from the main thread is answered there; a start-up that ends without
// a state answers as before.
TEST(DispatchBeforeSetup, waits_for_the_state_while_the_start_up_builds_it) {
  struct Case {
    std::string command;
    json args;
    bool on_main;
    json answer;
  };
  // Covers a task, an at-once call from a thread other than the main one, and an at-once call from
  // the main thread.
  for (const auto& c : {Case{"remove_tag", json{{"id", "t1"}}, false, true},
                        Case{"cancel_upload", json{{"id", "u1"}}, false, true},
                        Case{"cancel_upload", json{{"id", "u1"}}, true, true}}) {
    SCOPED_TRACE(c.command + (c.on_main ? " from the main thread" : ""));
    for (bool built : {true, false}) {
      HeadlessApp app;
      Dispatch dispatch(app, test_registry());
      auto gate = std::make_shared<runtime::Gate>(app.executor());
      dispatch.wait_for_state(gate);
      auto promise = std::make_shared<std::promise<std::pair<Answer, std::thread::id>>>();
      auto future = promise->get_future();
      auto send = [&] {
        Call call{c.command, c.args, "main",
                  [promise](Answer a) { promise->set_value({std::move(a), std::this_thread::get_id()}); }};
        EXPECT_TRUE(dispatch.invoke_handler(call));
      };
      std::thread::id main_id;
      if (c.on_main) {
        std::promise<std::thread::id> sent;
        // send runs on the app's main thread here, so that the dispatch sees the call as coming
        // from there; the thread's id is brought back for the comparison at the end.
        app.main_thread().post([&] {
          send();
          sent.set_value(std::this_thread::get_id());
        });
        main_id = sent.get_future().get();
      } else {
        send();
      }
      // The gate is still closed, so running into the timeout is the wanted outcome; an answer
      // within 50 ms would mean the call did not wait.
      EXPECT_EQ(future.wait_for(50ms), std::future_status::timeout) << "answered before the state was built";
      // The state has to be registered before the gate opens, as a waiting call looks it up when
      // it wakes and doesn't wait again.
      if (built) app.manage(std::make_shared<AppState>(app.executor()));
      gate->open();
      ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
      auto [answer, thread] = future.get();
      if (built) {
        EXPECT_TRUE(answer.ok) << answer.sentence();
        EXPECT_EQ(answer.value, c.answer);
      } else {
        EXPECT_EQ(answer.sentence(), std::string(still_starting));
      }
      // Holds with and without a state: the still_starting answer is posted to the main thread
      // too.
      if (c.on_main) {
        EXPECT_EQ(thread, main_id);
      }
    }
  }
}

TEST(DispatchBeforeSetup, asks_to_wait_until_the_state_is_registered) {
  HeadlessApp app;
  // No gate is set, so the call is answered instead of waiting for a state that isn't coming.
  Dispatch dispatch(app, test_registry());
  std::promise<Answer> promise;
  Call c{"remove_tag", json{{"id", "t1"}}, "main", [&](Answer a) { promise.set_value(std::move(a)); }};
  ASSERT_TRUE(dispatch.invoke_handler(c));
  auto future = promise.get_future();
  ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(future.get().sentence(), std::string(still_starting));
  // A handler that takes no state runs all the same.
  std::promise<Answer> p2;
  Call c2{"claude_code", json::object(), "main", [&](Answer a) { p2.set_value(std::move(a)); }};
  ASSERT_TRUE(dispatch.invoke_handler(c2));
  auto f2 = p2.get_future();
  ASSERT_EQ(f2.wait_for(20s), std::future_status::ready);
  EXPECT_TRUE(f2.get().ok);
}

TEST(Registry, refuses_a_second_handler_for_one_command) {
  Registry r;
  r.add<"remove_tag">(&remove_tag);
  EXPECT_THROW(r.add<"remove_tag">(&remove_tag), std::logic_error);
}

TEST(AllCommands, finds_every_command_of_the_table_by_its_name) {
  auto registry = all_commands();
  for (std::size_t i = 0; i < command_count; ++i) {
    // Finding each entry at its own index also rules out a name used twice, which could give only
    // one of its two indexes.
    EXPECT_EQ(find(table[i].name), i) << table[i].name;
    // A registered handler must be of the command's own sort.
    const auto& h = registry->handler(i);
    if (h) {
      EXPECT_EQ(bool(h.now), table[i].run == Run::at_once) << table[i].name;
    }
  }
}

TEST(AllCommands, a_domain_that_registers_a_command_serves_every_command_of_it) {
  // A handler left out would answer "not available" at run time; this catches it at build's end.
  for (auto forgotten : forgotten_commands(*all_commands())) {
    ADD_FAILURE() << "the domain " << name_of(table[find(forgotten)].domain) << " serves no handler for "
                  << forgotten;
  }
  // A registry with one command of a domain bound must report the other, back_up, and nothing from
  // domains that have no handler at all.
  Registry half;
  half.add<"backup">(+[](std::shared_ptr<AppState>) { return BackupReport{}; });
  EXPECT_EQ(forgotten_commands(half), std::vector<std::string_view>{"back_up"});
}

// A schema as the page reads it, without the draft it follows.
json bare(json schema) {
  EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
  schema.erase("$schema");
  return schema;
}

TEST(Registry, gives_each_command_the_schemas_of_its_keys_and_answer) {
  const auto registry = test_registry();
  const json text{{"type", "string"}};
  const json text_or_null{{"type", {"string", "null"}}};
  const std::string effort(records::ops_of<Effort>().def_name);  // enumerations go by their C++ path
  const json effort_def{{"type", "string"}, {"enum", {"low", "medium", "high", "xhigh", "max"}}};
  const json searched_def = json::parse(
      R"({"type":"object","properties":{"search":{"type":["string","null"]},"from":{"type":["string","null"]}}})");
  const json ref_read_def = json::parse(
      R"({"type":"object","properties":{"id":{"type":"string"},)"
      R"("from":{"type":"integer","format":"uint64","minimum":0}},"required":["id","from"]})");
  // Builds the shape make_schemas gives for arguments, in the same member order and with required
  // left out when empty.
  auto object = [](json properties, json required) {
    json out{{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.empty()) out["required"] = std::move(required);
    out["additionalProperties"] = false;
    return out;
  };
  struct Case {
    std::string_view command;
    json arguments;
    json answer;
  };
  const Case cases[] = {
      {"remove_tag", object({{"id", text}}, {"id"}), {{"type", "boolean"}}},
      {"archived_leads", object({{"search", text_or_null}, {"from", text_or_null}}, json::array()),
       {{"$ref", "#/$defs/Searched"}, {"$defs", {{"Searched", searched_def}}}}},
      {"set_run_budget",
       object({{"cents", {{"type", "integer"}, {"format", "uint32"}, {"minimum", 0}, {"maximum", 4294967295u}}}},
              {"cents"}),
       {{"type", "null"}}},
      {"read_ref",
       object({{"id", text}, {"from", {{"type", "integer"}, {"format", "uint64"}, {"minimum", 0}}}}, {"id", "from"}),
       {{"$ref", "#/$defs/RefRead"}, {"$defs", {{"RefRead", ref_read_def}}}}},
      {"leads", object(json::object(), json::array()),
       {{"type", "array"}, {"items", {{"$ref", "#/$defs/RefRead"}}}, {"$defs", {{"RefRead", ref_read_def}}}}},
      {"mark_diff_views",
       object({{"id", text}, {"paths", {{"type", "array"}, {"items", text}}}, {"viewed", {{"type", "boolean"}}}},
              {"id", "paths", "viewed"}),
       {{"type", "null"}}},
      {"publications",
       [&] {
         // status is the sole required key, and span may be null, so its reference sits inside an
         // anyOf. The $defs follow the order of first use: the enumeration, then Searched. The
         // answer has $defs of its own with Searched alone.
         auto out = object({{"status", {{"$ref", "#/$defs/" + effort}}},
                            {"span", {{"anyOf", {{{"$ref", "#/$defs/Searched"}}, {{"type", "null"}}}}}},
                            {"from", text_or_null}},
                           {"status"});
         out["$defs"] = {{effort, effort_def}, {"Searched", searched_def}};
         return out;
       }(),
       {{"anyOf", {{{"$ref", "#/$defs/Searched"}}, {{"type", "null"}}}}, {"$defs", {{"Searched", searched_def}}}}},
  };
  for (const auto& c : cases) {
    auto schemas = registry->schemas(find(c.command));
    ASSERT_TRUE(schemas) << c.command;
    // Compared as text, which makes the order of members count too and shows the whole schema when
    // a case fails.
    EXPECT_EQ(bare(schemas->arguments).dump(), c.arguments.dump()) << c.command;
    EXPECT_EQ(bare(schemas->answer).dump(), c.answer.dump()) << c.command;
    EXPECT_FALSE(schemas->raw) << c.command;
  }

  // For a raw command the properties are its headers, each a required text, in the order the table
  // declares them.
  auto upload = registry->schemas(find("upload_asset_bytes"));
  ASSERT_TRUE(upload);
  EXPECT_TRUE(upload->raw);
  EXPECT_EQ(upload->headers, (std::vector<std::string>{"x-upload", "x-name", "x-mime", "x-purpose"}));
  EXPECT_EQ(bare(upload->arguments)["required"], json({"x-upload", "x-name", "x-mime", "x-purpose"}));
  EXPECT_EQ(bare(upload->answer)["$ref"], "#/$defs/UploadSeen");
  EXPECT_FALSE(registry->schemas(find("say")));  // not registered
}

}  // namespace
}  // namespace quorvel::commands
