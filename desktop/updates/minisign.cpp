#include "updates/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <optional>
#include <vector>

namespace quorvel::updates::minisign {

namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";

bool sodium_ready() {
  static const bool ready = ::sodium_init() >= 0;
  return ready;
}

std::optional<std::vector<std::uint8_t>> base64(std::string_view text) {
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t len = 0;
  const char* end = nullptr;
  if (::sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto at = text.find('\n');
    auto line = text.substr(0, at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::optional<PublicKey> key_from_line(std::string_view line) {
  auto raw = base64(line);
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd') return std::nullopt;
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

}  // namespace

quorvel::core::Result<PublicKey> read_public_key(std::string_view text) {
  const auto refused = quorvel::core::fail("the update key is not a minisign public key");
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  if (auto bare = key_from_line(text)) return *bare;
  auto file = base64(text);
  if (!file) return refused;
  auto parts = lines(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
  if (parts.size() != 2 || !parts[0].starts_with(untrusted_prefix)) return refused;
  if (auto key = key_from_line(parts[1])) return *key;
  return refused;
}

quorvel::core::Result<std::string> verify(std::string_view bytes, std::string_view signature_text, const PublicKey& key) {
  if (!sodium_ready()) return quorvel::core::fail("the signature check could not start");
  auto parts = lines(signature_text);
  if (parts.size() != 4 || !parts[0].starts_with(untrusted_prefix) || !parts[2].starts_with(trusted_prefix))
    return quorvel::core::fail("the signature is not in minisign's format");
  auto sig = base64(parts[1]);
  auto global = base64(parts[3]);
  if (!sig || sig->size() != 74 || !global || global->size() != crypto_sign_BYTES)
    return quorvel::core::fail("the signature is not in minisign's format");

  // "Ed" signs the bytes themselves; "ED" signs their BLAKE2b-512 hash (minisign's default).
  bool prehashed;
  if ((*sig)[0] == 'E' && (*sig)[1] == 'd')
    prehashed = false;
  else if ((*sig)[0] == 'E' && (*sig)[1] == 'D')
    prehashed = true;
  else
    return quorvel::core::fail("the signature uses an unknown algorithm");
  if (std::memcmp(sig->data() + 2, key.key_id.data(), 8) != 0)
    return quorvel::core::fail("the release was signed with another key");
  const std::uint8_t* signature = sig->data() + 10;

  bool good;
  if (prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    ::crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size(), nullptr, 0);
    good = ::crypto_sign_verify_detached(signature, hash.data(), hash.size(), key.key.data()) == 0;
  } else {
    good = ::crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(bytes.data()),
                                         bytes.size(), key.key.data()) == 0;
  }
  if (!good) return quorvel::core::fail("the signature does not match the package");

  std::string trusted(parts[2].substr(trusted_prefix.size()));
  std::vector<std::uint8_t> signed_comment(signature, signature + crypto_sign_BYTES);
  signed_comment.insert(signed_comment.end(), trusted.begin(), trusted.end());
  if (::crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(), key.key.data()) != 0)
    return quorvel::core::fail("the signature's trusted comment has been altered");
  return trusted;
}

}  // namespace quorvel::updates::minisign
