#include "modes/chrome.hpp"

#include <cstdlib>
#include <system_error>

#include <nlohmann/json.hpp>

#include "modes/bridge.hpp"
#include "modes/chrome_framing.hpp"
#include "config.hpp"
#include "core/product.hpp"
#include "mcp/socket.hpp"
#include "integrations/process_path.hpp"
#include "modes/standard_streams.hpp"
#include "storage/file_system.hpp"
#include "text/utf8.hpp"

namespace quorvel::chrome {

namespace {

using quorvel::core::fail;
using quorvel::core::Result;
using namespace asio::experimental::awaitable_operators;
using json = nlohmann::ordered_json;

// Strict UTF-8, and whether every character is white space.
struct Scan {
  bool valid = true;
  bool blank = true;
};

Scan scan_line(std::string_view text) {
  Scan scan;
  for (std::size_t at = 0; at < text.size();) {
    auto d = utf8::decode(text, at);
    if (!d.valid) return {false, false};
    if (scan.blank && !utf8::is_white_space(d.code_point)) scan.blank = false;
    at += d.length;
  }
  return scan;
}

std::string too_large_answer(std::string_view line) {
  json id = nullptr;
  json parsed = json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_object()) {
    if (auto it = parsed.find("id"); it != parsed.end()) id = *it;
  }
  json answer = json::object();
  answer["jsonrpc"] = "2.0";
  answer["id"] = std::move(id);
  answer["error"] = json::object();
  answer["error"]["code"] = -32603;
  answer["error"]["message"] = "the Quorvel app's answer is too large for Chrome: " +
                               std::to_string(line.size() / 1024) + " KB, of at most 1024 KB";
  std::string text = answer.dump();
  // A huge id would carry the replacement over the limit too; Chrome then gets it without the id.
  if (text.size() > largest_answer) {
    answer["id"] = nullptr;
    text = answer.dump();
  }
  return text;
}

}  // namespace

Result<std::optional<std::string>> answer_for_chrome(std::string_view line) {
  Scan scan = scan_line(line);
  if (!scan.valid) return fail("an answer from the Quorvel app is not valid UTF-8");
  if (scan.blank) return std::optional<std::string>();
  if (line.size() > largest_answer) return std::optional<std::string>(too_large_answer(line));
  return std::optional<std::string>(std::string(line));
}

Task<void> run_host() {
  QV_CO_TRY(auto connection, co_await bridge::connect_or_launch());
  StandardStreams stdio(co_await asio::this_coro::executor);
  auto ended = co_await (chrome_to_socket(stdio.in(), connection) || socket_to_chrome(connection, stdio.out()));
  Result<void> outcome = std::visit([](auto& outcome) { return std::move(outcome); }, ended);
  // A connection the application could not take, or closed to make room, ends the host with its
  // sentence, whichever direction met the close first.
  if (!outcome)
    if (auto why = bridge::told(connection.native_handle(), bridge::Wait::no)) co_return fail(std::move(*why));
  co_return outcome;
}

std::string host_manifest(const std::filesystem::path& executable) {
  json manifest = json::object();
  manifest["name"] = std::string(quorvel::core::product::bundle_identifier);
  manifest["description"] = std::string(quorvel::core::product::name);
  manifest["path"] = executable.native();
  manifest["type"] = "stdio";
  manifest["allowed_origins"] = json::array({"chrome-extension://" + std::string(config::chrome_extension_id) + "/"});
  return manifest.dump(2, ' ', false, json::error_handler_t::replace);
}

namespace {

// Writes the manifest into one browser's hosts folder when the browser's own folder exists.
Result<void> write_manifest_for(const std::filesystem::path& browser, const std::string& text) {
  std::error_code ec;
  auto browser_status = std::filesystem::status(browser, ec);
  if (ec || !std::filesystem::exists(browser_status)) return {};  // That browser was never run here.

  auto hosts = browser / "NativeMessagingHosts";
  std::filesystem::create_directories(hosts, ec);
  if (ec) return fail(ec.message());

  // Written beside and renamed into place, so that the browser never reads half a manifest.
  auto target = hosts / (std::string(quorvel::core::product::bundle_identifier) + ".json");
  return file_system::replace_file(target, text, 0644, ".partial", file_system::Existing::replaced);
}

}  // namespace

Result<void> write_host_manifest() {
  QV_TRY(auto executable, process_path::running_executable());
  return write_host_manifest(executable);
}

Result<void> write_host_manifest(const std::filesystem::path& executable) {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return fail("could not find the home folder");
  const auto config = std::filesystem::path(home) / ".config";
  std::error_code ec;
  bool any = false;
  for (auto browser : browser_folders) any = any || std::filesystem::exists(config / browser, ec);
  if (!any) return {};
  if (!process_path::nameable(executable)) return {};
  const std::string text = host_manifest(executable);
  // One browser's failure does not keep the manifest from the other; the first failure is answered.
  Result<void> outcome;
  for (auto browser : browser_folders) {
    auto written = write_manifest_for(config / browser, text);
    if (!written && outcome) outcome = std::move(written);
  }
  return outcome;
}

}  // namespace quorvel::chrome
