/*
 * Turns a zip's bytes into a checked skill, and a list of files back into a zip, all in memory
 * through libzip. unzip runs read_files, which unpacks the entries in the archive's order within
 * limits on their number and bytes, and then check, which finds the one skill folder, strips its
 * prefix, and sorts and validates what lies in it. Both steps can also be called alone, so check
 * doesn't rely on the limits read_files has applied. zip goes the other way and writes the entries
 * in the order given.
 */
#include "skills/archive.hpp"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "core/texts.hpp"
#include "skills/paths.hpp"
#include "text/utf8.hpp"

namespace quorvel::skills {

namespace {

using core::fail;
using core::Result;

// Unix's file-type bits in a mode, and the two types that matter here.
constexpr std::uint32_t type_bits = 0170000;
constexpr std::uint32_t link_type = 0120000;
// The execute bits of owner, group and others; one of them is enough.
constexpr std::uint32_t any_execute = 0111;
// MS-DOS attributes carry no mode: a folder counts as 040775 and a file as 0100664.
constexpr std::uint32_t dos_directory = 0x10;

namespace says {
std::string no_zip(std::string_view why) { return "it is no zip: " + std::string(why); }
std::string unreadable_entry(std::uint64_t index, std::string_view why) {
  return "its entry " + std::to_string(index) + " can't be read: " + std::string(why);
}
std::string too_many_entries() {
  return "it lists over " + std::to_string(limits::archive_entries) + " entries: no skill holds as many";
}
std::string cannot_unpack(std::string_view path, std::string_view why) {
  return std::string(path) + " can't be unpacked: " + std::string(why);
}
// The figure is written out here and in holds_too_big, while other texts take theirs from limits:
// a change to limits::unpacked_bytes has to be made in these texts too.
const std::string unpacks_too_big = "its files unpack to over 50 MB: a skill holds at most that";
const std::string no_skill_md_at_top = "it holds no SKILL.md: a skill is a folder with a SKILL.md at its top";
std::string several(std::size_t n, std::string_view folders) {
  return "it holds " + std::to_string(n) + " skills (" + std::string(folders) + "): add one at a time";
}
std::string too_many_files(std::size_t n) {
  return "it holds " + std::to_string(n) + " files: a skill holds at most " + std::to_string(limits::files);
}
const std::string holds_too_big = "its files hold over 50 MB: a skill holds at most that";
std::string twice(std::string_view path) { return "it holds " + std::string(path) + " twice"; }
const std::string no_skill_md = "it holds no SKILL.md";
const std::string not_text = "its SKILL.md is not text (UTF-8)";
}  // namespace says

// Discarding closes without writing anything, and it also frees the source that the opened archive
// took over.
struct Archive {
  zip_t* zip = nullptr;
  ~Archive() {
    if (zip) ::zip_discard(zip);
  }
};

struct Entry {
  zip_file_t* file = nullptr;
  ~Entry() {
    if (file) ::zip_fclose(file);
  }
};

// Unix systems keep the mode in the upper 16 bits of the attributes: 0100755 << 16 gives back
// 0100755, and its execute bits make the file executable, while 0100644 has none. Attributes made
// on any other system but MS-DOS say nothing about it.
bool is_executable(zip_uint8_t made_on, zip_uint32_t attributes) {
  if (attributes == 0) return false;
  std::uint32_t mode;
  if (made_on == ZIP_OPSYS_UNIX)
    mode = attributes >> 16;
  else if (made_on == ZIP_OPSYS_DOS)
    mode = attributes & dos_directory ? 040775 : 0100664;
  else
    return false;
  return mode & any_execute;
}

// Reads at most limit bytes of an entry, to its end when it is shorter: reading to the end is what
// makes the reader compare the checksum.
Result<std::string> read_entry(zip_t* archive, zip_uint64_t index, std::string_view path, std::uint64_t limit,
                               std::uint64_t size_hint) {
  Entry entry{::zip_fopen_index(archive, index, 0)};
  if (!entry.file) return fail(says::cannot_unpack(path, ::zip_strerror(archive)));
  std::string bytes;
  // The size comes from the archive and may be wrong, so it is only a hint, and it can't reserve
  // more than the limit.
  bytes.reserve(std::min(size_hint, limit));
  char buffer[64 * 1024];
  while (bytes.size() < limit) {
    auto want = std::min<std::uint64_t>(sizeof buffer, limit - bytes.size());
    zip_int64_t got = ::zip_fread(entry.file, buffer, want);
    if (got < 0) return fail(says::cannot_unpack(path, ::zip_file_strerror(entry.file)));
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// An archive being written into memory; the source outlives the archive, which frees its own hold on it.
struct Writing {
  // A hold of its own on the source, so that the written bytes can still be read after the archive
  // is closed.
  zip_source_t* buffer = nullptr;
  zip_t* zip = nullptr;
  ~Writing() {
    if (zip) ::zip_discard(zip);
    if (buffer) ::zip_source_free(buffer);
  }
};

// Call it once the archive is closed, as the source has the finished bytes only then.
Result<std::string> written_bytes(zip_source_t* buffer) {
  if (::zip_source_open(buffer) != 0)
    return fail(std::string("The archive can't be read back: ") + ::zip_error_strerror(::zip_source_error(buffer)));
  std::string out;
  char chunk[64 * 1024];
  zip_int64_t got;
  while ((got = ::zip_source_read(buffer, chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<std::size_t>(got));
  bool failed = got < 0;
  // The text is copied out before the source is closed.
  std::string why = failed ? ::zip_error_strerror(::zip_source_error(buffer)) : "";
  ::zip_source_close(buffer);
  if (failed) return fail("The archive can't be read back: " + why);
  return out;
}

}  // namespace

Result<std::vector<UnpackedFile>> read_files(std::string_view bytes, const Placement& place) {
  zip_error_t error;
  ::zip_error_init(&error);
  // The source reads the caller's bytes in place and doesn't own them, so they must stay valid
  // until the archive is discarded at the end of this call. The files returned are copies.
  zip_source_t* source = ::zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  Archive archive;
  if (source) {
    archive.zip = ::zip_open_from_source(source, ZIP_RDONLY, &error);
    // An archive that opens takes over the source; one that doesn't leaves it to be freed here.
    if (!archive.zip) ::zip_source_free(source);
  }
  if (!archive.zip) {
    std::string why = ::zip_error_strerror(&error);
    ::zip_error_fini(&error);
    return fail(says::no_zip(why));
  }
  ::zip_error_fini(&error);

  std::vector<UnpackedFile> files;
  std::uint64_t total = 0;
  std::size_t counted = 0;
  // A negative count means an error. Cast as it is, -1 would become the largest unsigned number
  // and the loop would run on, so it is raised to 0 first.
  const auto count = static_cast<zip_uint64_t>(std::max<zip_int64_t>(0, ::zip_get_num_entries(archive.zip, 0)));
  for (zip_uint64_t index = 0; index < count; ++index) {
    zip_stat_t stat;
    ::zip_stat_init(&stat);
    zip_uint8_t made_on = 0;
    zip_uint32_t attributes = 0;
    if (::zip_stat_index(archive.zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
        ::zip_file_get_external_attributes(archive.zip, index, 0, &made_on, &attributes) != 0)
      return fail(says::unreadable_entry(index, ::zip_strerror(archive.zip)));
    std::string_view raw = stat.name;
    std::string name(raw);
    std::replace(name.begin(), name.end(), '\\', '/');
    // An empty placement keeps each name as it is, apart from the slashes. Otherwise place gives
    // the path to use, or nothing to skip the entry.
    auto placed = place ? place(name) : std::optional<std::string>(std::move(name));
    if (!placed) continue;
    std::string& path = *placed;
    // Entries that place turned down are not counted, but folders, links and junk are, since the
    // count comes before they are skipped.
    if (++counted > limits::archive_entries) return fail(says::too_many_entries());
    // The archive's own name decides, as place may have given back a path without the closing
    // slash.
    bool folder = raw.ends_with('/') || raw.ends_with('\\');
    bool link = made_on == ZIP_OPSYS_UNIX && ((attributes >> 16) & type_bits) == link_type;
    if (folder || link || is_junk(path)) continue;
    // Never wraps around: total grows only by content that fitted into what was left.
    const std::uint64_t left = limits::unpacked_bytes - total;
    // One byte more than is left tells a full skill from one that is too big. With 10 bytes left,
    // up to 11 are read: an entry of 10 ends within the limit and has its checksum compared, while
    // 11 bytes mean too much, however long the entry goes on.
    QV_TRY(auto content, read_entry(archive.zip, index, path, left + 1,
                                    stat.valid & ZIP_STAT_SIZE ? stat.size : 0));
    if (content.size() > left) return fail(says::unpacks_too_big);
    total += content.size();
    files.push_back(UnpackedFile{std::move(path), std::move(content), is_executable(made_on, attributes)});
  }
  return files;
}

Result<UnpackedSkill> unzip(std::string_view bytes) {
  QV_TRY(auto files, read_files(bytes, {}));
  return check(std::move(files));
}

Result<UnpackedSkill> check(std::vector<UnpackedFile> files) {
  // The slash is part of the ending, so "a/SKILL.md" counts and "a/MYSKILL.md" doesn't.
  auto is_candidate = [](std::string_view path) {
    return !is_junk(path) && (path == "SKILL.md" || path.ends_with("/SKILL.md"));
  };
  std::vector<std::string> prefixes;
  std::size_t depth = SIZE_MAX;
  for (const auto& file : files) {
    if (!is_candidate(file.path)) continue;
    auto d = static_cast<std::size_t>(std::count(file.path.begin(), file.path.end(), '/'));
    // Only the shallowest level counts. With "a/b/SKILL.md" and then "a/SKILL.md", the depth falls
    // from 2 to 1, "a/b/" is forgotten and "a/" is kept, so a SKILL.md deeper inside a skill
    // doesn't make a second one.
    if (d < depth) prefixes.clear(), depth = d;
    if (d == depth) prefixes.push_back(file.path.substr(0, file.path.size() - std::string_view("SKILL.md").size()));
  }
  if (prefixes.empty()) return fail(says::no_skill_md_at_top);
  std::sort(prefixes.begin(), prefixes.end());
  // The same SKILL.md listed twice gives one prefix twice. Merged here, it is reported below as a
  // duplicate file and not as several skills.
  prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
  if (prefixes.size() > 1) {
    std::string joined;
    for (const auto& p : prefixes) joined += (joined.empty() ? "" : ", ") + p;
    return fail(says::several(prefixes.size(), joined));
  }
  const std::string& prefix = prefixes.front();

  std::vector<UnpackedFile> kept;
  for (auto& file : files) {
    // Files beside the skill's folder are left out without an error. The prefix is empty or ends
    // in a slash, so "a/" doesn't match "ab/x"; an empty one keeps everything.
    if (!std::string_view(file.path).starts_with(prefix)) continue;
    file.path.erase(0, prefix.size());
    if (is_junk(file.path)) continue;
    QV_CHECK(check_path(file.path));
    kept.push_back(std::move(file));
  }
  // Sorting puts equal paths next to each other, which the search for duplicates below relies on.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  if (kept.size() > limits::files) return fail(says::too_many_files(kept.size()));
  std::uint64_t total = 0;
  for (const auto& file : kept) total += file.bytes.size();
  // Files from read_files are within this limit already; the check is for lists that come from
  // elsewhere.
  if (total > limits::unpacked_bytes) return fail(says::holds_too_big);
  auto same = std::adjacent_find(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.path == b.path; });
  if (same != kept.end()) return fail(says::twice(same->path));
  auto md = std::find_if(kept.begin(), kept.end(), [](const auto& f) { return f.path == "SKILL.md"; });
  if (md == kept.end()) return fail(says::no_skill_md);
  if (!utf8::is_valid(md->bytes)) return fail(says::not_text);
  QV_TRY(auto read, frontmatter::read(md->bytes));
  return UnpackedSkill{std::move(read), std::move(kept)};
}

Result<std::string> zip(const std::vector<UnpackedFile>& files) {
  // The day takes the lowest five bits, the month the next four and the years since 1980 the rest:
  // 0x0021 is 32 + 1, so month 1, day 1, year 0.
  constexpr zip_uint16_t dos_time = 0, dos_date = 0x0021;  // 1980-01-01 00:00:00
  // libzip writes nothing at all for an archive without entries: its bytes are the end record alone.
  if (files.empty()) return std::string("PK\x05\x06", 4) + std::string(18, '\0');

  // The views point into the paths in files, which stay unchanged during the call.
  std::unordered_set<std::string_view> names;
  for (const auto& file : files)
    if (!names.insert(file.path).second) return fail("Duplicate filename: " + file.path);
  zip_error_t error;
  ::zip_error_init(&error);
  Writing writing;
  writing.buffer = ::zip_source_buffer_create(nullptr, 0, 0, &error);
  if (writing.buffer) {
    writing.zip = ::zip_open_from_source(writing.buffer, ZIP_TRUNCATE, &error);
    // The archive holds the source now; the second hold is for reading its bytes after the close.
    if (writing.zip) ::zip_source_keep(writing.buffer);
  }
  if (!writing.zip) {
    std::string why = ::zip_error_strerror(&error);
    ::zip_error_fini(&error);
    return fail("The archive can't be started: " + why);
  }
  ::zip_error_fini(&error);
  auto refused = [&](const UnpackedFile& file) { return fail(file.path + " can't be added: " + ::zip_strerror(writing.zip)); };
  for (const auto& file : files) {
    // The source reads the file's bytes in place, until the archive is closed.
    zip_source_t* data = ::zip_source_buffer(writing.zip, file.bytes.data(), file.bytes.size(), 0);
    if (!data) return refused(file);
    // On success the archive owns the data source; on failure it is still ours and is freed below.
    zip_int64_t index = ::zip_file_add(writing.zip, file.path.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      ::zip_source_free(data);
      return refused(file);
    }
    auto at = static_cast<zip_uint64_t>(index);
    // Level 6 and the fixed time and modes: the bytes depend on the files alone.
    if (::zip_set_file_compression(writing.zip, at, ZIP_CM_DEFLATE, 6) != 0 ||
        ::zip_file_set_dostime(writing.zip, at, dos_time, dos_date, 0) != 0 ||
        ::zip_file_set_external_attributes(writing.zip, at, 0, ZIP_OPSYS_UNIX,
                                           (file.executable ? 0100755u : 0100644u) << 16) != 0)
      return refused(file);
  }
  // The entries are compressed and written only now, so the bytes in files must last until here. A
  // failed close leaves the archive open, and Writing discards it.
  if (::zip_close(writing.zip) != 0) return fail(std::string("The archive can't be written: ") + ::zip_strerror(writing.zip));
  // A successful close has freed the archive, so Writing must not discard it again.
  writing.zip = nullptr;
  return written_bytes(writing.buffer);
}

bool is_script(const UnpackedFile& file) {
  if (file.executable || std::string_view(file.path).starts_with("scripts/")) return true;
  std::string_view name = file.path;
  // Only the last part of the path is searched for a dot; otherwise "v1.sh/readme" would seem to
  // have the extension "sh/readme".
  if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  // Case doesn't matter, and only the last dot counts: "setup.old.PY" gives "py". A name such as
  // ".sh" counts as a script too.
  auto extension = core::ascii_lowered(name.substr(dot + 1));
  for (std::string_view script : {"py", "sh", "js", "ts", "rb", "pl", "bash", "zsh", "mjs", "cjs", "ps1", "bat", "cmd", "exe"})
    if (extension == script) return true;
  return false;
}

bool holds_scripts(const std::vector<UnpackedFile>& files) { return std::any_of(files.begin(), files.end(), is_script); }

}  // namespace quorvel::skills
