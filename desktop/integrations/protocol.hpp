#pragma once
// The "quorvel" URI scheme: the page's way to show files that the API server holds (assets and
// members' pictures) without network access of its own and without ever holding the token.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel::protocol {

inline constexpr std::string_view scheme = "quorvel";

// A file fetched from the server, as the scheme hands it on.
struct Fetched {
  std::uint16_t status = 200;
  std::optional<std::string> content_type;
  std::optional<std::string> content_range;
  std::string bytes;
};

struct Request {
  std::string path;                  // the address's path, as sent (percent-encoded), without query
  std::optional<std::string> range;  // the range header's raw value, when the request had one
};

struct Answer {
  std::uint16_t status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Where the files come from once the application state exists. Each answers the file or the
// sentence of the failure.
class Sources {
 public:
  virtual ~Sources() = default;
  virtual Task<Fetched> asset_bytes(std::string id, std::optional<std::string> range) = 0;
  virtual Task<Fetched> member_picture(std::string member_id) = 0;
};

// The application state's sources, or null while the start-up has not made it yet.
using SourcesLookup = std::function<std::shared_ptr<Sources>()>;

// Works out the answer to one request; it always answers.
awaitable<Answer> serve(Request request, SourcesLookup lookup);

}  // namespace quorvel::protocol
