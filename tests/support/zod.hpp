#pragma once
// The page's generated module (web/src/ipc/generated.ts), written from the JSON Schemas of the
// registered commands: one zod schema per definition, named by the record's bare name and shared by
// every command that refers to it; each command's arguments and answer; and the typed table of
// commands that the page's calls are checked against.
//
// The schemas describe the records as the back end writes them, every member present (null where
// the C++ member is optional), read strictly: each object is a z.strictObject. Only a command's
// own keys may be left out when their kind allows it ("text?", "u32?", "record?").

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quorvel::testing {

struct PageCommand {
  std::string name;
  nlohmann::ordered_json arguments;  // an object schema, with its "$defs"
  nlohmann::ordered_json answer;     // with its "$defs"
  bool raw = false;                  // a file command: the arguments are its headers
  std::vector<std::string> headers;
};

// A schema the module cannot express, or two definitions that would share a name.
struct UnwritableSchema : std::logic_error {
  using std::logic_error::logic_error;
};

// The module's text, the commands in the order given.
std::string page_module(const std::vector<PageCommand>& commands);

// One schema as a zod expression, $refs by their bare names; for tests of the tricky cases.
std::string zod_of(const nlohmann::ordered_json& schema);

}  // namespace quorvel::testing
