#include "skills/archive.hpp"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "core/texts.hpp"
#include "skills/paths.hpp"

namespace quorvel::skills {

namespace {

using core::fail;
using core::Result;

// Unix's file-type bits in a mode, and the two types that matter here.
constexpr std::uint32_t type_bits = 0170000;
constexpr std::uint32_t link_type = 0120000;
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

void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

Result<std::string> deflate_raw(std::string_view bytes) {
  z_stream s{};
  // Level 6, a raw stream (no zlib header), zlib's default window and memory: fixed, so the output is.
  if (::deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return fail(std::string("deflate could not start: ") + (s.msg ? s.msg : "no memory"));
  std::string out(::deflateBound(&s, bytes.size()), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  s.avail_in = static_cast<uInt>(bytes.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  int rc = ::deflate(&s, Z_FINISH);
  auto written = s.total_out;
  ::deflateEnd(&s);
  if (rc != Z_STREAM_END) return fail("deflate failed");
  out.resize(written);
  return out;
}

}  // namespace

Result<UnpackedSkill> unzip(std::string_view bytes) {
  zip_error_t error;
  ::zip_error_init(&error);
  zip_source_t* source = ::zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  Archive archive;
  if (source) {
    archive.zip = ::zip_open_from_source(source, ZIP_RDONLY, &error);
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
    std::string path(raw);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (index == limits::archive_entries) return fail(says::too_many_entries());
    bool folder = raw.ends_with('/') || raw.ends_with('\\');
    bool link = made_on == ZIP_OPSYS_UNIX && ((attributes >> 16) & type_bits) == link_type;
    if (folder || link || is_junk(path)) continue;
    const std::uint64_t left = limits::unpacked_bytes - total;
    QV_TRY(auto content, read_entry(archive.zip, index, path, left + 1,
                                    stat.valid & ZIP_STAT_SIZE ? stat.size : 0));
    if (content.size() > left) return fail(says::unpacks_too_big);
    total += content.size();
    files.push_back(UnpackedFile{std::move(path), std::move(content), is_executable(made_on, attributes)});
  }
  return check(std::move(files));
}

Result<UnpackedSkill> check(std::vector<UnpackedFile> files) {
  auto is_candidate = [](std::string_view path) {
    return !is_junk(path) && (path == "SKILL.md" || path.ends_with("/SKILL.md"));
  };
  std::vector<std::string> prefixes;
  std::size_t depth = SIZE_MAX;
  for (const auto& file : files) {
    if (!is_candidate(file.path)) continue;
    auto d = static_cast<std::size_t>(std::count(file.path.begin(), file.path.end(), '/'));
    if (d < depth) prefixes.clear(), depth = d;
    if (d == depth) prefixes.push_back(file.path.substr(0, file.path.size() - std::string_view("SKILL.md").size()));
  }
  if (prefixes.empty()) return fail(says::no_skill_md_at_top);
  std::sort(prefixes.begin(), prefixes.end());
  prefixes.erase(std::unique(prefixes.begin(), prefixes.end()), prefixes.end());
  if (prefixes.size() > 1) {
    std::string joined;
    for (const auto& p : prefixes) joined += (joined.empty() ? "" : ", ") + p;
    return fail(says::several(prefixes.size(), joined));
  }
  const std::string& prefix = prefixes.front();

  std::vector<UnpackedFile> kept;
  for (auto& file : files) {
    if (!std::string_view(file.path).starts_with(prefix)) continue;
    file.path.erase(0, prefix.size());
    if (is_junk(file.path)) continue;
    QV_CHECK(check_path(file.path));
    kept.push_back(std::move(file));
  }
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  if (kept.size() > limits::files) return fail(says::too_many_files(kept.size()));
  std::uint64_t total = 0;
  for (const auto& file : kept) total += file.bytes.size();
  if (total > limits::unpacked_bytes) return fail(says::holds_too_big);
  auto same = std::adjacent_find(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.path == b.path; });
  if (same != kept.end()) return fail(says::twice(same->path));
  auto md = std::find_if(kept.begin(), kept.end(), [](const auto& f) { return f.path == "SKILL.md"; });
  if (md == kept.end()) return fail(says::no_skill_md);
  if (!core::is_utf8(md->bytes)) return fail(says::not_text);
  QV_TRY(auto read, frontmatter::read(md->bytes));
  return UnpackedSkill{std::move(read), std::move(kept)};
}

Result<std::string> zip(const std::vector<UnpackedFile>& files) {
  constexpr std::uint32_t version = 20;         // deflate needs 2.0
  constexpr std::uint32_t made_by_unix = 0x0300 | version;
  constexpr std::uint32_t utf8_name = 1u << 11;
  constexpr std::uint32_t deflated = 8;
  constexpr std::uint32_t dos_time = 0, dos_date = 0x0021;  // 1980-01-01 00:00:00
  constexpr std::uint64_t most = 0xFFFFFFFFu;

  std::unordered_set<std::string_view> names;
  for (const auto& file : files)
    if (!names.insert(file.path).second) return fail("Duplicate filename: " + file.path);
  std::string out, central;
  for (const auto& file : files) {
    if (file.path.size() > 0xFFFF) return fail("File name too long: " + file.path);
    if (file.bytes.size() >= most) return fail("File too large for a zip without Zip64: " + file.path);
    QV_TRY(auto packed, deflate_raw(file.bytes));
    if (packed.size() >= most || out.size() >= most) return fail("Archive too large for a zip without Zip64");
    auto crc = static_cast<std::uint32_t>(
        ::crc32_z(0L, reinterpret_cast<const Bytef*>(file.bytes.data()), file.bytes.size()));
    bool ascii = std::all_of(file.path.begin(), file.path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::uint32_t flags = ascii ? 0 : utf8_name;
    auto offset = static_cast<std::uint32_t>(out.size());
    auto common = [&](std::string& to) {
      put16(to, version);
      put16(to, flags);
      put16(to, deflated);
      put16(to, dos_time);
      put16(to, dos_date);
      put32(to, crc);
      put32(to, static_cast<std::uint32_t>(packed.size()));
      put32(to, static_cast<std::uint32_t>(file.bytes.size()));
      put16(to, static_cast<std::uint32_t>(file.path.size()));
      put16(to, 0);  // no extra field
    };
    put32(out, 0x04034b50);
    common(out);
    out += file.path;
    out += packed;

    put32(central, 0x02014b50);
    put16(central, made_by_unix);
    common(central);
    put16(central, 0);  // no comment
    put16(central, 0);  // disk 0
    put16(central, 0);  // no internal attributes
    put32(central, (file.executable ? 0100755u : 0100644u) << 16);
    put32(central, offset);
    central += file.path;
  }
  if (files.size() > 0xFFFF || out.size() + central.size() >= most)
    return fail("Archive too large for a zip without Zip64");
  auto central_at = static_cast<std::uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(files.size()));
  put16(out, static_cast<std::uint32_t>(files.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, central_at);
  put16(out, 0);  // no comment
  return out;
}

bool is_script(const UnpackedFile& file) {
  if (file.executable || std::string_view(file.path).starts_with("scripts/")) return true;
  std::string_view name = file.path;
  if (auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  auto extension = core::ascii_lowered(name.substr(dot + 1));
  for (std::string_view script : {"py", "sh", "js", "ts", "rb", "pl", "bash", "zsh", "mjs", "cjs", "ps1", "bat", "cmd", "exe"})
    if (extension == script) return true;
  return false;
}

bool holds_scripts(const std::vector<UnpackedFile>& files) { return std::any_of(files.begin(), files.end(), is_script); }

}  // namespace quorvel::skills
