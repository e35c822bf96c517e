#pragma once
// Answers the requests of one MCP connection: the listing and the calls of the router that fits
// the client, with `fields`, the refusals while nobody is signed in or data moves, and the call log.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/thread_pool.hpp>

#include "mcp/tool.hpp"
#include "runtime/asio.hpp"

namespace quorvel::mcp {

class Router;
class Server;

// What the connection knows of its client once it has initialized.
struct Peer {
  std::optional<std::string> client_name;
  std::optional<std::string> protocol_version;  // the agreed one
};

// One decoded request. argument_fault carries why the request's text did not read strictly (a
// member given twice); a tool call then answers it as an argument error.
struct Request {
  std::string method;
  json::Value params;  // null when absent
  std::optional<std::string> argument_fault;
};

inline constexpr std::string_view signed_out_refusal =
    "No one is signed in to Quorvel on this computer. Open the Quorvel window and sign in first.";
inline constexpr std::string_view moving_refusal =
    "Quorvel is moving this computer's data to the cloud. Open the Quorvel window and let the backup finish first.";
inline constexpr std::string_view fields_refusal = R"(`fields` is a list of dotted paths, e.g. ["name", "leads.name"].)";

// A tools/call whose request was read and checked: the route that answers it (none: no such tool),
// its arguments without `fields`, and the fields to keep.
struct Call {
  std::string name;
  const Route* route = nullptr;
  json::Value arguments;  // null: none given
  std::optional<std::vector<std::string>> fields;
  std::optional<std::string> argument_fault;
};

// Reads a tools/call without waiting on anything: the answer of a call refused before its tool is
// looked up (`fields` malformed, signed out, data moving, params that do not read), else the call.
std::variant<CallResult, Call> take_call(Server& server, Request& request, const Peer& peer);

// Whether a call answers without a wait: no such tool, arguments that did not read, a tool from memory.
bool answers_at_once(Server& server, const Call& call);

// Where a line or a batch too long to be read on the sockets' thread but no longer than a mebibyte
// is, so that it never waits behind huge ones on work_past_a_mebibyte().
asio::thread_pool& work_up_to_a_mebibyte();

// Where a line or a batch longer than a mebibyte is read, and the cut of an answer to many fields
// made, so that it holds neither the sockets' thread nor the shared pool; such work of several
// clients takes turns on its two threads.
asio::thread_pool& work_past_a_mebibyte();

// Where the bytes of a line longer than a piece are read, a burst at a time, so that the sockets'
// thread does not even wait for them.
asio::thread_pool& long_line_reading();

// Runs the tool, records the call in the log and keeps the asked fields of its answer; the cut of an
// answer to many fields is made on work_past_a_mebibyte().
awaitable<CallResult> make_call(Server& server, Call call, const Peer& peer);

// The same, the result made into `out` and the call left to the caller, which lets go of the
// arguments of a tool from memory when it likes (after its answer is out; those of any other tool go
// once read); the tool's frame goes straight on top of this one. What `out` holds when it throws is
// no answer.
awaitable<void> make_call_into(Server& server, Call& call, const Peer& peer, std::optional<CallResult>& out);

// The result, or the JSON-RPC error, of one request.
awaitable<CallResult> handle_request(Server& server, Request request, const Peer& peer);

// The answer of a request that waits for nothing: every method but tools/call, which answers nullopt.
std::optional<CallResult> answer_at_once(Server& server, const Request& request, const Peer& peer);

// The text of list_tools(router), written once per router and kept for the process.
const std::string& listing_text(const Router& router);

// The listing of one router: sorted by name, `fields` added to each input schema, `required`
// taken out of each output schema, and no root `title` or `description` in either.
json::Value list_tools(const Router& router);

// Every member named `required`, at any depth, taken out.
json::Value strip_required(json::Value schema);

}  // namespace quorvel::mcp
