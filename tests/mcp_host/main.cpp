// Runs the application's state and its MCP server without a window, in the HOME it is given, for
// the MCP client tests, which need to sign in and out and keep pages at will. It prints "ready"
// once the socket answers, then takes one command a line on standard input:
//   sign-in | sign-out | moving | moved   set the connection's flags
//   keep {Page as JSON}                   keeps the page and prints "kept <id>"
//   pass 127.0.0.1:PORT                   lets the assistant's fetches reach that address alone on
//                                         this computer (the fetch seam)
// and ends at the end of its input. When the HOME's dev-config.json names an API server, the state
// reaches it with the session saved in the HOME, and downloads from the GitHub origin it names. The
// knowledge and skills stores sit in the data folder, as the application's do, so that the agent's
// answer to a sent message runs (with whatever `claude` PATH finds first).

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "app_state.hpp"
#include "transport/cloud.hpp"
#include "core/json/codec.hpp"
#include "transport/session_file.hpp"
#include "core/product.hpp"
#include "base/dev_config.hpp"
#include "transport/client.hpp"
#include "mcp/socket.hpp"
#include "storage/logs.hpp"
#include "mcp/server.hpp"
#include "kept_pages/kept.hpp"
#include "knowledge/fetch.hpp"
#include "knowledge/store.hpp"
#include "base/paths.hpp"
#include "runtime/runtime.hpp"
#include "skills/store.hpp"

using namespace quorvel;

namespace {

bool socket_answers() {
  asio::io_context io;
  bool ok = false;
  asio::co_spawn(io, [&]() -> awaitable<void> { ok = (co_await ipc::connect()).ok(); }, asio::detached);
  io.run();
  return ok;
}

}  // namespace

int main() {
  ::alarm(600);  // never outlive the tests that started it
  auto folder = paths::data_folder();
  if (!folder) return 2;
  std::filesystem::create_directories(*folder);
  ::chmod(folder->c_str(), 0700);
  logs::init(*folder);

  runtime::Runtime runtime(2);
  const auto& addresses = dev_config::addresses();
  auto cloud = addresses.api == dev_config::built_in().api
                   ? std::make_shared<Cloud>(nullptr, nullptr, "Quorvel on test", std::nullopt)
                   : Cloud::create(std::make_shared<cloud::Client>(runtime.executor(), addresses.api),
                                   std::make_unique<cloud::SessionFile>(*folder), "Quorvel on test");
  auto knowledge = knowledge::Store::open(runtime.executor(), *folder / "knowledge", nullptr);
  auto skills = skills::Store::open(runtime.executor(), *folder / "skills", *folder / "scratch");
  if (!knowledge || !skills) return 2;
  AppState::Parts parts;
  parts.knowledge_store = *knowledge;
  parts.skills_store = *skills;
  parts.github_origin = addresses.github;
  parts.app_version = std::string(quorvel::core::product::version);
  parts.cloud = cloud;
  auto state = std::make_shared<AppState>(runtime.executor(), std::move(parts));
  mcp::serve(runtime.executor(), state);

  for (int i = 0; i < 200 && !socket_answers(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::cout << "ready" << std::endl;

  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "sign-in") cloud->signed_in_flag()->store(true);
    else if (line == "sign-out") cloud->signed_in_flag()->store(false);
    else if (line == "moving") cloud->moving_flag()->store(true);
    else if (line == "moved") cloud->moving_flag()->store(false);
    else if (line.starts_with("pass ")) knowledge::testing::set_fetch_seam(knowledge::testing::FetchSeam{{}, line.substr(5)});
    else if (line.starts_with("keep ")) {
      auto page = quorvel::core::json::read<page::Page>(std::string_view(line).substr(5));
      if (!page) {
        std::cout << "refused " << page.error().message << std::endl;
        continue;
      }
      std::cout << "kept " << page::keep_page(state->kept_pages, *page)->id << std::endl;
      continue;
    }
    std::cout << "ok" << std::endl;
  }
  runtime.stop();
  return 0;
}
