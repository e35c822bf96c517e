// quorvel_fake_api: the fake API server as a program, for black-box tests written in any language.
//   quorvel_fake_api [--port N] [--body-limit BYTES] [--keep-bodies BYTES] [script.json]
// Prints its origin (http://127.0.0.1:PORT) and a line feed on standard output once it listens, then
// serves until its standard input closes. The script, and the bodies POSTed to /_fake/routes, read:
//   {"routes": [{"method": "GET", "path": "/v1/me",
//                "replies": [{"status": 200, "body": {...} or "text", "headers": {"x": "y"},
//                             "delayMs": 0, "hold": "gate", "close": false, "cutShort": false,
//                             "untyped": false}]}],
//    "websockets": [{"path": "/v1/orgs/o/changes", "frames": ["changed"], "close": false, "keepaliveMs": 30000}]}
// Control routes: POST /_fake/release/GATE, GET /_fake/requests (each request's method, target,
// headers and body, with bodyBase64 beside a body that is no UTF-8), POST /_fake/ws/send (the body is
// the frame), POST /_fake/ws/close, GET /_fake/ws/received.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/fake_api.hpp"

int main(int argc, char** argv) {
  quorvel::testing::FakeApi::Options options;
  options.control = true;
  std::string script_path;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--port" && i + 1 < argc) {
      options.port = static_cast<unsigned short>(std::stoi(argv[++i]));
    } else if (arg == "--body-limit" && i + 1 < argc) {
      options.body_limit = std::stoull(argv[++i]);
    } else if (arg == "--keep-bodies" && i + 1 < argc) {
      options.kept_body = std::stoull(argv[++i]);
    } else {
      script_path = arg;
    }
  }
  try {
    quorvel::testing::FakeApi fake(options);
    if (!script_path.empty()) {
      std::ifstream in(script_path);
      fake.script(nlohmann::json::parse(in));
    }
    std::cout << fake.origin() << "\n" << std::flush;
    char buf[256];
    while (::read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvel_fake_api: %s\n", e.what());
    return 1;
  }
  return 0;
}
