/*
 * Names this device and keeps the member's session in memory beside its stored copy. Cloud::create
 * loads the store once; callers then take a scope, which copies the token and org and also keeps
 * the Cloud alive. Access to session_ goes through session_lock_, while signed_in_ mirrors whether
 * one is held for readers that take no lock. Forgetting a session changes memory first, then the
 * flag, then the store.
 */
#include "transport/cloud.hpp"

#include <sys/utsname.h>
#include <unicode/unistr.h>
#include <unicode/uchar.h>

#include <cstdio>

#include "core/product.hpp"
#include "transport/api_error.hpp"

namespace quorvel {

namespace cloud {

namespace {

constexpr std::size_t device_name_limit = 100;

}  // namespace

std::string device_name(std::string_view host) {
  // Read as UTF-8 with bad sequences replaced, then trimmed of white space at both ends.
  icu::UnicodeString name = icu::UnicodeString::fromUTF8(icu::StringPiece(host.data(), static_cast<int32_t>(host.size())));
  int32_t begin = 0, end = name.length();
  while (begin < end && u_isUWhiteSpace(name.char32At(begin))) begin = name.moveIndex32(begin, 1);
  while (end > begin && u_isUWhiteSpace(name.char32At(name.moveIndex32(end, -1)))) end = name.moveIndex32(end, -1);
  name = icu::UnicodeString(name, begin, end - begin);
  const icu::UnicodeString local(u".local");
  while (name.endsWith(local)) name.truncate(name.length() - local.length());
  icu::UnicodeString full = icu::UnicodeString::fromUTF8(std::string(quorvel::core::product::name));
  if (!name.isEmpty()) full += icu::UnicodeString(u" on ") + name;
  // The limit counts code points of the whole name, product included. moveIndex32 turns that count
  // into a UTF-16 offset, so a surrogate pair is not split. With a host of 200 letters, the 11
  // characters of "Quorvel on " leave room for 89.
  if (full.countChar32() > static_cast<int32_t>(device_name_limit))
    full.truncate(full.moveIndex32(0, static_cast<int32_t>(device_name_limit)));
  std::string out;
  full.toUTF8String(out);
  return out;
}

std::string device_name() {
  struct utsname u {};
  if (::uname(&u) != 0) return device_name("");
  return device_name(u.nodename);
}

}  // namespace cloud

Cloud::Cloud(std::shared_ptr<cloud::Client> client, std::unique_ptr<cloud::SessionStore> store, std::string device,
             std::optional<cloud::Saved> session)
    : client_(std::move(client)),
      store_(std::move(store)),
      device_(std::move(device)),
      signed_in_(std::make_shared<std::atomic<bool>>(session.has_value())),
      moving_(std::make_shared<std::atomic<bool>>(false)),
      session_(std::move(session)) {}

std::shared_ptr<Cloud> Cloud::create(std::shared_ptr<cloud::Client> client, std::unique_ptr<cloud::SessionStore> store,
                                     std::string device) {
  std::optional<cloud::Saved> session;
  auto loaded = store->load();
  if (loaded.ok()) {
    session = std::move(loaded).value();
  } else {
    std::fprintf(stderr, "%s\n", loaded.error().message.c_str());
  }
  // The store is moved only here, after load() has used it. The Cloud must be owned by a
  // shared_ptr, because the scope methods call shared_from_this(), which throws otherwise.
  return std::make_shared<Cloud>(std::move(client), std::move(store), std::move(device), std::move(session));
}

quorvel::core::Result<cloud::Scope> Cloud::scope() {
  std::optional<std::string> org;
  std::string token;
  {
    // Token and org are copied under one lock, so a hold() on another thread cannot pair one
    // session's token with another's org.
    std::lock_guard guard(session_lock_);
    if (!session_) return quorvel::core::fail(std::string(cloud::sentences::signed_out));
    token = session_->token;
    org = session_->org;
  }
  if (!org) return quorvel::core::fail(std::string(cloud::sentences::no_org));
  return cloud::Scope{std::move(token), std::move(*org), shared_from_this()};
}

quorvel::core::Result<cloud::Scope> Cloud::scope_in(std::string org) {
  // token() takes session_lock_ itself and the mutex is not recursive, so the lock must not be
  // held here.
  auto held = token();
  if (!held) return quorvel::core::fail(std::string(cloud::sentences::signed_out));
  return cloud::Scope{std::move(*held), std::move(org), shared_from_this()};
}

quorvel::core::Result<cloud::AccountScope> Cloud::account_scope() {
  auto held = token();
  if (!held) return quorvel::core::fail(std::string(cloud::sentences::signed_out));
  return cloud::AccountScope{std::move(held), shared_from_this()};
}

cloud::AccountScope Cloud::anonymous_scope() { return cloud::AccountScope{std::nullopt, shared_from_this()}; }

quorvel::core::Result<void> Cloud::forget_session() {
  {
    std::lock_guard guard(session_lock_);
    session_.reset();
  }
  signed_in_->store(false);
  // A failed clear() is returned, but by then memory and flag already say signed out.
  return store_->clear();
}

quorvel::core::Result<void> Cloud::forget_session_of(std::string_view token) {
  {
    std::lock_guard guard(session_lock_);
    // Comparing and resetting share one lock, so no new session can slip in between. A second
    // refusal for the same token finds nothing held and returns success.
    if (!session_ || session_->token != token) return {};
    session_.reset();
  }
  signed_in_->store(false);
  return store_->clear();
}

// Changes memory only; a session not also saved through store() is gone at the next start.
void Cloud::hold(cloud::Saved session) {
  {
    std::lock_guard guard(session_lock_);
    session_ = std::move(session);
  }
  signed_in_->store(true);
}

quorvel::core::Result<Cloud::Chosen> Cloud::choose_org(std::optional<std::string> org) {
  // The lock stays held through the save, so the session being written cannot be replaced or
  // dropped meanwhile.
  std::lock_guard guard(session_lock_);
  if (!session_) return Chosen{false};
  // Memory keeps the choice even when the file cannot be written.
  session_->org = std::move(org);
  auto saved = store_->save(*session_);
  if (!saved.ok()) return quorvel::core::fail(std::move(saved).error());
  return Chosen{true};
}

std::optional<cloud::Saved> Cloud::session() const {
  std::lock_guard guard(session_lock_);
  return session_;
}

std::optional<std::string> Cloud::token() const {
  std::lock_guard guard(session_lock_);
  if (!session_) return std::nullopt;
  return session_->token;
}

}  // namespace quorvel
