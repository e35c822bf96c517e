// The account use cases of the application state: each runs one account step, then logs, announces
// and wakes what its command promises, in that order, only after success.

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app_state.hpp"
#include "connection/cloud.hpp"
#include "integrations/pictures.hpp"
#include "remote/account.hpp"
#include "remote/http/api.hpp"
#include "runtime/blocking.hpp"
#include "state/account.hpp"

namespace quorvel {

namespace {

using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::Topic;

// A null cloud and a cloud without a token give the same signed-out failure. Success therefore
// also proves that the pointer isn't null, which is why the methods below dereference cloud after
// checking nothing but this result.
Result<std::string> token_of(Cloud* cloud) {
  std::optional<std::string> token;
  if (cloud) token = cloud->token();
  if (!token) return fail(std::string(cloud::sentences::signed_out));
  return std::move(*token);
}

// Turns an API outcome without a value into the Result the tasks answer with. For such an outcome
// overload resolution prefers this plain function to the template below, so it goes to
// settle_error and not to settle_result.
Result<void> settled(Cloud& cloud, Result<void, cloud::ApiError> outcome) { return remote::settle_error(cloud, std::move(outcome)); }

template <class T>
Result<T> settled(Cloud& cloud, Result<T, cloud::ApiError> outcome) {
  return remote::settle_result(cloud, std::move(outcome));
}

// Builds one sentence from the path and the reason, such as "/tmp/a.png can't be read: Permission
// denied".
std::string cannot_read(const std::filesystem::path& path, std::string_view why) {
  return path.string() + " can't be read: " + std::string(why);
}

Result<std::string> read_picture_file(const std::filesystem::path& path) {
  // Metadata first, following links, so that an oversized file costs no memory.
  std::error_code ec;
  // The overload taking an error code reports a missing file or a directory through ec instead of
  // throwing, so both end in the ordinary failure below.
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail(cannot_read(path, ec.message()));
  // A file of exactly largest_file bytes still passes; one byte more is refused before it is
  // opened.
  if (size > pictures::largest_file) return fail(std::string(pictures::too_large));
  // Binary mode keeps the bytes as they are on disk; text mode on Windows would translate line
  // endings and corrupt an image.
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(cannot_read(path, std::strerror(errno)));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(cannot_read(path, std::strerror(errno)));
  return bytes;
}

}  // namespace

Task<account::Signed> AppState::sign_in(std::string email, std::string password) {
  if (!cloud) co_return fail(std::string(cloud::sentences::signed_out));
  auto signed_in = co_await account::sign_in(*cloud, std::move(email), std::move(password));
  // A failed sign-in leaves from here, with nothing logged, announced or woken.
  if (!signed_in.ok()) co_return signed_in;
  account::log_event("signed-in", *signed_in);
  announce({Topic::everything});
  // Either hook may be unset, so each is tested before it is called.
  if (wake_writer) wake_writer();
  if (wake_differ) wake_differ();
  // The answer is dropped, so a time zone that could not be shared doesn't turn a finished sign-in
  // into a failure.
  co_await share_time_zone();
  co_return signed_in;
}

Task<void> AppState::sign_out() {
  // With no cloud there is no session to end, and signing out counts as done.
  if (!cloud) co_return Result<void>();
  if (auto token = cloud->token()) {
    // Whatever the server answers, this device signs out; the call log has the outcome.
    (void)co_await cloud::end_current_session(*cloud, std::move(*token));
  }
  // Comes after the server call, which needs the token. If forgetting fails, that failure is the
  // answer, and neither the log line nor the announcement happens, even though the server may have
  // ended the session by then.
  auto forgotten = cloud->forget_session();
  if (!forgotten.ok()) co_return forgotten;
  account::log_event("signed-out", std::nullopt);
  announce({Topic::everything});
  co_return Result<void>();
}

Task<cloud::User> AppState::update_account(cloud::AccountChange change) {
  auto token = token_of(cloud.get());
  // The error is wrapped anew because token and the task hold different value types; further down,
  // user already has the task's type and is returned as it is.
  if (!token.ok()) co_return fail(std::move(token).error());
  if (change.name) {
    // A trial run whose text is thrown away. The JSON library throws when it dumps a string that
    // isn't valid UTF-8, so a name holding a stray 0xFF byte is refused here, before any request,
    // and the exception doesn't leave the task.
    try {
      (void)nlohmann::ordered_json{{"name", *change.name}}.dump();
    } catch (const nlohmann::json::exception& e) {
      co_return fail("the change couldn't be written: " + std::string(e.what()));
    }
  }
  auto user = settled(*cloud, co_await cloud::update_me(*cloud, std::move(token).value(), change));
  if (!user.ok()) co_return user;
  announce({Topic::settings, Topic::members});
  co_return user;
}

Task<void> AppState::change_password(std::string current, std::string password) {
  auto token = token_of(cloud.get());
  if (!token.ok()) co_return fail(std::move(token).error());
  auto done =
      settled(*cloud, co_await cloud::change_password(*cloud, std::move(token).value(), std::move(current), std::move(password)));
  if (!done.ok()) co_return done;
  announce({Topic::settings});
  co_return done;
}

Task<std::vector<account::Session>> AppState::sessions() {
  auto token = token_of(cloud.get());
  if (!token.ok()) co_return fail(std::move(token).error());
  auto listed = settled(*cloud, co_await cloud::sessions(*cloud, std::move(token).value()));
  // The answer is a struct around the list while the task promises the bare vector, so failure and
  // success are each unwrapped. Reading changes nothing, so nothing is announced.
  if (!listed.ok()) co_return fail(std::move(listed).error());
  co_return std::move(listed->sessions);
}

Task<void> AppState::end_session(std::string id) {
  auto token = token_of(cloud.get());
  if (!token.ok()) co_return fail(std::move(token).error());
  auto done = settled(*cloud, co_await cloud::end_session(*cloud, std::move(token).value(), id));
  if (!done.ok()) co_return done;
  announce({Topic::settings});
  co_return done;
}

Task<cloud::User> AppState::set_picture(std::filesystem::path path) {
  // The closure owns its own copy of the path, so it doesn't depend on this coroutine's variables
  // while it runs elsewhere.
  auto read = [file = path.string()] { return read_picture_file(file); };
  // Reading the file and making the picture are two separate blocking jobs, so an unreadable or
  // oversized file is answered before any picture work starts.
  auto bytes = co_await runtime::run_blocking(std::move(read));
  if (!bytes.ok()) co_return fail(std::move(bytes).error());
  // The bytes are moved into the closure, so the file's content isn't held twice. The return type
  // is spelled out so that the picture and the failure in the handler both become the same Result.
  auto make = [content = std::move(bytes).value()]() -> Result<std::string> {
    // A failure inside the picture step is answered, never thrown past the task.
    try {
      return pictures::square_jpeg(content);
    } catch (const std::exception& e) {
      return fail(pictures::not_made(e.what()));
    }
  };
  auto jpeg = co_await runtime::run_blocking(std::move(make));
  if (!jpeg.ok()) co_return fail(std::move(jpeg).error());
  // Only now: a member who picks a non-image hears about the image first.
  auto token = token_of(cloud.get());
  if (!token.ok()) co_return fail(std::move(token).error());
  // What is uploaded is the squared JPEG, never the bytes of the chosen file.
  auto user = settled(*cloud, co_await cloud::put_picture(*cloud, std::move(token).value(), std::move(jpeg).value()));
  if (!user.ok()) co_return user;
  announce({Topic::settings, Topic::members});
  co_return user;
}

Task<void> AppState::set_member_role(std::string org, std::string user, cloud::Role role) {
  auto token = token_of(cloud.get());
  if (!token.ok()) co_return fail(std::move(token).error());
  // The organisation is the one the caller names, not one read from the session here.
  auto done = settled(*cloud, co_await cloud::set_member_role(*cloud, std::move(token).value(), org, user, role));
  if (!done.ok()) co_return done;
  announce({Topic::members});
  co_return done;
}

Task<void> AppState::remove_member(std::string org, std::string user) {
  auto token = token_of(cloud.get());
  if (!token.ok()) co_return fail(std::move(token).error());
  auto done = settled(*cloud, co_await cloud::remove_member(*cloud, std::move(token).value(), org, user));
  if (!done.ok()) co_return done;
  announce({Topic::members});
  co_return done;
}

Task<cloud::Made> AppState::invite(std::string org, std::string email, cloud::Role role) {
  auto token = token_of(cloud.get());
  if (!token.ok()) co_return fail(std::move(token).error());
  auto made = settled(*cloud, co_await cloud::invite(*cloud, std::move(token).value(), org, std::move(email), role));
  if (!made.ok()) co_return made;
  // Invitations have no topic of their own: making one and revoking one both announce members, so
  // a view listing open invitations has to follow that topic.
  announce({Topic::members});
  co_return made;
}

Task<std::vector<account::Invitation>> AppState::org_invitations(std::string org) {
  auto token = token_of(cloud.get());
  if (!token.ok()) co_return fail(std::move(token).error());
  auto listed = settled(*cloud, co_await cloud::invitations(*cloud, std::move(token).value(), org));
  if (!listed.ok()) co_return fail(std::move(listed).error());
  co_return std::move(listed->invitations);
}

Task<void> AppState::revoke_invitation(std::string org, std::string id) {
  auto token = token_of(cloud.get());
  if (!token.ok()) co_return fail(std::move(token).error());
  auto done = settled(*cloud, co_await cloud::revoke_invitation(*cloud, std::move(token).value(), org, id));
  if (!done.ok()) co_return done;
  announce({Topic::members});
  co_return done;
}

Task<account::Invited> AppState::look_up_invitation(std::string code) {
  // Only the cloud is required, not a token, so a code can be looked up while nobody is signed in.
  if (!cloud) co_return fail(std::string(cloud::sentences::signed_out));
  co_return co_await account::look_up_invitation(*cloud, std::move(code));
}

Task<account::Signed> AppState::accept_invitation(std::string code, std::string password) {
  if (!cloud) co_return fail(std::string(cloud::sentences::signed_out));
  auto accepted = co_await account::accept_invitation(*cloud, std::move(code), std::move(password));
  // A failure here means that no session was started, so there is nothing to follow. A join that
  // failed after the sign-in is carried inside the value instead and handled further down.
  if (!accepted.ok()) co_return fail(std::move(accepted).error());
  // A session started even when the join then failed: the window must follow it all the same.
  account::log_event("signed-in", accepted->signed_in);
  announce({Topic::everything});
  if (wake_writer) wake_writer();
  if (wake_differ) wake_differ();
  // Has to stay after the log, the announcement and the wakes. The caller then sees a failure
  // although this device is now signed in, and the time zone isn't shared.
  if (accepted->join_failed) co_return fail(std::move(*accepted->join_failed));
  co_await share_time_zone();
  co_return std::move(accepted->signed_in);
}

namespace {

// Logs, announces and shares the time zone after an organisation step that succeeded.
Task<account::Signed> entered(AppState& state, std::string_view event, Result<account::Signed> signed_in) {
  // The organisation step has already run when this is called; its outcome comes in by value, and
  // a failure is handed back untouched. Unlike sign_in, this path doesn't call the wake hooks.
  if (!signed_in.ok()) co_return signed_in;
  account::log_event(event, *signed_in);
  state.announce({Topic::everything});
  co_await state.share_time_zone();
  co_return signed_in;
}

}  // namespace

Task<account::Signed> AppState::join_org(std::string code) {
  if (!cloud) co_return fail(std::string(cloud::sentences::signed_out));
  // The event name is held as a view across the awaits in entered, which works because it is a
  // string literal; a temporary string would not be a suitable replacement.
  co_return co_await entered(*this, "org-joined", co_await account::join_org(*cloud, std::move(code)));
}

Task<account::Signed> AppState::create_org(std::string name) {
  if (!cloud) co_return fail(std::string(cloud::sentences::signed_out));
  co_return co_await entered(*this, "org-created", co_await account::create_org(*cloud, std::move(name)));
}

Task<account::Signed> AppState::switch_org(std::string org) {
  if (!cloud) co_return fail(std::string(cloud::sentences::signed_out));
  co_return co_await entered(*this, "org-switched", co_await account::enter_org(*cloud, std::move(org)));
}

}  // namespace quorvel
