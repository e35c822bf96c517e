#pragma once
// The file of a file command as the command sends it on to the server.

#include "commands/files.hpp"
#include "remote/assets.hpp"

namespace quorvel::commands {

// A file sent in parts is read from the disk as it goes, as its parts arrive, never held whole; any
// other is its bytes, moved out of `file`.
remote::assets::UploadBody sent_body(const RawCall& call, SentFile& file);

}  // namespace quorvel::commands
