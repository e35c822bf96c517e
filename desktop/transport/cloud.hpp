#pragma once
// The signed-in connection: the API client, the member's session under its lock, the store that keeps
// it on disk, this computer's device name, and the two flags other parts of the application read.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "transport/session_file.hpp"

namespace quorvel {

class Cloud;

namespace cloud {

class Client;

// What one organisation call works with, copied when the call starts: a session forgotten or an
// organisation switched meanwhile does not change it.
struct Scope {
  std::string token;
  std::string org;
  std::shared_ptr<Cloud> cloud;
};

// What one call directly under "/v1/" works with: the account's calls carry the held token; the
// calls that start a session (signing in, a new account, an invitation's look-up) carry none.
struct AccountScope {
  std::optional<std::string> token;
  std::shared_ptr<Cloud> cloud;
};

// "Quorvel on " and the host name, trimmed and without trailing ".local"; "Quorvel" alone when
// nothing is left; at most 100 characters.
std::string device_name(std::string_view host);
// The same for this computer's node name.
std::string device_name();

}  // namespace cloud

class Cloud : public std::enable_shared_from_this<Cloud> {
 public:
  // Loads the session once; a load failure goes to standard error and the connection starts signed out.
  static std::shared_ptr<Cloud> create(std::shared_ptr<cloud::Client> client, std::unique_ptr<cloud::SessionStore> store,
                                       std::string device = cloud::device_name());

  cloud::Client& client() const { return *client_; }
  const std::string& device() const { return device_; }
  cloud::SessionStore& store() const { return *store_; }

  // Shared with the parts of the application that consult them; read without a lock.
  const std::shared_ptr<std::atomic<bool>>& signed_in_flag() const { return signed_in_; }
  const std::shared_ptr<std::atomic<bool>>& moving_flag() const { return moving_; }
  bool signed_in() const { return signed_in_->load(); }
  bool moving() const { return moving_->load(); }

  // The token and organisation for one call, or "You're signed out. Sign in again." or
  // "Choose the org you work in first."
  quorvel::core::Result<cloud::Scope> scope();
  // The held token under the given organisation, whichever one this device works in.
  quorvel::core::Result<cloud::Scope> scope_in(std::string org);
  // The held token for the account's own calls, or "You're signed out. Sign in again."
  quorvel::core::Result<cloud::AccountScope> account_scope();
  // No token: for the calls made before a session exists.
  cloud::AccountScope anonymous_scope();

  // Drops the held session, clears signed_in, then removes the session file.
  quorvel::core::Result<void> forget_session();
  // The same, but only while the held session is still the one of this token: a request that went
  // out before a new sign-in must not forget the session that sign-in made.
  quorvel::core::Result<void> forget_session_of(std::string_view token);

  // Puts a session just saved in place of the held one and sets signed_in.
  void hold(cloud::Saved session);

  // Gives the held session this organisation and saves it whole. With no session held nothing is
  // stored; held is then false so that a caller can tell the device is signed out.
  struct Chosen {
    bool held = false;
  };
  quorvel::core::Result<Chosen> choose_org(std::optional<std::string> org);

  // Copies of the held session and of its token alone; the lock is never held across a request.
  std::optional<cloud::Saved> session() const;
  std::optional<std::string> token() const;

  Cloud(std::shared_ptr<cloud::Client> client, std::unique_ptr<cloud::SessionStore> store, std::string device,
        std::optional<cloud::Saved> session);

 private:
  std::shared_ptr<cloud::Client> client_;
  std::unique_ptr<cloud::SessionStore> store_;
  std::string device_;
  std::shared_ptr<std::atomic<bool>> signed_in_;
  std::shared_ptr<std::atomic<bool>> moving_;
  mutable std::mutex session_lock_;
  std::optional<cloud::Saved> session_;
};

}  // namespace quorvel
