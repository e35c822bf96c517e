/*
 * Runs one chat turn through the engine and turns its JSON lines into an outcome. run starts two
 * halves that share a ToolQueue: read_half writes the prompt file, starts the program and has its
 * lines read by parse_line, while post_tools sends tool calls and their results to the chat. Slots
 * keeps what decides the outcome and passes tool events on to the queue. The reading half closes
 * the queue when it ends, which lets the posting half drain it and finish; run returns when both
 * are done.
 */
#include "agent/conversation.hpp"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <map>
#include <mutex>

#include <boost/asio/deferred.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/experimental/parallel_group.hpp>

#include "agent/args.hpp"
#include "agent/prompt_file.hpp"

#include "core/ideas.hpp"
#include "core/json/codec.hpp"
#include "core/publications.hpp"
#include "core/texts.hpp"
#include "remote/chats.hpp"

namespace quorvel::agent::conversation {

using json = nlohmann::ordered_json;

namespace {

const json* member(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

const std::string* text_at(const json& object, std::string_view key) {
  const json* value = member(object, key);
  return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

bool is_true(const json& object, std::string_view key) {
  const json* value = member(object, key);
  return value && value->is_boolean() && value->get<bool>();
}

// A token count as the compaction line gives it: a whole number that fits 32 bits unsigned.
std::optional<std::uint32_t> token_count(const json& object, std::string_view key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  // is_number_integer is true for unsigned values too, so the unsigned test comes first.
  // 4294967295 passes; 4294967296, -1 and 12.0 give none.
  if (value->is_number_unsigned()) {
    auto n = value->get<std::uint64_t>();
    if (n <= std::numeric_limits<std::uint32_t>::max()) return static_cast<std::uint32_t>(n);
  } else if (value->is_number_integer()) {
    auto n = value->get<std::int64_t>();
    if (n >= 0 && n <= std::int64_t{std::numeric_limits<std::uint32_t>::max()}) return static_cast<std::uint32_t>(n);
  }
  return std::nullopt;
}

std::string trimmed(std::string_view text) { return std::string(core::trim(text)); }

// A tool result's content: its text, or the texts of its parts joined by lines.
std::string content_text(const json* content) {
  if (!content) return {};
  if (content->is_string()) return content->get<std::string>();
  if (!content->is_array()) return {};
  std::string out;
  // A flag and not out.empty(): the parts "" and "b" give a line break and then b, which keeps the
  // empty first line. Parts without a text are skipped and add no line break.
  bool first = true;
  for (const auto& part : *content) {
    const std::string* text = text_at(part, "text");
    if (!text) continue;
    if (!first) out += '\n';
    out += *text;
    first = false;
  }
  return out;
}

Ran<Events> read_result(const json& line) {
  const std::string* given = text_at(line, "result");
  std::string text = given ? trimmed(*given) : std::string();
  // An error is told by its result text, else by the strings among errors, else by a fixed phrase:
  // ["a", 3, "b"] becomes "a; b".
  if (is_true(line, "is_error")) {
    if (!text.empty()) return core::fail(RunError{RunError::Failed{std::move(text)}});
    std::string joined;
    if (const json* errors = member(line, "errors"); errors && errors->is_array()) {
      for (const auto& error : *errors) {
        if (!error.is_string()) continue;
        if (!joined.empty()) joined += "; ";
        joined += error.get_ref<const std::string&>();
      }
    }
    if (joined.empty()) joined = "no reason given";
    return core::fail(RunError{RunError::Failed{std::move(joined)}});
  }
  if (!text.empty()) return Events{Answer{std::move(text)}};
  // A compact command may end with an empty result: its outcome comes from the compact_boundary
  // and synthetic lines, so no event is needed here. Any other empty result is an error.
  if (const std::string* command = text_at(line, "local_command"); command && *command == "compact") return Events{};
  return core::fail(RunError{RunError::Unreadable{"it answered nothing"}});
}

// The ToolUse and ToolResult events from the reading half to the posting half, in order. Unbounded,
// so that reading never waits for the server; the halves may run on different threads.
class ToolQueue {
 public:
  // Room for one wake-up is enough: receive looks at the queue itself before it waits, so a
  // try_send refused because the channel is full loses nothing.
  explicit ToolQueue(const asio::any_io_executor& ex) : wake_(ex, 1) {}

  void send(Event event) {
    {
      std::lock_guard guard(lock_);
      events_.push_back(std::move(event));
    }
    wake_.try_send(error_code{});
  }
  void close() {
    {
      std::lock_guard guard(lock_);
      closed_ = true;
    }
    wake_.try_send(error_code{});
  }
  // The next event; none once closed and empty.
  awaitable<std::optional<Event>> receive() {
    for (;;) {
      {
        // The guard's block ends before the co_await. A mutex held across it could be unlocked on
        // another thread, and would block send for as long as the wait lasts.
        std::lock_guard guard(lock_);
        if (!events_.empty()) {
          Event event = std::move(events_.front());
          events_.pop_front();
          co_return event;
        }
        // Looked at after the events, so those queued before close are still handed out.
        if (closed_) co_return std::nullopt;
      }
      // A wake-up sent while the queue was looked at stays in the channel, so none is missed.
      co_await wake_.async_receive(use_tuple);
    }
  }

 private:
  std::mutex lock_;
  std::deque<Event> events_;
  bool closed_ = false;
  asio::experimental::concurrent_channel<void(error_code)> wake_;
};

// Names as read_blocks gives them, without tool_prefix. The lists decide whether tool_attachments
// tries an answer as an idea or as a publication; a tool in neither gets no snapshot.
constexpr std::array idea_tools = {std::string_view("get_idea"), std::string_view("add_idea"),
                                   std::string_view("update_idea"), std::string_view("move_idea")};
constexpr std::array publication_tools = {
    std::string_view("get_publication"),        std::string_view("draft_publication"),
    std::string_view("update_publication"),     std::string_view("schedule_publication"),
    std::string_view("unschedule_publication"), std::string_view("publish_now"),
    std::string_view("add_publication_medium"), std::string_view("remove_publication_medium")};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A tool call that was posted and has not ended.
struct Posted {
  std::string message_id;
  std::string name;
  json input;
};

awaitable<void> post_tools(ToolQueue& queue, const cloud::Scope& scope, const std::string& chat_id) {
  // Leads from the engine's tool use id to the server's message id, which end_tool needs. Events
  // are handled one at a time, and a post is awaited before the next event is taken, so a result
  // finds its call already recorded.
  std::map<std::string, Posted> posted;
  for (;;) {
    auto event = co_await queue.receive();
    if (!event) co_return;
    if (auto* use = std::get_if<ToolUse>(&*event)) {
      auto made = co_await remote::chats::add_tool(scope, chat_id, use->name, use->input);
      // A call that could not be posted is not recorded, and its result will find nothing.
      if (made) posted.insert_or_assign(use->id, Posted{made->id, std::move(use->name), std::move(use->input)});
    } else if (auto* result = std::get_if<ToolResult>(&*event)) {
      auto found = posted.find(result->tool_use_id);
      if (found == posted.end()) continue;
      Posted call = std::move(found->second);
      posted.erase(found);
      auto ended = tool_ended(call.name, call.input, *result, now_ms());
      // A failure leaves the message as the server made it.
      auto updated = co_await remote::chats::end_tool(scope, call.message_id, ended);
      (void)updated;
    }
  }
}

}  // namespace

// content is tried as the record that the tool's name calls for. When it can't be read as one the
// list is just empty, and the tool's message is ended without a snapshot.
std::vector<core::messages::Attachment> tool_attachments(std::string_view tool, const std::string& content,
                                                         std::int64_t taken_at) {
  std::vector<core::messages::Attachment> out;
  if (among(idea_tools, tool)) {
    if (auto idea = core::json::read_any<core::ideas::Idea>(std::string_view(content)))
      out.emplace_back(core::messages::Snapshot::of_idea(*idea, taken_at));
  } else if (among(publication_tools, tool)) {
    if (auto publication = core::json::read_any<core::publications::Publication>(std::string_view(content)))
      out.emplace_back(core::messages::Snapshot::of_publication(*publication, taken_at));
  }
  return out;
}

std::optional<std::string> tool_proposal(const json& input, const std::string& content) {
  // An id the call was given wins over one in the answer.
  if (const std::string* given = text_at(input, "proposalId")) return *given;
  auto answered = core::json::parse_strict(content);
  if (!answered) return std::nullopt;
  const json* choices = member(*answered, "choices");
  const std::string* id = text_at(*answered, "id");
  // Both marks are needed, as an answer of another kind may carry an id too:
  // {"id":"p1","choices":[]} gives p1, {"id":"p1"} gives none.
  if (choices && choices->is_array() && id) return *id;
  return std::nullopt;
}

remote::chats::ToolEnded tool_ended(std::string_view tool, const json& input, const ToolResult& result,
                                    std::int64_t taken_at) {
  remote::chats::ToolEnded ended;
  ended.status = result.is_error ? core::messages::ToolStatus::failed : core::messages::ToolStatus::done;
  ended.output = result.content;
  ended.proposal_id = tool_proposal(input, result.content);
  // A failed call keeps its output and proposal id but gets no snapshot.
  if (!result.is_error) ended.attachments = tool_attachments(tool, result.content, taken_at);
  return ended;
}

std::string user_message(std::string_view prompt, const std::vector<core::chats::Image>& images) {
  json content = json::array();
  content.push_back(json{{"type", "text"}, {"text", std::string(prompt)}});
  for (const auto& image : images) {
    json source = json::object();
    source["type"] = "base64";
    source["media_type"] = image.media_type;
    source["data"] = image.data;
    content.push_back(json{{"type", "image"}, {"source", std::move(source)}});
  }
  json message = json::object();
  message["role"] = "user";
  message["content"] = std::move(content);
  json line = json::object();
  line["type"] = "user";
  line["message"] = std::move(message);
  // The message has to stay on one line: the compact dump escapes line breaks inside strings, so
  // the newline added here is the only one. Bytes that are not UTF-8 become U+FFFD, where the
  // default would throw.
  return line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string rewrite_permission(std::string content) {
  static constexpr std::string_view head = "Claude requested permissions to ";
  static constexpr std::string_view tail = ", but you haven't granted it yet.";
  std::string_view text = core::trim(content);
  // The length test keeps head and tail from overlapping; without it the subtraction below could
  // wrap round. Text that doesn't match goes back untouched, surrounding blanks included.
  if (text.size() < head.size() + tail.size() || !text.starts_with(head) || !text.ends_with(tail)) return content;
  std::string_view middle = text.substr(head.size(), text.size() - head.size() - tail.size());
  std::string_view object = middle;
  // "read from /a/b" leaves /a/b. Otherwise the first word, taken as the verb, is dropped: "use
  // Grep" leaves Grep, and a single word is kept whole.
  if (middle.starts_with("read from ")) {
    object = middle.substr(std::string_view("read from ").size());
  } else if (auto space = middle.find(' '); space != std::string_view::npos) {
    object = middle.substr(space + 1);
  }
  return "Quorvel can't read " + std::string(object) +
         ": it reads only your folders and the files you uploaded. To let it, add its folder under Settings → "
         "Your folders, or upload the file there.";
}

Events read_blocks(const json& content) {
  Events events;
  if (!content.is_array()) return events;
  for (const auto& block : content) {
    const std::string* type = text_at(block, "type");
    if (!type) continue;
    if (*type == "tool_use") {
      const std::string* name = text_at(block, "name");
      const std::string* id = text_at(block, "id");
      // Without an id a call could never be matched to its result, so such a block is skipped.
      if (!name || !id) continue;
      std::string_view own = *name;
      if (own.starts_with(tool_prefix)) own.remove_prefix(tool_prefix.size());
      const json* input = member(block, "input");
      events.push_back(ToolUse{*id, std::string(own), input ? *input : json(nullptr)});
    } else if (*type == "tool_result") {
      const std::string* id = text_at(block, "tool_use_id");
      if (!id) continue;
      events.push_back(
          ToolResult{*id, rewrite_permission(content_text(member(block, "content"))), is_true(block, "is_error")});
    }
  }
  return events;
}

Ran<Events> parse_line(std::string_view text) {
  auto parsed = core::json::parse_strict(text);
  // A line that isn't JSON, or is of a kind not handled here, yields no events and the run goes
  // on. Just a result line can return an error.
  if (!parsed) return Events{};
  const json& line = *parsed;
  const std::string* type = text_at(line, "type");
  if (!type) return Events{};
  const json* message = member(line, "message");
  if (*type == "assistant") {
    const json* content = message ? member(*message, "content") : nullptr;
    return content ? read_blocks(*content) : Events{};
  }
  if (*type == "user") {
    const json* content = message ? member(*message, "content") : nullptr;
    // Tested before any blocks are read: a synthetic line carries plain text in the user's role,
    // and Slots keeps it as the compaction's summary.
    if (is_true(line, "isSynthetic")) {
      if (content && content->is_string()) return Events{Synthetic{trimmed(content->get_ref<const std::string&>())}};
      return Events{};
    }
    return content ? read_blocks(*content) : Events{};
  }
  if (*type == "system") {
    const std::string* subtype = text_at(line, "subtype");
    const json* metadata = member(line, "compact_metadata");
    if (!subtype || *subtype != "compact_boundary" || !metadata) return Events{};
    auto before = token_count(*metadata, "pre_tokens");
    auto after = token_count(*metadata, "post_tokens");
    // Without both counts the event is dropped, as a compaction is reported with its figures or
    // not at all.
    if (!before || !after) return Events{};
    return Events{Compacted{*before, *after}};
  }
  if (*type == "result") return read_result(line);
  return Events{};
}

namespace {

// The tool calls of a line's events entering and leaving the watch.
void watch_events(RunWatch& watch, const Events& events) {
  for (const auto& event : events) {
    if (const auto* use = std::get_if<ToolUse>(&event)) {
      watch.pending.insert(use->id);
    } else if (const auto* result = std::get_if<ToolResult>(&event)) {
      watch.pending.erase(result->tool_use_id);
    }
  }
}

// What the reading half keeps while it reads; a later event of a kind replaces the earlier one.
struct Slots {
  std::optional<std::string> answer;
  std::optional<core::messages::Compacted> figures;
  std::optional<std::string> summary;
  std::optional<RunError> error;

  // An answer, figures or a summary stay here until the program ends, while tool events leave at
  // once, so they can be posted during the run.
  void take(Event event, ToolQueue& queue) {
    std::visit(
        [&](auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, Answer>) answer = std::move(e.text);
          if constexpr (std::is_same_v<E, Compacted>) figures = core::messages::Compacted{e.before, e.after};
          if constexpr (std::is_same_v<E, Synthetic>) summary = std::move(e.text);
          if constexpr (std::is_same_v<E, ToolUse> || std::is_same_v<E, ToolResult>) queue.send(std::move(e));
        },
        event);
  }

  Ran<RunOutcome> decide(std::string_view errors) && {
    // An error beats an answer, whichever line came first. A compaction counts when a non-empty
    // summary and the figures are both there; a summary alone falls to the last line, which passes
    // on the program's error output.
    if (error) return core::fail(std::move(*error));
    if (answer) return RunOutcome{RunOutcome::Answer{std::move(*answer)}};
    if (summary && !summary->empty() && figures) return RunOutcome{RunOutcome::Compacted{std::move(*summary), *figures}};
    return core::fail(stderr_error(RunError::Unreadable{"it ended without answering"}, errors));
  }
};

// The reading half closes the queue when it ends, however it ends, so the posting half ends too.
struct CloseAfter {
  ToolQueue& queue;
  ~CloseAfter() { queue.close(); }
};

awaitable<Ran<RunOutcome>> read_program(const RunInputs& inputs, const std::filesystem::path& prompt_file,
                                        ToolQueue& queue) {
  const RunLimits limits = chat_limits();
  Invocation invocation{chat_args(inputs, prompt_file), user_message(inputs.prompt, inputs.images), inputs.folder,
                        limits};
  auto started = co_await write_prompt(std::move(invocation));
  if (!started) co_return core::fail(std::move(started).error());
  Process program = std::move(started).value();
  RunWatch watch;
  Slots slots;
  auto on_line = [&](std::string line, std::chrono::nanoseconds since) {
    // Set before the parsing, so a line that yields no events or an error still counts as the
    // latest one.
    watch.last = since;
    // One reading serves the limits and the events alike.
    auto parsed = parse_line(line);
    if (!parsed) {
      // The error is kept and later lines are still taken; decide returns it at the end.
      slots.error = std::move(parsed).error();
      return;
    }
    watch_events(watch, *parsed);
    for (auto& event : *parsed) slots.take(std::move(event), queue);
  };
  auto ended = co_await read_within_limits(program, limits, watch, on_line);
  // A failure of the reading itself comes before the slots: an answer already kept is dropped with
  // it.
  if (!ended) co_return core::fail(std::move(ended).error());
  co_return std::move(slots).decide(ended->errors);
}

// The optional gives co_spawn an empty value to hand over beside an exception, so Ran needs no
// default state.
awaitable<std::optional<Ran<RunOutcome>>> read_half(const RunInputs& inputs, ToolQueue& queue) {
  // Declared first and so destroyed last: the queue closes after the prompt file is gone, and on
  // the early return too.
  CloseAfter close_after{queue};
  auto written = co_await write_prompt_file(inputs.system_prompt);
  if (!written) co_return Ran<RunOutcome>(core::fail(RunError{RunError::Start{written.error().message}}));
  // Removed when it goes out of scope, however the run ends.
  const PromptFile prompt_file = std::move(written).value();
  auto outcome = co_await read_program(inputs, prompt_file.path(), queue);
  co_return std::move(outcome);
}

}  // namespace

// Does for the watch what on_line does in read_program, but keeps no events and passes over a
// line's error.
void take_line(RunWatch& watch, std::string_view line, std::chrono::nanoseconds since_start) {
  watch.last = since_start;
  auto parsed = parse_line(line);
  if (parsed) watch_events(watch, *parsed);
}

// The arguments are taken by value because the halves hold references to them and to queue; all of
// them live in this frame, which waits for both halves.
awaitable<Ran<RunOutcome>> run(RunInputs inputs, std::string chat_id, cloud::Scope scope) {
  auto ex = co_await asio::this_coro::executor;
  ToolQueue queue(ex);
  // Deferred, so neither half starts until the group launches them together.
  auto reading = asio::co_spawn(ex, read_half(inputs, queue), asio::deferred);
  auto posting = asio::co_spawn(ex, post_tools(queue, scope, chat_id), asio::deferred);
  // Both halves to their end: the run answers only once every tool message it began was posted.
  auto group = asio::experimental::make_parallel_group(std::move(reading), std::move(posting));
  auto [order, read_failed, outcome, post_failed] =
      co_await std::move(group).async_wait(asio::experimental::wait_for_all(), asio::deferred);
  (void)order;
  // Looked at before outcome, which is empty when the reading half threw.
  if (read_failed) std::rethrow_exception(read_failed);
  if (post_failed) std::rethrow_exception(post_failed);
  co_return std::move(*outcome);
}

}  // namespace quorvel::agent::conversation
