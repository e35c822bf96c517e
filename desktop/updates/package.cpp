#include "updates/package.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "core/json/codec.hpp"
#include "integrations/process_path.hpp"
#include "storage/descriptor.hpp"

namespace quorvel::updates::package {

namespace fs = std::filesystem;
using quorvel::core::fail;
using quorvel::core::Result;

namespace {

// Far above any real release, low enough that a hostile archive cannot fill the disk.
constexpr std::uint64_t max_unpacked_bytes = 4ull << 30;
constexpr zip_int64_t max_entries = 100000;

std::string os_error(std::string_view what, const fs::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

using file_system::Descriptor;


Result<void> sync_folder(const fs::path& folder) {
  Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (!dir.is_open() || ::fsync(dir.get()) != 0) return fail(os_error("could not flush", folder));
  return {};
}

// A name from the archive becomes a path below the staging folder only when it cannot leave it.
Result<fs::path> safe_relative(std::string_view name) {
  auto refused = fail("the package holds an unsafe name \"" + std::string(name) + "\"");
  if (name.ends_with('/')) name.remove_suffix(1);
  if (name.empty() || name.starts_with('/') || name.find('\\') != std::string_view::npos) return refused;
  fs::path out;
  while (!name.empty()) {
    auto at = name.find('/');
    auto part = name.substr(0, at);
    if (part.empty() || part == "." || part == "..") return refused;
    out /= std::string(part);
    if (at == std::string_view::npos) break;
    name.remove_prefix(at + 1);
  }
  return out;
}

// Writes one file of the archive, refusing it as soon as it inflates past the size it declares:
// the declared sizes are what the limit was checked on before anything was written.
Result<void> write_entry(zip_t* archive, zip_uint64_t index, std::string_view name, const fs::path& target,
                         mode_t mode, std::uint64_t declared) {
  std::unique_ptr<zip_file_t, decltype(&::zip_fclose)> entry(::zip_fopen_index(archive, index, 0), &::zip_fclose);
  if (!entry) return fail(std::string("the package cannot be read: ") + ::zip_strerror(archive));
  Descriptor out{::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode)};
  if (!out.is_open()) return fail(os_error("could not create", target));
  char buffer[64 * 1024];
  std::uint64_t left = declared;
  for (;;) {
    zip_int64_t n = ::zip_fread(entry.get(), buffer, sizeof buffer);
    if (n < 0) return fail(std::string("the package cannot be read: ") + ::zip_file_strerror(entry.get()));
    if (n == 0) break;
    if (static_cast<std::uint64_t>(n) > left)
      return fail("the package holds \"" + std::string(name) + "\" larger than it declares");
    left -= static_cast<std::uint64_t>(n);
    for (zip_int64_t done = 0; done < n;) {
      ssize_t w = ::write(out.get(), buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return fail(os_error("could not write", target));
      }
      done += w;
    }
  }
  // open() applied the umask; the package's own mode is what the install gets.
  if (::fchmod(out.get(), mode) != 0 || ::fsync(out.get()) != 0) return fail(os_error("could not write", target));
  return {};
}

// The size each entry declares, refused before anything is written when they add up past the limit.
Result<std::vector<std::uint64_t>> declared_sizes(zip_t* archive, zip_int64_t count) {
  std::vector<std::uint64_t> sizes;
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (::zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      return fail(std::string("the package cannot be read: ") + ::zip_strerror(archive));
    if (st.size > max_unpacked_bytes - total) return fail("the package unpacks to more than 4 GiB");
    total += st.size;
    sizes.push_back(st.size);
  }
  return sizes;
}

Result<void> unpack(std::string_view bytes, const fs::path& staging, const StepHook& hook) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = ::zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) return fail("the package cannot be read");
  zip_t* raw = ::zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!raw) {
    std::string why = ::zip_error_strerror(&error);
    ::zip_source_free(source);
    zip_error_fini(&error);
    return fail("the package is not a ZIP archive: " + why);
  }
  zip_error_fini(&error);
  std::unique_ptr<zip_t, decltype(&::zip_discard)> archive(raw, &::zip_discard);

  zip_int64_t count = ::zip_get_num_entries(archive.get(), 0);
  if (count < 0 || count > max_entries) return fail("the package holds too many files");
  QV_TRY(auto sizes, declared_sizes(archive.get(), count));
  for (zip_int64_t i = 0; i < count; ++i) {
    auto index = static_cast<zip_uint64_t>(i);
    const char* name = ::zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
    if (!name) return fail("the package cannot be read");
    QV_TRY(fs::path relative, safe_relative(name));
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    ::zip_file_get_external_attributes(archive.get(), index, 0, &opsys, &attributes);
    mode_t unix_mode = opsys == ZIP_OPSYS_UNIX ? static_cast<mode_t>(attributes >> 16) : 0;
    if (S_ISLNK(unix_mode)) return fail("the package holds a link \"" + std::string(name) + "\"");
    bool folder = std::string_view(name).ends_with('/') || S_ISDIR(unix_mode);

    fs::path target = staging / relative;
    std::error_code ec;
    fs::create_directories(folder ? target : target.parent_path(), ec);
    if (ec) return fail("could not create " + target.string() + ": " + ec.message());
    if (folder) continue;
    mode_t mode = (unix_mode & 0111) ? 0755 : 0644;
    QV_CHECK(write_entry(archive.get(), index, name, target, mode, sizes[index]));
    if (hook) hook(Step::unpacked_file);
  }
  return {};
}

Result<void> check_staged(const fs::path& staging, std::string_view version) {
  struct stat st;
  fs::path program = staging / std::string(program_name);
  if (::lstat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IXUSR))
    return fail("the package holds no executable \"quorvel\"");
  auto found = installed_version(staging);
  if (!found) return fail("the package is not a Quorvel install: " + found.error().message);
  if (*found != version)
    return fail("the package holds version " + *found + ", not " + std::string(version));
  return {};
}

std::string staging_prefix(const fs::path& folder) { return "." + folder.filename().string() + ".update-"; }

void remove_leftovers(const fs::path& folder) {
  std::error_code ec;
  auto prefix = staging_prefix(folder);
  for (const auto& entry : fs::directory_iterator(folder.parent_path(), ec)) {
    if (entry.path().filename().string().starts_with(prefix)) fs::remove_all(entry.path(), ec);
  }
}

std::string random_suffix() {
  std::random_device random;
  std::ostringstream out;
  out << std::hex << random() << random();
  return out.str();
}

}  // namespace

std::optional<fs::path> running_install() {
  auto exe = process_path::running_executable();
  if (!exe) return std::nullopt;
  fs::path folder = exe->parent_path();
  std::error_code ec;
  if (exe->filename() != program_name || !fs::is_regular_file(folder / std::string(marker_name), ec)) return std::nullopt;
  return folder;
}

Result<std::string> installed_version(const fs::path& folder) {
  const std::string name(marker_name);
  const fs::path path = folder / name;
  // Only a regular file is the marker: a folder, a link or a pipe of that name is no install's, and
  // is neither followed nor waited on.
  Descriptor marker{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  struct stat st;
  if (!marker.is_open() && errno == ENOENT) return fail("it has no " + name);
  if (!marker.is_open() || ::fstat(marker.get(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail("its " + name + " is not a file");
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(marker.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error("could not read", path));
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  auto doc = core::json::parse_strict(text);
  if (!doc || !doc->is_object() || !doc->contains("version") || !(*doc)["version"].is_string())
    return fail(name + " names no version");
  return (*doc)["version"].get<std::string>();
}

Result<void> install(std::string_view bytes, const fs::path& folder, std::string_view version, const StepHook& hook) {
  struct stat old;
  if (::lstat(folder.c_str(), &old) != 0 || !S_ISDIR(old.st_mode))
    return fail("the install folder " + folder.string() + " is missing");
  remove_leftovers(folder);

  fs::path staging = folder.parent_path() / (staging_prefix(folder) + random_suffix());
  if (::mkdir(staging.c_str(), 0700) != 0) return fail(os_error("could not create", staging));
  auto discard = [&] {
    std::error_code ec;
    fs::remove_all(staging, ec);
  };
  if (auto r = unpack(bytes, staging, hook); !r) return discard(), r;
  if (auto r = check_staged(staging, version); !r) return discard(), r;
  if (::chmod(staging.c_str(), old.st_mode & 07777) != 0) return discard(), fail(os_error("could not prepare", staging));
  if (auto r = sync_folder(staging); !r) return discard(), r;
  if (hook) hook(Step::staged);

  // One rename exchanges the two folders: there is no moment without a complete install at folder.
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0) {
    std::string why = errno == EINVAL || errno == ENOSYS
                          ? "the file system of " + folder.parent_path().string() + " cannot swap folders"
                          : os_error("could not swap in", folder);
    discard();
    return fail(why);
  }
  (void)sync_folder(folder.parent_path());
  if (hook) hook(Step::swapped);

  // The staging name now holds the old install; what is left of it if this is cut short goes next time.
  if (hook) hook(Step::removing_old);
  discard();
  return {};
}

}  // namespace quorvel::updates::package
