/*
 * Turns each kind of web answer into one Reply and registers it for GET on the given path. The
 * methods differ only in the status, headers, body and framing fields they fill in.
 */
#include "support/fake_web.hpp"

namespace quorvel::testing {

void FakeWeb::page(const std::string& path, std::string_view head, std::string_view body, std::string content_type) {
  // Head and body go in unescaped, so the caller's markup, even broken markup, reaches the client
  // as written.
  Reply reply{.status = 200,
              .body = "<!doctype html><html><head>" + std::string(head) + "</head><body>" + std::string(body) +
                      "</body></html>"};
  reply.headers = {{"content-type", std::move(content_type)}};
  server_.route("GET", path, std::move(reply));
}

void FakeWeb::file(const std::string& path, std::string bytes, std::optional<std::string> content_type) {
  Reply reply{.status = 200, .body = std::move(bytes)};
  // Only an absent type sets untyped; an empty string still makes a content-type header.
  if (content_type) reply.headers = {{"content-type", *content_type}};
  else reply.untyped = true;
  server_.route("GET", path, std::move(reply));
}

void FakeWeb::redirect(const std::string& path, const std::string& to, unsigned status) {
  Reply reply{.status = status};
  // The target is sent as given: "/b" stays relative for the client to resolve.
  reply.headers = {{"location", to}};
  server_.route("GET", path, std::move(reply));
}

void FakeWeb::status(const std::string& path, unsigned status, std::string body) {
  Reply reply{.status = status, .body = std::move(body)};
  reply.headers = {{"content-type", "text/html"}};
  server_.route("GET", path, std::move(reply));
}

void FakeWeb::declared(const std::string& path, std::uint64_t length) {
  // One byte is the whole body, so a declared length of 1000 leaves the client 999 bytes short.
  Reply reply{.status = 200, .body = "x"};
  reply.headers = {{"content-type", "application/octet-stream"}};
  reply.declared_length = length;
  server_.route("GET", path, std::move(reply));
}

void FakeWeb::chunked(const std::string& path, std::size_t n) {
  // The body is built in memory before it is served, so n costs that much in the test process.
  Reply reply{.status = 200, .body = std::string(n, 'c')};
  reply.headers = {{"content-type", "application/octet-stream"}};
  reply.chunked = true;
  server_.route("GET", path, std::move(reply));
}

}  // namespace quorvel::testing
