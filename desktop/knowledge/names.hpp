#pragma once
// Which texts may name a file in the knowledge folder: one plain path component, never a way out
// of the folder. A name the server gives is held to more, and each one refused is logged once a run.

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quorvel::knowledge {

// The name itself when it is one plain file name: not empty, not starting with ".", and holding no
// "/", ":", "\" or NUL. Other characters, non-ASCII ones included, are allowed.
std::optional<std::string_view> plain_file_name(std::string_view name);

// The server names already logged as refused this run.
class RefusedNames {
 public:
  // True the first time a name is given.
  bool first_time(std::string_view name);

 private:
  std::mutex lock_;
  std::set<std::string, std::less<>> seen_;
};

// A name from the server (a kept file, a link's file): plain and without a control character. A
// refused name is logged at warn as knowledge-name-refused, the first time this run only.
std::optional<std::string_view> server_file_name(std::string_view name, RefusedNames& refused);

}  // namespace quorvel::knowledge
