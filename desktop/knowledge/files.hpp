#pragma once
// Keeping one uploaded file: the checks of its name, kind and size, a free name beside the files
// already kept, the local copy and the upload. The local copy is written before the upload and
// removed again when the upload fails, so a keeping leaves both or neither.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/knowledge.hpp"
#include "core/result.hpp"
#include "runtime/asio.hpp"

namespace quorvel {
namespace cloud {
struct Scope;
}
}  // namespace quorvel

namespace quorvel::knowledge {

class Store;

inline constexpr std::uint64_t largest_file = 10 * 1024 * 1024;

// The name when it is plain and of a readable kind, else the sentence that says why not.
quorvel::core::Result<std::string> check_kind(std::string_view name);
// The name a chosen file would be kept under, after the checks on its name, kind and size.
quorvel::core::Result<std::string> check_file(const std::filesystem::path& path);
// Whether the knowledge folder's "files" has an entry of that name.
bool file_taken(const std::filesystem::path& knowledge_folder, std::string_view name);
// The name itself when free, else "stem (n).kind" for the first n from 2 that is.
std::string free_name(const std::filesystem::path& knowledge_folder, const std::string& name);

// Keeps the bytes locally and on the server under the name, or the first free one beside it. Holds
// the store's lock from the choice of the name to the end of the upload.
Task<core::knowledge::File> keep_file(Store& store, const cloud::Scope& scope, std::string name, std::string bytes);

}  // namespace quorvel::knowledge
