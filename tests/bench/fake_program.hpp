#pragma once
// The application's state signed in against the fake API server run as a program of its own, so
// that this process holds, and spends the CPU time of, only the client's side.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "runtime/runtime.hpp"
#include "support/async.hpp"
#include "support/connection.hpp"
#include "support/process.hpp"
#include "support/socket_listener.hpp"
#include "support/temp_home.hpp"
#include "transport/client.hpp"
#include "transport/cloud.hpp"

namespace quorvel::bench {

struct SignedInToFakeProgram {
  using Json = nlohmann::ordered_json;

  runtime::Runtime rt{4};
  testing::TempHome home;
  testing::Child fake{QUORVEL_FAKE_API, {}};
  std::string origin = testing::read_line(fake.stdout_fd(), std::chrono::seconds(20));
  cloud::Client control{rt.executor(), origin,
                        [](logs::Level, std::string_view, std::string_view, const Json&) {}};
  std::shared_ptr<Cloud> cloud = testing::connect(rt.executor(), origin, home.path(), R"({"token":"t","org":"o1"})");
  std::shared_ptr<AppState> state = [this] {
    AppState::Parts parts;
    parts.cloud = cloud;
    return std::make_shared<AppState>(rt.executor(), std::move(parts));
  }();

  ~SignedInToFakeProgram() { fake.close_stdin(); fake.wait(std::chrono::seconds(10)); }

  // Gives the fake its routes, as its "/_fake/routes" takes them.
  bool script(const Json& routes) {
    return testing::run_task(rt.executor(),
                             control.send(cloud::Call(cloud::Method::post, "/_fake/routes").with_body(routes)))
        .ok();
  }
};

}  // namespace quorvel::bench
