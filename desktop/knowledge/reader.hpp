#pragma once
// The knowledge reader: brings this computer's copy of the knowledge in line with the server
// before anything reads it: the member's folder list, the kept files, the saved link bodies and the
// links list. It also finishes the move of the folders an earlier version kept in the local
// `folders` table into the member's settings. A run holds the store's lock from start to end.

#include <string_view>

#include "runtime/asio.hpp"

namespace quorvel {
namespace cloud {
struct Scope;
}
}  // namespace quorvel

namespace quorvel::knowledge {

class Store;

// Bodies are fetched this many at a time.
inline constexpr std::size_t fetch_group = 8;
// The most paths the move of local folder rows appends to the member's list.
inline constexpr std::size_t moved_folders = 20;

// Whether a path may stand in the folder list: a full path (POSIX, a Windows drive or network
// path) of at most 1000 characters, not in Windows' long form.
bool check_folder_path(std::string_view path);

// What a stopped run had done stays done; a later run goes on from there.
Task<void> read_knowledge(Store& store, const cloud::Scope& scope);

}  // namespace quorvel::knowledge
