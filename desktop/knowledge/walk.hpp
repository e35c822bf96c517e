#pragma once
// The listings the rest of the application builds on: which files the AI engine reads well, the
// walk of one of the member's folders, the kept files of the knowledge folder and the link bodies
// missing from it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/knowledge.hpp"
#include "core/result.hpp"
#include "knowledge/names.hpp"

namespace quorvel::knowledge {

// The kinds of file the AI engine reads well, by extension, in this order.
inline constexpr std::array<std::string_view, 8> READABLE = {"md", "markdown", "txt", "pdf", "csv", "json", "html", "htm"};

// Whether the path's file name has an extension of READABLE, ASCII case aside: notes.MD and
// archive.tar.md are readable; README, x., .md and report.docx are not.
bool is_readable(const std::filesystem::path& path);

// How many readable files a folder holds, and the first of them.
struct Walk {
  // The first 100 found, relative to the walked folder with "/" between parts, U+FFFD in place of
  // what is not UTF-8.
  std::vector<std::string> paths;
  std::uint64_t count = 0;  // every readable file found, which can be more than 100
};

inline constexpr std::size_t walk_paths = 100;
inline constexpr std::size_t walk_entries = 10'000;

// Depth first, each folder's entries in byte order of their names, its own files before its
// subfolders; hidden entries and symbolic links are neither entered nor counted as files, and no
// more than 10,000 entries are looked at. Never fails: what cannot be read counts as nothing.
Walk walk_files(const std::filesystem::path& folder);

// The regular files of the knowledge folder's "files", with UTF-8 names that are not hidden, by
// name byte by byte. Fails when the folder or an entry cannot be read.
quorvel::core::Result<std::vector<core::knowledge::File>> kept_files(const std::filesystem::path& knowledge_folder);

// The links, in their order, whose file is a name the server may give and is missing from the
// knowledge folder's "links".
std::vector<core::knowledge::Link> missing_link_bodies(const std::vector<core::knowledge::Link>& links,
                                                       const std::filesystem::path& knowledge_folder,
                                                       RefusedNames& refused);

}  // namespace quorvel::knowledge
