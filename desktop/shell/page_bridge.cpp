/*
 * Turns requests of the web view into command calls, native calls or refusals, and keeps no state
 * of its own between them. route_ipc decodes the command from the path, reads the body as strict
 * JSON or as raw bytes, and returns the outcome without running the command. Large bodies go first
 * through upload_request into a StagedUploads store, from which route_ipc later takes the file by
 * window and id. said_call wraps a channel message as a POST and sends it through route_ipc too,
 * so both entries refuse the same arguments.
 */
#include "shell/page_bridge.hpp"

#include <algorithm>
#include <cctype>

#include "core/json/codec.hpp"
#include "text/percent.hpp"

namespace quorvel::shell {

namespace {

constexpr std::string_view ipc_prefix = "/ipc/";
constexpr std::string_view upload_prefix = "/upload/";
constexpr std::string_view upload_file_header = "x-upload-file";

// A header's whole decimal number, with nothing else in it.
std::optional<std::uint64_t> number_header(const Headers& headers, std::string_view name) {
  auto text = find_header(headers, name);
  // Nineteen digits at most: 9,999,999,999,999,999,999 still fits in 64 unsigned bits, while
  // twenty digits could wrap round. The loop refuses signs, spaces and prefixes, so "-4" and "0x0"
  // give nothing, not a partial number.
  if (!text || text->empty() || text->size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// The page's arguments go through the same strict reader as the assistant's, so a key given twice is
// refused on both roads rather than read as its later value here.
std::variant<nlohmann::ordered_json, HttpAnswer> read_arguments(std::string_view body) {
  // A call without a body counts as a call without arguments, so the command gets {} and not a
  // parse error.
  if (body.empty()) return nlohmann::ordered_json::object();
  auto read = core::json::parse_strict(body);
  if (read) return std::move(read).value();
  const auto& why = read.error().message;
  // The match rests on the parser's own wording; if that message changes, a key given twice falls
  // through to the general sentence below.
  if (why.starts_with("duplicate field `")) return json_answer(400, "the call's arguments don't read: " + why);
  return json_answer(400, "the call's arguments are not JSON");
}

// Decides how route_ipc reads a command's body: a false here makes it a file's raw bytes.
// Parameters are cut and case is ignored, so "Application/JSON; charset=utf-8" compares as
// "application/json".
bool is_json_body(const PageRequest& request) {
  auto type = find_header(request.headers, "content-type");
  if (!type) return true;
  std::string t = type->substr(0, type->find(';'));
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  return t == "application/json" || t == "text/plain";
}

}  // namespace

std::optional<std::string> find_header(const Headers& headers, std::string_view name) {
  for (const auto& [k, v] : headers) {
    if (k == name) return v;
  }
  return std::nullopt;
}

HttpAnswer json_answer(int status, const nlohmann::ordered_json& value) {
  // With `replace`, bytes that are not valid UTF-8 become U+FFFD; the default handler would throw
  // while the answer is being built.
  return {status, "application/json", value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
}

std::optional<NativeCall> allowed_native_call(std::string_view command) {
  if (command == "plugin:event|listen") return NativeCall::listen;
  if (command == "plugin:event|unlisten") return NativeCall::unlisten;
  if (command == "plugin:window|set_theme") return NativeCall::set_theme;
  return std::nullopt;
}

bool is_ipc_path(std::string_view path) { return path.starts_with(ipc_prefix); }

bool is_upload_path(std::string_view path) { return path.starts_with(upload_prefix); }

HttpAnswer upload_request(uploads::StagedUploads& staged, const PageRequest& request, std::string_view window) {
  // The path must already have passed is_upload_path, since substr throws when the path is shorter
  // than the prefix.
  auto id = text::percent_decode_exact(std::string_view(request.path).substr(upload_prefix.size()));
  if (!id) return json_answer(404, "no such upload");
  if (request.method == "DELETE") {
    // The outcome of the cancel is not looked at, so a DELETE is answered 200 whether or not the
    // upload was open.
    staged.cancel(window, *id);
    return json_answer(200, nullptr);
  }
  if (request.method != "PUT") return json_answer(405, "send a part with PUT");
  auto offset = number_header(request.headers, "x-offset");
  auto total = number_header(request.headers, "x-total");
  if (!offset || !total) return json_answer(400, "say the part's offset and the file's size");
  auto appended = staged.append(window, *id, *offset, *total, request.body);
  if (!appended.ok()) return json_answer(400, appended.error().message);
  return json_answer(200, nullptr);
}

Routed route_ipc(PageRequest request, std::string_view window, uploads::StagedUploads* staged) {
  if (request.method != "POST") return {json_answer(405, "call a command with POST")};
  auto command = text::percent_decode_exact(std::string_view(request.path).substr(ipc_prefix.size()));
  if (!command || command->empty()) return {json_answer(404, commands::not_found(command.value_or("")))};

  if (command->starts_with("plugin:")) {
    auto native = allowed_native_call(*command);
    // An unlisted call and a listed one from another window get the same 403, before the arguments
    // are read.
    if (!native || window != "main") return {json_answer(403, *command + " not allowed")};
    auto args = read_arguments(request.body);
    if (auto* refused = std::get_if<HttpAnswer>(&args)) return {std::move(*refused)};
    auto& object = std::get<nlohmann::ordered_json>(args);
    // Native calls need an object; a command's payload may be any JSON value, such as [1], and is
    // left to the command.
    if (!object.is_object()) return {json_answer(400, "the call's arguments are not a JSON object")};
    return {std::pair{*native, std::move(object)}};
  }

  commands::Call call;
  call.name = std::move(*command);
  call.window = std::string(window);
  if (is_json_body(request)) {
    auto args = read_arguments(request.body);
    if (auto* refused = std::get_if<HttpAnswer>(&args)) return {std::move(*refused)};
    call.payload = std::move(std::get<nlohmann::ordered_json>(args));
  } else {
    commands::RawBody raw;
    for (auto& [k, v] : request.headers) {
      if (k.starts_with("x-") && k != upload_file_header) raw.headers[k] = v;
    }
    // Must run before name_staged below: it drops staged-file headers the page sent itself, so
    // those found later come from a file really taken from the store.
    uploads::unname_staged(raw.headers);
    std::shared_ptr<uploads::StagedFile> file;
    if (auto upload = find_header(request.headers, upload_file_header)) {
      // Checked before take, so a call refused for carrying a body leaves the upload in the store.
      if (!staged || !request.body.empty()) return {json_answer(400, "send the file's parts before the call")};
      auto taken = staged->take(window, *upload);
      if (!taken.ok()) return {json_answer(400, taken.error().message)};
      file = std::move(taken).value();
      uploads::name_staged(raw.headers, *file);
    } else {
      raw.bytes = std::move(request.body);
    }
    call.payload = std::move(raw);
    // The payload names the file only through its headers, so the shared pointer travels beside
    // the call to keep the file on disk until the caller lets go of it.
    return {std::move(call), std::move(file)};
  }
  return {std::move(call)};
}

std::optional<commands::Call> said_call(std::string_view page_uri, std::string text, std::string_view window) {
  if (!is_own_origin(page_uri, std::nullopt)) return std::nullopt;
  PageRequest request{"POST",
                      std::string(ipc_prefix) + std::string(said_channel),
                      {{"content-type", "application/json"}},
                      std::move(text)};
  Routed routed = route_ipc(std::move(request), window);
  auto* call = std::get_if<commands::Call>(&routed.what);
  // A refusal's sentence is dropped here, as the channel has no way to answer; {"said":1,"said":2}
  // simply yields no call.
  if (!call) return std::nullopt;
  return std::move(*call);
}

bool is_own_origin(std::string_view page_uri, const std::optional<std::string>& origin_header) {
  if (origin_header && *origin_header != page_origin) return false;
  return stays_in_view(page_uri);
}

bool stays_in_view(std::string_view uri) {
  if (!uri.starts_with(page_origin)) return false;
  std::string_view rest = uri.substr(page_origin.size());
  return rest.empty() || rest.starts_with('/');
}

std::string event_script(std::string_view name, const nlohmann::ordered_json& payload) {
  // Dumping both name and payload as JSON escapes their quotes, so neither can end the string it
  // stands in and add script of its own.
  auto text = [](const nlohmann::ordered_json& j) {
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  };
  return "window.__quorvel_event && window.__quorvel_event(" + text(std::string(name)) + ", " + text(payload) + ");";
}

}  // namespace quorvel::shell
