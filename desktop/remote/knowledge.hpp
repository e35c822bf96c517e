#pragma once
// The organisation's kept files and links, under "/v1/orgs/" and the scope's organisation. File and
// page bodies travel as standard base64 inside JSON; a body that is not canonical base64 fails with
// "the server sent a file that is not base64".

#include <cstdint>
#include <optional>
#include <string>

#include "core/knowledge.hpp"
#include "transport/api.hpp"

namespace quorvel::remote::knowledge {

inline constexpr std::string_view not_base64 = "the server sent a file that is not base64";

Task<core::knowledge::Kept> kept(const cloud::Scope& scope);
// The whole file in one request; only success matters to callers.
Task<core::knowledge::KeptFile> put_file(const cloud::Scope& scope, const std::string& name, std::string_view bytes);
Task<std::string> file_bytes(const cloud::Scope& scope, const std::string& name);
// True when the server removed it, false when it had no such file.
Task<bool> delete_file(const cloud::Scope& scope, const std::string& name);

// What a new link sends; `extension` is the kind of the saved body.
struct NewLink {
  std::string url;
  std::optional<std::string> title;
  std::string extension;
  std::int64_t fetched_at = 0;
};
Task<core::knowledge::Link> save_link(const cloud::Scope& scope, const NewLink& link, std::string_view body);
Task<std::string> link_body(const cloud::Scope& scope, const std::string& id);
// True when the server removed it, false when it had no such link.
Task<bool> delete_link(const cloud::Scope& scope, const std::string& id);

}  // namespace quorvel::remote::knowledge
