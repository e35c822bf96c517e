/*
 * Decides whether a file may be kept and under which name, then writes it to the store's "files"
 * folder and uploads it. check_file judges a path on disk before its bytes are read, and keep_file
 * checks name and size again on what it is handed. Both rely on check_kind for the name.
 */
#include "knowledge/files.hpp"

#include <sys/stat.h>

#include <cstdio>

#include "core/texts.hpp"
#include "knowledge/error.hpp"
#include "knowledge/names.hpp"
#include "knowledge/store.hpp"
#include "knowledge/walk.hpp"
#include "remote/knowledge.hpp"
#include "text/utf8.hpp"

namespace quorvel::knowledge {

using core::knowledge::File;
using quorvel::core::fail;
using quorvel::core::Result;

namespace {

std::string kinds() {
  std::string out;
  for (const auto kind : READABLE) {
    if (!out.empty()) out += ", ";
    out += kind;
  }
  return out;
}

std::string too_large(std::string_view name) { return std::string(name) + " is larger than 10 MB"; }

}  // namespace

Result<std::string> check_kind(std::string_view name) {
  if (!plain_file_name(name)) return fail(core::quoted(name) + " is not a file name Quorvel can use");
  if (!is_readable(std::string(name)))
    return fail("Quorvel reads text files and PDFs (" + kinds() + "), not " + std::string(name));
  return std::string(name);
}

Result<std::string> check_file(const std::filesystem::path& path) {
  const std::string last = path.filename().string();
  // UTF-8 is checked before check_kind, whose refusals quote the name; this sentence uses the
  // lossy form for the same reason.
  if (last.empty() || last == "." || last == ".." || !utf8::is_valid(last))
    return fail(utf8::lossy(path.string()) + " has no usable name");
  QV_TRY(auto name, check_kind(last));
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(io_error(errno));
  // A file of exactly 10,485,760 bytes still passes.
  if (static_cast<std::uint64_t>(st.st_size) > largest_file) return fail(too_large(name));
  return name;
}

bool file_taken(const std::filesystem::path& knowledge_folder, std::string_view name) {
  struct stat st {};
  // lstat does not follow links, so a dangling link also counts as taken.
  return ::lstat((knowledge_folder / "files" / std::string(name)).c_str(), &st) == 0;
}

std::string free_name(const std::filesystem::path& knowledge_folder, const std::string& name) {
  if (!file_taken(knowledge_folder, name)) return name;
  // Splits at the last dot: a taken "a.b.txt" becomes "a.b (2).txt".
  const auto dot = name.rfind('.');
  const std::string stem = name.substr(0, dot);
  const std::string kind = name.substr(dot + 1);
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")." + kind;
    if (!file_taken(knowledge_folder, candidate)) return candidate;
  }
}

Task<File> keep_file(Store& store, const cloud::Scope& scope, std::string name, std::string bytes) {
  QV_CO_CHECK(check_kind(name));
  if (bytes.size() > largest_file) co_return fail(too_large(name));
  // Without the lock, two keepings of "a.txt" could both find the name free and one would
  // overwrite the other.
  auto held = co_await store.exclusive().lock();
  const std::string chosen = free_name(store.folder(), name);
  const auto files = store.folder() / "files";
  QV_CO_CHECK(write_body(files, chosen, bytes));
  auto sent = co_await remote::knowledge::put_file(scope, chosen, bytes);
  if (!sent) {
    std::error_code ignored;
    // The error code overload does not throw on failure, so the caller still gets the upload's
    // error.
    std::filesystem::remove(files / chosen, ignored);
    co_return fail(std::move(sent).error());
  }
  co_return File{chosen, bytes.size()};
}

}  // namespace quorvel::knowledge
