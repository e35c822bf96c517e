#include "mcp/requests.hpp"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <latch>
#include <memory>
#include <map>
#include <mutex>

#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "transport/answer_limit.hpp"
#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "core/json/tool.hpp"
#include "storage/log_file.hpp"
#include "storage/logs.hpp"
#include "mcp/from_memory.hpp"
#include "mcp/info.hpp"
#include "mcp/projection.hpp"
#include "mcp/router.hpp"
#include "mcp/session.hpp"
#include "mcp/own_defs.hpp"
#include "runtime/blocking.hpp"

namespace quorvel::mcp {

namespace {

using quorvel::core::fail;
using Json = json::Value;

// More paths than this make the cut of an answer work of its own, done away from the threads that
// serve everyone.
constexpr std::size_t few_fields = 100;

CallError unserved(std::string_view method) { return {-32601, std::string(method)}; }

const Json& fields_parameter() {
  static const Json schema = [] {
    Json s = Json::object();
    s["type"] = "array";
    s["items"] = {{"type", "string"}};
    s["description"] =
        R"(Keep only these fields of the answer, by dotted path: ["name"], ["leads.name", "total"]. On a list, each item keeps them; a page keeps its own next and total. Leave it out for the whole answer.)";
    return s;
  }();
  return schema;
}

// A published root carries neither title nor description, whichever schema a tool registered.
Json untitled(Json schema) {
  schema.erase("title");
  schema.erase("description");
  return schema;
}

Json listed_input(const Json& schema) {
  Json copy = untitled(schema);
  auto properties = copy.find("properties");
  if (properties == copy.end()) {
    copy["properties"] = Json::object();
    properties = copy.find("properties");
  }
  if (properties->is_object()) (*properties)["fields"] = fields_parameter();
  return copy;
}

struct Flags {
  bool signed_in = false;
  bool moving = false;
};

Flags flags_of(const AppState* state) {
  if (!state || !state->cloud) return {};
  return {state->cloud->signed_in(), state->cloud->moving()};
}

}  // namespace

Json strip_required(Json schema) {
  if (schema.is_array()) {
    for (auto& item : schema) item = strip_required(std::move(item));
  } else if (schema.is_object()) {
    schema.erase("required");
    for (auto& [key, value] : schema.items()) value = strip_required(std::move(value));
  }
  return schema;
}

Json list_tools(const Router& router) {
  Json tools = Json::array();
  for (const Route& route : router.routes()) {
    const auto& t = route.tool;
    Json listed = Json::object();
    listed["name"] = t.name;
    listed["description"] = t.description;
    listed["inputSchema"] = listed_input(*t.input_schema);
    if (t.output_schema) listed["outputSchema"] = strip_required(untitled(*t.output_schema));
    tools.push_back(std::move(listed));
  }
  // Chrome passes the browser extension at most 1 MB a message: its listing fits with its answer
  // schemas written short.
  if (&router == &extension_router()) write_answer_schemas_short(tools);
  Json out = Json::object();
  out["tools"] = std::move(tools);
  return out;
}

std::optional<CallResult> answer_at_once(Server& server, const Request& request, const Peer& peer) {
  const std::string& method = request.method;
  if (method == "tools/call") return std::nullopt;
  const std::string version = server.state() ? server.state()->app_version : std::string();
  if (method == "tools/list") return list_tools(server.router_for(peer.client_name));
  if (method == "initialize")
    return mcp_get_info(version, peer.protocol_version ? *peer.protocol_version : protocol_version);
  if (method == "ping") {
    if (peer.protocol_version && *peer.protocol_version >= protocol_version) return fail(unserved(method));
    return Json::object();
  }
  if (method == "server/discover") {
    Json info = mcp_get_info(version);
    info["supportedVersions"] = Json::array();
    for (auto v : supported_versions) info["supportedVersions"].push_back(v);
    return info;
  }
  if (method == "completion/complete") return Json{{"completion", {{"values", Json::array()}}}};
  if (method == "prompts/list") return Json{{"prompts", Json::array()}};
  if (method == "resources/list") return Json{{"resources", Json::array()}};
  if (method == "resources/templates/list") return Json{{"resourceTemplates", Json::array()}};
  return fail(unserved(method));
}

// Takes the arguments out of the request rather than copying them: they may be large, or nested as
// deep as the strict reader allows.
std::variant<CallResult, Call> take_call(Server& server, Request& request, const Peer& peer) {
  Json& params = request.params;
  if (!params.is_object()) return fail(CallError{-32602, "tools/call takes a `name` and its `arguments`"});
  auto name_it = params.find("name");
  if (name_it == params.end() || !name_it->is_string())
    return fail(CallError{-32602, "tools/call takes a `name` and its `arguments`"});
  Call call;
  call.name = name_it->get<std::string>();
  if (auto a = params.find("arguments"); a != params.end() && !a->is_null()) {
    if (!a->is_object()) return fail(CallError{-32602, "the `arguments` of tools/call are an object"});
    call.arguments = std::move(*a);
  }

  // 1. `fields` comes out before anything else, so that a malformed one is told even while signed out.
  if (call.arguments.is_object()) {
    if (auto f = call.arguments.find("fields"); f != call.arguments.end()) {
      Json given = std::move(*f);
      call.arguments.erase("fields");
      bool texts = given.is_array() && std::ranges::all_of(given, [](const Json& v) { return v.is_string(); });
      if (!texts) return json::written_error(fields_refusal);
      if (!given.empty()) call.fields = given.get<std::vector<std::string>>();
    }
  }

  // 2 to 4. The two refusals; two tools stay open so that a client can tell the user what to do.
  if (call.name != "get_account" && call.name != "check_extension") {
    auto flags = flags_of(server.state().get());
    if (!flags.signed_in) return json::written_error(signed_out_refusal);
    if (flags.moving) return json::written_error(moving_refusal);
  }

  call.route = server.router_for(peer.client_name).find(call.name);
  call.argument_fault = std::move(request.argument_fault);
  return call;
}

bool answers_at_once(Server& server, const Call& call) {
  return !call.route || call.argument_fault || call.route->from_memory ||
         answers_from_memory(server, call.name, call.arguments);
}

std::string too_large_answer() {
  return "the tool's answer passed " + std::to_string(longest_message >> 20) +
         " MiB, more than Quorvel sends in one answer: ask for less of it";
}

namespace {

// The call's log entry, its context written straight and only while the log is on: every call pays
// for it, on the thread that answers it. A client name that is not UTF-8 makes no entry, as its tree
// would not dump.
void log_call(const Call& call, const Peer& peer, std::chrono::steady_clock::duration elapsed, bool failed) {
  if (!logs::installed()) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  json::TextWriter context(json::Style::compact);
  context.begin_object();
  context.key("client");
  if (peer.client_name)
    context.string(*peer.client_name);
  else
    context.null();
  context.key("ms");
  context.unsigned_integer(static_cast<std::uint64_t>(ms));
  context.key("failed");
  context.boolean(failed);
  context.end_object();
  if (context.lossy()) return;
  // Whichever thread answers the call, a compaction its entry sets off must not hold the answer.
  logs::CompactingElsewhere off_this_thread;
  logs::record_written(logs::Level::info, "mcp-called", call.name, context.take());
}

}  // namespace

awaitable<void> make_call_into(Server& server, Call& call, const Peer& peer, std::optional<CallResult>& out) {
  auto started = std::chrono::steady_clock::now();
  if (!call.route) {
    out.emplace(fail(CallError{-32602, "tool not found"}));
  } else if (call.argument_fault) {
    out.emplace(json::written_error(std::string(json::deserialize_prefix) + *call.argument_fault));
  } else {
    // An API answer longer than the tool's own answer may be would make a result the session refuses;
    // a tool from memory reads none.
    std::optional<cloud::limits::ReadsWithin> within;
    if (!call.route->from_memory) within.emplace(co_await asio::this_coro::executor, longest_message);
    runtime::AnyTask running = call.route->handler.start(server, call.arguments);
    // Read now: a tool that may wait does not hold them meanwhile.
    if (!call.route->from_memory) call.arguments = Json();
    co_await running.start();
    running.take(&out);
    if (within && within->passed()) *out = json::written_error(too_large_answer());
    if (!*out && out->error().code == -32602 && out->error().message.starts_with(json::deserialize_prefix))
      *out = json::written_error(out->error().message);
  }
  CallResult& outcome = *out;
  log_call(call, peer, std::chrono::steady_clock::now() - started, !outcome.ok());

  if (!outcome || !call.fields) co_return;
  if (call.fields->size() <= few_fields) {
    outcome = project_answer(std::move(outcome).value().as_value(), *call.fields);
    co_return;
  }
  auto cut = [answer = std::move(outcome).value().as_value(), fields = std::move(*call.fields)]() mutable {
    return project_answer(std::move(answer), fields);
  };
  outcome = co_await runtime::run_on(work_past_a_mebibyte().get_executor(), std::move(cut));
}

awaitable<CallResult> make_call(Server& server, Call call, const Peer& peer) {
  std::optional<CallResult> out;
  co_await make_call_into(server, call, peer, out);
  co_return std::move(*out);
}

asio::thread_pool& work_up_to_a_mebibyte() {
  static asio::thread_pool pool(2);
  return pool;
}

namespace {

// Each of the pool's threads yields the processor to the process's others while they have work: a
// thread waiting for it on a busy machine waits less behind huge lines. Each thread takes one of
// the tasks, as each waits until all have begun.
void yield_to_the_others(asio::thread_pool& pool, int threads) {
  auto begun = std::make_shared<std::latch>(threads);
  for (int i = 0; i < threads; ++i)
    asio::post(pool, [begun] {
      ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), 10);
      begun->arrive_and_wait();
    });
  begun->wait();
}

}  // namespace

asio::thread_pool& work_past_a_mebibyte() {
  static asio::thread_pool& pool = []() -> asio::thread_pool& {
    static asio::thread_pool made(2);
    yield_to_the_others(made, 2);
    return made;
  }();
  return pool;
}

asio::thread_pool& long_line_reading() {
  // Never destroyed: a session reading through it may end while the process exits.
  static auto& pool = []() -> asio::thread_pool& {
    auto& made = *new asio::thread_pool(2);
    yield_to_the_others(made, 2);
    return made;
  }();
  return pool;
}

awaitable<CallResult> handle_request(Server& server, Request request, const Peer& peer) {
  if (auto answer = answer_at_once(server, request, peer)) co_return std::move(*answer);
  auto taken = take_call(server, request, peer);
  if (auto* refused = std::get_if<CallResult>(&taken)) co_return std::move(*refused);
  co_return co_await make_call(server, std::get<Call>(std::move(taken)), peer);
}

const std::string& listing_text(const Router& router) {
  // The routers live as long as the process, and so do their listings, written at the first ask.
  static std::mutex lock;
  static std::map<const Router*, std::string> written;
  std::lock_guard guard(lock);
  auto [place, fresh] = written.try_emplace(&router);
  if (fresh) place->second = json::dump(list_tools(router)).value();
  return place->second;
}

}  // namespace quorvel::mcp
