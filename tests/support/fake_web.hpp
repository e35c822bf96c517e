#pragma once
// A stand-in for the open web, for the fetches of links and files: pages with their meta tags,
// plain texts, files of any type and size, redirects, a sign-in page, missing pages, on
// 127.0.0.1 like the fake API server it is built on, each request recorded.

#include <cstdint>
#include <string>
#include <string_view>

#include "support/fake_api.hpp"

namespace quorvel::testing {

class FakeWeb {
 public:
  FakeWeb() = default;

  std::string origin() const { return server_.origin(); }
  // The full address of a path on this host.
  std::string address(std::string_view path) const { return origin() + std::string(path); }
  FakeApi& server() { return server_; }

  // An HTML page: its head (meta tags, title) and its body's markup.
  void page(const std::string& path, std::string_view head, std::string_view body,
            std::string content_type = "text/html; charset=utf-8");
  // Any bytes, of the given type; none sends no Content-Type at all.
  void file(const std::string& path, std::string bytes, std::optional<std::string> content_type);
  // A redirect to another path of this host or to a whole address.
  void redirect(const std::string& path, const std::string& to, unsigned status = 302);
  // A page that answers the status, such as 404 or a sign-in page's 401.
  void status(const std::string& path, unsigned status, std::string body = "<html><body>no</body></html>");
  // A file whose head declares a length it does not send; the connection then ends.
  void declared(const std::string& path, std::uint64_t length);
  // A body of n bytes sent in chunks, its length never declared.
  void chunked(const std::string& path, std::size_t n);

 private:
  FakeApi server_;
};

}  // namespace quorvel::testing
