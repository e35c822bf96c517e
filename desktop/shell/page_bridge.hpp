#pragma once
// How a call of the page reaches the command dispatch: the page POSTs to /ipc/<command> on the
// application's own scheme, with JSON arguments as the body, or a file as the body with its x-*
// headers. The answer is 200 with JSON, or an error status with the sentence as a JSON string.
//
// A large file goes first in parts: each a PUT to /upload/<id> with "x-offset" and "x-total" and the
// part's bytes as the body, a DELETE there ending it; the file command then names the upload in
// "x-upload-file" with no body, and receives the file the parts made.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/call.hpp"
#include "uploads/staged.hpp"

namespace quorvel::shell {

// The application's own origin: the page and everything it loads come from it.
inline constexpr std::string_view page_scheme = "quorvel-app";
inline constexpr std::string_view page_origin = "quorvel-app://localhost";

using Headers = std::vector<std::pair<std::string, std::string>>;  // names in lower case

// The value of the first header with that (lower-case) name.
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

// The command dispatch: false when no command has the call's name (the call is then left untouched
// and answered "Command {name} not found").
using Dispatch = std::function<bool(commands::Call& call)>;

// A request of the web view to the application's own scheme, as the bridge reads it.
struct PageRequest {
  std::string method;
  std::string path;  // percent-encoded, without query
  Headers headers;
  std::string body;
};

struct HttpAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
};

HttpAnswer json_answer(int status, const nlohmann::ordered_json& value);

// The few native calls the page may make, each on the window "main" only; every other "plugin:" call
// is refused.
enum class NativeCall { listen, unlisten, set_theme };
std::optional<NativeCall> allowed_native_call(std::string_view command);

bool is_ipc_path(std::string_view path);

// What a request to /ipc/ asks for: a command call, a native call, or an answer at once (a refusal).
struct Routed {
  std::variant<commands::Call, std::pair<NativeCall, nlohmann::ordered_json>, HttpAnswer> what;
  std::shared_ptr<uploads::StagedFile> file;  // the file the call names: kept until it has answered
};
// A file command naming an upload in "x-upload-file" takes its file from `staged` (refused without).
Routed route_ipc(PageRequest request, std::string_view window, uploads::StagedUploads* staged = nullptr);

bool is_upload_path(std::string_view path);

// One request to /upload/<id>: a part appended (PUT) or the upload ended (DELETE), answered null.
HttpAnswer upload_request(uploads::StagedUploads& staged, const PageRequest& request, std::string_view window);

// The page's message channel for the rooms' `say`, which a room uses after nearly every key: one way
// and in order, so nothing waits for an answer. A message is the call's arguments as a JSON text and is
// taken only while the view shows the application's own page; navigation keeps any other out of its
// frames. Nothing when it is not such a call.
inline constexpr std::string_view said_channel = "say";
std::optional<commands::Call> said_call(std::string_view page_uri, std::string text, std::string_view window);

// A call comes from the application itself when the web view's page is on its origin and the
// request, if it names an origin, names that one.
bool is_own_origin(std::string_view page_uri, const std::optional<std::string>& origin_header);

// A navigation may stay in the web view only on the application's own origin.
bool stays_in_view(std::string_view uri);

// The script that hands one event to the page's event function.
std::string event_script(std::string_view name, const nlohmann::ordered_json& payload);

}  // namespace quorvel::shell
