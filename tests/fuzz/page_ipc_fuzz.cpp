// The routing of the page's calls. The input is fields split at 0xFF bytes: the method, the path
// after /ipc/, then the content type, the window, the origin and further "name:value" headers, with
// the last field always the body. The window defaults to "main" so that native calls are reached.

#include <string>
#include <vector>

#include "shell/page_bridge.hpp"
#include "target.hpp"

using quorvel::fuzz::broken;
namespace shell = quorvel::shell;

namespace {

std::vector<std::string> fields_of(std::string_view input) {
  std::vector<std::string> fields;
  for (;;) {
    auto at = input.find('\xff');
    fields.emplace_back(input.substr(0, at));
    if (at == std::string_view::npos) return fields;
    input.remove_prefix(at + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto fields = fields_of(quorvel::fuzz::text_of(data, size));
  shell::PageRequest request;
  request.method = fields[0];
  request.path = "/ipc/" + (fields.size() > 1 ? fields[1] : std::string());
  if (fields.size() > 2) request.body = fields.back();
  std::string window = "main";
  std::optional<std::string> origin;
  for (std::size_t i = 2; i + 1 < fields.size(); ++i) {
    if (i == 2) {
      request.headers.emplace_back("content-type", fields[i]);
    } else if (i == 3) {
      window = fields[i];
    } else if (i == 4) {
      origin = fields[i];
      request.headers.emplace_back("origin", fields[i]);
    } else {
      auto colon = fields[i].find(':');
      request.headers.emplace_back(fields[i].substr(0, colon),
                                   colon == std::string::npos ? std::string() : fields[i].substr(colon + 1));
    }
  }

  auto routed = shell::route_ipc(request, window);
  if (auto* call = std::get_if<quorvel::commands::Call>(&routed.what)) {
    if (request.method != "POST") broken("a call routed without POST");
    if (call->window != window) broken("a call routed for another window");
    if (call->name.starts_with("plugin:")) broken("a native call reached the commands");
  } else if (std::get_if<std::pair<shell::NativeCall, nlohmann::ordered_json>>(&routed.what)) {
    if (window != "main") broken("a native call allowed outside the main window");
  } else {
    auto& answer = std::get<shell::HttpAnswer>(routed.what);
    if (answer.status < 400) broken("a refusal without an error status");
    if (nlohmann::ordered_json::parse(answer.body, nullptr, false).is_discarded()) broken("a refusal that is not JSON");
  }
  (void)shell::is_own_origin("quorvel-app://localhost/", origin);
  return 0;
}
