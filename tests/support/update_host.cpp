/*
 * Serves published bodies over HTTP on the loopback address, and makes the release packages,
 * signatures and descriptions a test can publish there. One thread accepts connections and gives
 * each its own thread, which reads a request, waits while its path is held, answers once and
 * closes. Routes, counts and the stopping flag are shared under one lock, with one condition
 * variable to wake held answers. Signing follows the minisign text format, and packages are ZIP
 * archives built in memory from the same file list that lays out an install on disk.
 */
#include "support/update_host.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "config.hpp"

namespace quorvel::testing {

namespace {

std::string reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

void write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    // A client that has gone ends the write quietly; the host has nobody to tell.
    if (n <= 0) return;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string base64(const std::uint8_t* data, std::size_t size) {
  // The length macro counts the closing NUL, which the resize below cuts off: 42 bytes need 57
  // places and leave 56 characters.
  std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  ::sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

}  // namespace

UpdateHost::UpdateHost() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof address;
  // The port is left at zero, so the system picks a free one and getsockname reads it back. The
  // accepting thread starts only after that.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &len) != 0)
    throw std::runtime_error("the update host could not listen");
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { accept_loop(); });
}

// The order matters. The flag is set before held answers and the blocked accept are woken, so both
// see it. The acceptor is joined before the connections, since it adds to that list, and the
// listener is closed last, when no thread uses its number. The joins also wait for clients to
// close their side.
UpdateHost::~UpdateHost() {
  {
    std::lock_guard lock(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  for (auto& t : connections_) t.join();
  ::close(listener_);
}

std::string UpdateHost::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Publishing a path again replaces its answer for later requests and leaves a hold on it in place.
void UpdateHost::publish(const std::string& path, std::string body, int status) {
  std::lock_guard lock(lock_);
  auto& route = routes_[path];
  route.status = status;
  route.body = std::move(body);
  route.published = true;
}

// Works before the path is published too; if it is let go still unpublished, the waiting request
// gets 404.
void UpdateHost::hold(const std::string& path) {
  std::lock_guard lock(lock_);
  routes_[path].held = true;
}

void UpdateHost::let_go(const std::string& path) {
  {
    std::lock_guard lock(lock_);
    routes_[path].held = false;
  }
  changed_.notify_all();
}

// A request is counted once its headers have arrived and before it waits, so a test can see that a
// held request has come.
int UpdateHost::requests(const std::string& path) const {
  std::lock_guard lock(lock_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

void UpdateHost::accept_loop() {
  for (;;) {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard lock(lock_);
    // Read under the lock after accept returns, so a connection that arrives during shutdown is
    // closed and gets no thread.
    if (stopping_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    if (fd < 0) continue;
    connections_.emplace_back([this, fd] { answer(fd); });
  }
}

void UpdateHost::answer(int fd) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      ::close(fd);
      return;
    }
    request.append(buffer, static_cast<std::size_t>(n));
  }
  // "GET /path HTTP/1.1"
  auto first = request.find(' ');
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives the two characters "/a". A query
  // stays part of the path that routes and counts are looked up by.
  auto second = request.find(' ', first + 1);
  std::string path = request.substr(first + 1, second - first - 1);

  int status = 404;
  std::string body;
  {
    std::unique_lock lock(lock_);
    ++counts_[path];
    // Waiting gives up the lock, so other requests and publish go on. Looking up an unknown path
    // adds an empty route, which is not published and so answers 404. Stopping ends the wait with
    // 404 as well.
    changed_.wait(lock, [&] { return stopping_ || !routes_[path].held; });
    const Route& route = routes_[path];
    if (!stopping_ && route.published) {
      status = route.status;
      // Copied under the lock, so the sending below needs no lock and a later publish cannot
      // change it midway.
      body = route.body;
    }
  }
  write_all(fd, "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  ::shutdown(fd, SHUT_WR);
  // Reads until the client closes. Closing with unread input could reset the connection and cost
  // the client the end of the answer.
  while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
  }
  ::close(fd);
}

ReleaseKey::ReleaseKey() {
  // Must come before the other libsodium calls. It returns 1 when the library has already started,
  // so only a negative value is a failure.
  if (::sodium_init() < 0) throw std::runtime_error("libsodium did not start");
  ::crypto_sign_keypair(public_, secret_);
  ::randombytes_buf(key_id_, sizeof key_id_);
}

std::string ReleaseKey::public_key() const {
  // Two letters for the algorithm, 8 bytes of key id and 32 of public key make 42.
  std::uint8_t raw[42] = {'E', 'd'};
  std::memcpy(raw + 2, key_id_, 8);
  std::memcpy(raw + 10, public_, 32);
  char id[17];
  // Prints the id from its last byte to its first: 01 02 03 04 05 06 07 08 becomes
  // 0807060504030201. Each call's closing NUL is overwritten by the next, and the last one fills
  // place 17.
  for (int i = 0; i < 8; ++i) std::snprintf(id + 2 * i, 3, "%02X", key_id_[7 - i]);
  std::string file = "untrusted comment: minisign public key " + std::string(id) + "\n" + base64(raw, sizeof raw) + "\n";
  // The whole two-line key file is encoded once more, whereas sign returns its text as it is.
  return base64(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
}

std::string ReleaseKey::sign(std::string_view bytes, std::string_view trusted_comment, bool prehashed) const {
  // The layout is two letters, 8 bytes of key id and 64 of signature, 74 in all. A capital D says
  // that the signature covers the 64-byte hash of the content, a small d that it covers the
  // content itself.
  std::uint8_t raw[74] = {'E', static_cast<std::uint8_t>(prehashed ? 'D' : 'd')};
  std::memcpy(raw + 2, key_id_, 8);
  std::uint8_t hash[crypto_generichash_BYTES_MAX];
  const auto* message = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t message_len = bytes.size();
  if (prehashed) {
    ::crypto_generichash(hash, sizeof hash, message, message_len, nullptr, 0);
    message = hash;
    message_len = sizeof hash;
  }
  ::crypto_sign_detached(raw + 10, nullptr, message, message_len, secret_);
  // The second signature covers the first one followed by the trusted comment, so neither can be
  // swapped without the key. The length is given because the bytes may contain zeros.
  std::string global_message(reinterpret_cast<const char*>(raw + 10), 64);
  global_message += trusted_comment;
  std::uint8_t global[64];
  ::crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(global_message.data()),
                         global_message.size(), secret_);
  return "untrusted comment: signature from a test key\n" + base64(raw, sizeof raw) + "\ntrusted comment: " +
         std::string(trusted_comment) + "\n" + base64(global, sizeof global) + "\n";
}

std::string ReleaseKey::sign_release(std::string_view bytes, std::string_view version) const {
  // The timestamp is fixed, so the same key, bytes and version give the same text each time.
  return sign(bytes, "timestamp:1766300000\tfile:quorvel.zip\tversion:" + std::string(version));
}

std::string zip_of(const std::vector<PackageFile>& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = ::zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = ::zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("could not make a ZIP");
  ::zip_source_keep(target);
  for (const auto& f : files) {
    if (f.name.ends_with('/')) {
      zip_int64_t i = ::zip_dir_add(archive, f.name.c_str(), ZIP_FL_ENC_UTF_8);
      ::zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                         (S_IFDIR | 0755u) << 16);
      continue;
    }
    // The content is not copied but read when the archive is closed, so files must stay unchanged
    // until then.
    zip_source_t* data = ::zip_source_buffer(archive, f.content.data(), f.content.size(), 0);
    zip_int64_t i = ::zip_file_add(archive, f.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (i < 0) throw std::runtime_error("could not add " + f.name + " to a ZIP");
    // The Unix type and mode go into the upper 16 bits of the attributes. A link's content is the
    // path it points to.
    unsigned type = f.link ? S_IFLNK : S_IFREG;
    ::zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                       (type | f.mode) << 16);
  }
  // The archive's bytes are written to the target only here.
  if (::zip_close(archive) != 0) throw std::runtime_error("could not finish a ZIP");
  std::string out;
  if (::zip_source_open(target) == 0) {
    ::zip_source_seek(target, 0, SEEK_END);
    zip_int64_t size = ::zip_source_tell(target);
    ::zip_source_seek(target, 0, SEEK_SET);
    out.resize(static_cast<std::size_t>(size));
    ::zip_source_read(target, out.data(), out.size());
    ::zip_source_close(target);
  }
  ::zip_source_free(target);
  return out;
}

// The script writes to a .part file and renames it, so whoever waits for "started" finds it
// complete. The version goes unescaped into shell and JSON text, so it must be plain, such as
// 1.2.3.
std::vector<PackageFile> install_files(std::string_view version) {
  return {
      // Started, it leaves its version and arguments beside the install folder.
      {"quorvel", "#!/bin/sh\necho " + std::string(version) + " \"$@\" > \"$(dirname \"$0\")/../started.part\"\n" +
                      "mv \"$(dirname \"$0\")/../started.part\" \"$(dirname \"$0\")/../started\"\n", 0755},
      {"install.json", "{\"version\": \"" + std::string(version) + "\"}\n", 0644},
      {"share/", "", 0755},
      {"share/notes.txt", "release " + std::string(version) + "\n", 0644},
  };
}

std::string package_of(std::string_view version) { return zip_of(install_files(version)); }

void make_install(const std::filesystem::path& folder, std::string_view version) {
  std::filesystem::create_directories(folder);
  for (const auto& f : install_files(version)) {
    auto path = folder / f.name;
    if (f.name.ends_with('/')) {
      std::filesystem::create_directories(path);
      continue;
    }
    std::ofstream(path, std::ios::binary) << f.content;
    // The stream above is a temporary, already closed here. A new file has no execute permission,
    // so the script could not be started without this.
    std::filesystem::permissions(path, static_cast<std::filesystem::perms>(f.mode));
  }
}

std::string release_description(std::string_view version, std::string_view package_url, std::string_view signature) {
  nlohmann::ordered_json doc = {{"version", version}, {"notes", "test release"}};
  // Only the platform the test runs on is listed. The signature keeps its line feeds, which the
  // JSON text escapes.
  doc["platforms"][this_platform()] = {{"url", package_url}, {"signature", signature}};
  return doc.dump();
}

std::string this_platform() { return "linux-" + std::string(config::arch); }

}  // namespace quorvel::testing
