#pragma once
// Signatures in minisign's format (Ed25519), checked with libsodium.
// A public key is given as the Base64 text of a minisign public-key file (or its bare key line);
// a signature is the text of a minisign signature file. Both the signature over the bytes and the
// global signature over the trusted comment must hold, so the trusted comment can be relied on.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace quorvel::updates::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// "the update key is not a minisign public key" when the text is not one.
quorvel::core::Result<PublicKey> read_public_key(std::string_view base64_text);

// Checks signature_text against bytes and answers the signature's trusted comment.
quorvel::core::Result<std::string> verify(std::string_view bytes, std::string_view signature_text, const PublicKey& key);

}  // namespace quorvel::updates::minisign
