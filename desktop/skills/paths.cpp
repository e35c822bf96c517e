/*
 * Decides by text alone, without touching the disk, whether a relative path may become a file in a
 * skill and whether it is clutter to drop. check_path and is_junk both walk the path through
 * for_each_part and stop at the first part that settles the answer.
 */
#include "skills/paths.hpp"

#include <array>
#include <string>

#include "core/texts.hpp"
#include "text/utf8.hpp"

namespace quorvel::skills {

namespace {

constexpr std::size_t max_path_bytes = 1024;
constexpr std::size_t max_name_bytes = 255;

bool refused_character(char32_t c) {
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
  return std::u32string_view(U"\"*:<>?\\|").find(c) != std::u32string_view::npos;
}

bool has_refused_character(std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    auto d = utf8::decode(name, at);
    if (d.valid && refused_character(d.code_point)) return true;
    at += d.length;
  }
  return false;
}

// The device names Windows keeps whatever the extension: "con.md" is no file there.
bool windows_refuses(std::string_view name) {
  if (name.ends_with(' ') || name.ends_with('.')) return true;
  // Cut at the first dot, so "con.tar.gz" is tested as "con".
  auto stem = core::ascii_lowered(name.substr(0, name.find('.')));
  for (std::string_view device : {"con", "prn", "aux", "nul"})
    if (stem == device) return true;
  // Takes "com1" to "com9" and "lpt1" to "lpt9"; "com0" and "com10" pass.
  if (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt"))) return stem[3] >= '1' && stem[3] <= '9';
  return false;
}

// Calls f on each part until it returns false. Empty parts are passed on too: "a//b" gives "a", ""
// and "b", and an empty path gives one empty part, so check_path refuses both.
template <class F>
void for_each_part(std::string_view path, F f) {
  for (;;) {
    auto at = path.find('/');
    if (!f(path.substr(0, at))) return;
    if (at == std::string_view::npos) return;
    path.remove_prefix(at + 1);
  }
}

}  // namespace

core::Result<void> check_path(std::string_view path) {
  if (path.size() > max_path_bytes)
    return core::fail("a skill's file path is at most " + std::to_string(max_path_bytes) + " bytes");
  // The shape of the whole path is checked before its names, so "con/.." is refused for the "..".
  bool plain = true;
  for_each_part(path, [&](std::string_view part) {
    plain = !(part.empty() || part == "." || part == "..");
    return plain;
  });
  std::string quoted(path);
  if (!plain) return core::fail(quoted + " is no path inside the skill");
  std::string refusal;
  for_each_part(path, [&](std::string_view part) {
    if (part.size() > max_name_bytes)
      refusal = "a name in " + quoted + " is over " + std::to_string(max_name_bytes) + " bytes";
    else if (has_refused_character(part))
      refusal = quoted + " has a character no file name may have";
    else if (windows_refuses(part))
      refusal = quoted + " is a name Windows refuses";
    return refusal.empty();
  });
  if (!refusal.empty()) return core::fail(std::move(refusal));
  return {};
}

// One matching part at any depth is enough, and names must match exactly: "docs/.git/config" is
// junk, ".gitignore" is not.
bool is_junk(std::string_view path) {
  bool junk = false;
  for_each_part(path, [&](std::string_view part) {
    for (std::string_view name : {".git", "__MACOSX", ".DS_Store", "Thumbs.db", "desktop.ini"})
      if (part == name) junk = true;
    if (part.starts_with("._")) junk = true;
    return !junk;
  });
  return junk;
}

}  // namespace quorvel::skills
