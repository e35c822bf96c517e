/*
 * Moves files and saved link bodies to and from the server as base64 text in JSON. Writes encode
 * the bytes into the request, and reads pass their pending answer to decoded, which awaits it and
 * returns raw bytes. The calls that carry a body set the limit option, while the listing and the
 * deletes do not.
 */
#include "remote/knowledge.hpp"

#include "core/base64.hpp"
#include "core/json/codec.hpp"

namespace quorvel::remote::knowledge {

using json = nlohmann::ordered_json;
namespace records = quorvel::core::knowledge;

namespace {

Task<std::string> decoded(Task<records::Data> answer) {
  QV_CO_TRY(auto data, co_await std::move(answer));
  auto bytes = core::base64::decode(data.data);
  // Text that does not decode fails the whole read, so a caller gets no partial bytes.
  if (!bytes) co_return quorvel::core::fail(std::string(not_base64));
  co_return std::move(*bytes);
}

}  // namespace

Task<records::Kept> kept(const cloud::Scope& scope) { return get<records::Kept>(scope, "/knowledge"); }

// The bytes are encoded before the task is returned, so the caller's view has to last only for
// this call.
Task<records::KeptFile> put_file(const cloud::Scope& scope, const std::string& name, std::string_view bytes) {
  return put<records::KeptFile>(scope, "/files", json{{"name", name}, {"data", core::base64::encode(bytes)}},
                                Options{.limit = cloud::limits::bytes});
}

Task<std::string> file_bytes(const cloud::Scope& scope, const std::string& name) {
  // The name travels as a query value, not a path segment: "a b.md" asks for
  // "/files?name=a%20b%2Emd".
  return decoded(get<records::Data>(scope, path_with_query("/files", {{"name", name}}),
                                    Options{.limit = cloud::limits::bytes}));
}

Task<bool> delete_file(const cloud::Scope& scope, const std::string& name) {
  return removed(scope, path_with_query("/files", {{"name", name}}));
}

Task<records::Link> save_link(const cloud::Scope& scope, const NewLink& link, std::string_view body) {
  // A missing title is sent as an explicit null, so the key stays in the body.
  json title = link.title ? json(*link.title) : json(nullptr);
  return post<records::Link>(scope, "/links",
                             json{{"url", link.url},
                                  {"title", std::move(title)},
                                  {"extension", link.extension},
                                  {"fetchedAt", link.fetched_at},
                                  {"data", core::base64::encode(body)}},
                             Options{.limit = cloud::limits::bytes});
}

Task<std::string> link_body(const cloud::Scope& scope, const std::string& id) {
  return decoded(get<records::Data>(scope, "/links/" + encode(id) + "/body", Options{.limit = cloud::limits::bytes}));
}

Task<bool> delete_link(const cloud::Scope& scope, const std::string& id) {
  // A 404 comes back as false, not as a failure.
  return removed(scope, "/links/" + encode(id));
}

}  // namespace quorvel::remote::knowledge
