#include "state/account.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "transport/cloud.hpp"
#include "integrations/pictures.hpp"
#include "schedule/local_time.hpp"
#include "remote/account.hpp"
#include "runtime/blocking.hpp"
#include "state/shared.hpp"
#include "storage/logs.hpp"

namespace quorvel::state {

namespace {

using namespace asio::experimental::awaitable_operators;
using namespace quorvel::core::account;
using quorvel::core::fail;
using quorvel::core::Result;
using quorvel::core::Topic;

constexpr std::string_view not_a_member = "You're not a member of that org.";

// The steps every way into a session and into an organisation goes through. Each failure is the
// sentence its command answers; none of them logs or announces.

Result<void> chosen(Result<Cloud::Chosen> outcome) {
  QV_TRY(auto choice, std::move(outcome));
  // The session went between the reads and the choice: the device is signed out now.
  if (!choice.held) return fail(std::string(cloud::sentences::signed_out));
  return {};
}

// Keeps the held organisation while it is listed; otherwise chooses the first listed one, or none.
Result<Signed> reconcile_org(Cloud& cloud, User user, std::vector<Org> orgs) {
  std::optional<std::string> held;
  if (auto session = cloud.session()) held = session->org;
  auto listed = [&](const std::string& id) {
    return std::any_of(orgs.begin(), orgs.end(), [&](const Org& o) { return o.id == id; });
  };
  std::optional<std::string> choice;
  bool save = false;
  if (held && listed(*held)) {
    choice = held;
  } else {
    if (!orgs.empty()) choice = orgs.front().id;
    save = held.has_value() || choice.has_value();
  }
  if (save) {
    QV_CHECK(chosen(cloud.choose_org(choice)));
  }
  return Signed{std::move(user), std::move(orgs), std::move(choice)};
}

// Saves the new session, holds it, marks the connection signed in, reads the organisations and
// settles the working one. A failure after the save leaves the device signed in.
Task<Signed> begin_session(Cloud& cloud, Started started) {
  cloud::Saved session{started.token, started.org_id};
  QV_CO_CHECK(cloud.store().save(session));
  cloud.hold(std::move(session));
  cloud::AccountScope scope{started.token, cloud.shared_from_this()};
  QV_CO_TRY(auto listed, remote::settled(scope, co_await remote::orgs(scope)));
  co_return reconcile_org(cloud, std::move(started.user), std::move(listed.orgs));
}

// Posts the address, the password and the device name, then begins the session.
Task<Signed> start_session(cloud::AccountScope anonymous, std::string email, std::string password) {
  QV_CO_TRY(auto started, co_await remote::start_session(anonymous, std::move(email), std::move(password)));
  co_return co_await begin_session(*anonymous.cloud, std::move(started));
}

// Reads the account and the organisations together and makes this one the working organisation
// when the member belongs to it.
Task<Signed> enter_org(Cloud& cloud, std::string org) {
  QV_CO_TRY(auto scope, cloud.account_scope());
  auto [user, orgs] = co_await (remote::me(scope) && remote::orgs(scope));
  // The account's answer is settled first; the organisations' is then dropped unread.
  QV_CO_TRY(auto account, remote::settled(scope, std::move(user)));
  QV_CO_TRY(auto listed, remote::settled(scope, std::move(orgs)));
  auto& list = listed.orgs;
  bool member = std::any_of(list.begin(), list.end(), [&](const Org& o) { return o.id == org; });
  if (!member) co_return fail(std::string(not_a_member));
  QV_CO_CHECK(chosen(cloud.choose_org(org)));
  co_return Signed{std::move(account), std::move(list), std::move(org)};
}

// Takes up the invitation with the held token, then enters the organisation it names.
Task<Signed> join(Cloud& cloud, std::string code) {
  QV_CO_TRY(auto scope, cloud.account_scope());
  QV_CO_TRY(auto org, co_await remote::accept_invitation(scope, std::move(code)));
  co_return co_await enter_org(cloud, std::move(org.id));
}

Task<Signed> create(Cloud& cloud, std::string name) {
  QV_CO_TRY(auto scope, cloud.account_scope());
  QV_CO_TRY(auto org, co_await remote::create_org(scope, std::move(name)));
  co_return co_await enter_org(cloud, std::move(org.id));
}

// The session an accepted invitation started, and the join's failure when the sign-in went through
// but the code could not then be used: the device is signed in anew all the same.
struct Accepted {
  Signed signed_in;
  std::optional<std::string> join_failed;
};

Task<Accepted> accept(Cloud& cloud, std::string code, std::string password) {
  const auto anonymous = cloud.anonymous_scope();
  QV_CO_TRY(auto invited, co_await remote::look_up_invitation(anonymous, code));
  if (!invited.has_account) {
    QV_CO_TRY(auto started, co_await remote::create_account(anonymous, code, std::move(password)));
    QV_CO_TRY(auto begun, co_await begin_session(cloud, std::move(started)));
    co_return Accepted{std::move(begun), std::nullopt};
  }
  QV_CO_TRY(auto signed_in, co_await start_session(anonymous, invited.email, std::move(password)));
  if (!invited.org) co_return Accepted{std::move(signed_in), std::nullopt};
  auto joined = co_await join(cloud, std::move(code));
  if (!joined.ok()) co_return Accepted{std::move(signed_in), std::move(joined).error().message};
  co_return Accepted{std::move(joined).value(), std::nullopt};
}

// "Signed out", "Working in no org yet" or "Working in " and the organisation's id, at level info.
void log_event(std::string_view event, const std::optional<Signed>& signed_in) {
  std::string message = "Signed out";
  nlohmann::ordered_json context{{"org", nullptr}};
  if (signed_in && signed_in->org) {
    message = "Working in " + *signed_in->org;
    context["org"] = *signed_in->org;
  } else if (signed_in) {
    message = "Working in no org yet";
  }
  logs::record(logs::Level::info, event, message, context);
}

std::string cannot_read(const std::filesystem::path& path, std::string_view why) {
  return path.string() + " can't be read: " + std::string(why);
}

Result<std::string> read_picture_file(const std::filesystem::path& path) {
  // Metadata first, following links, so that an oversized file costs no memory.
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail(cannot_read(path, ec.message()));
  if (size > pictures::largest_file) return fail(std::string(pictures::too_large));
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(cannot_read(path, std::strerror(errno)));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(cannot_read(path, std::strerror(errno)));
  return bytes;
}

}  // namespace

Task<Signed> Account::sign_in(std::string email, std::string password) {
  QV_CO_TRY(Cloud* cloud, shared_.connection());
  QV_CO_TRY(auto signed_in, co_await start_session(cloud->anonymous_scope(), std::move(email), std::move(password)));
  session_began(signed_in);
  co_await share_time_zone();
  co_return signed_in;
}

Task<void> Account::sign_out() {
  if (!shared_.cloud) co_return Result<void>();
  if (auto scope = shared_.cloud->account_scope()) {
    // Whatever the server answers, this device signs out; the call log has the outcome.
    (void)co_await remote::end_current_session(*scope);
  }
  QV_CO_CHECK(shared_.cloud->forget_session());
  shared_.session_changed();
  log_event("signed-out", std::nullopt);
  shared_.announce({Topic::everything});
  co_return Result<void>();
}

Task<Standing> Account::standing() {
  if (!shared_.cloud) co_return Standing(SignedOut{});
  Cloud& cloud = *shared_.cloud;
  auto scope = cloud.account_scope();
  if (!scope) co_return Standing(SignedOut{});
  auto [user, orgs] = co_await (remote::me(*scope) && remote::orgs(*scope));
  if (!user.ok()) {
    if (user.error().kind == cloud::ApiErrorKind::signed_out) {
      QV_CO_CHECK(cloud.forget_session());
      co_return Standing(SignedOut{});
    }
    co_return Standing(Unreachable{std::move(user).error().message});
  }
  auto listed = remote::settled(*scope, std::move(orgs));
  std::optional<std::string> failure;
  std::optional<Signed> signed_in;
  if (!listed.ok()) {
    failure = std::move(listed).error().message;
  } else {
    auto reconciled = reconcile_org(cloud, std::move(user).value(), std::move(listed->orgs));
    if (reconciled.ok()) {
      signed_in = std::move(reconciled).value();
    } else {
      failure = std::move(reconciled).error().message;
    }
  }
  if (failure) {
    if (!cloud.token()) co_return Standing(SignedOut{});
    co_return Standing(Unreachable{std::move(*failure)});
  }
  co_return Standing(std::move(*signed_in));
}

Task<User> Account::update(AccountChange change) {
  QV_CO_TRY(auto scope, shared_.account_scope());
  if (change.name) {
    try {
      (void)nlohmann::ordered_json{{"name", *change.name}}.dump();
    } catch (const nlohmann::json::exception& e) {
      co_return fail("the change couldn't be written: " + std::string(e.what()));
    }
  }
  QV_CO_TRY(auto user, co_await remote::update_me(scope, change));
  shared_.announce({Topic::settings, Topic::members});
  co_return user;
}

Task<User> Account::set_picture(std::filesystem::path path, PictureAsker asker) {
  auto read = [file = path.string()] { return read_picture_file(file); };
  QV_CO_TRY(auto bytes, co_await runtime::run_blocking(std::move(read)));
  auto make = [content = std::move(bytes), file = path.string(), asker]() -> Result<std::string> {
    auto size = pictures::declared_size(content);
    if (size && size->width * size->height > pictures::most_pixels) return fail(pictures::too_many_pixels(file));
    // A failure inside the picture step is answered, never thrown past the task.
    try {
      auto jpeg = pictures::square_jpeg(content);
      if (!jpeg && asker == PictureAsker::assistant) return fail(pictures::not_made(jpeg.error().message));
      return jpeg;
    } catch (const std::exception& e) {
      return fail(pictures::not_made(e.what()));
    }
  };
  QV_CO_TRY(auto jpeg, co_await runtime::run_blocking(std::move(make)));
  // Only now: a member who picks a non-image hears about the image first.
  QV_CO_TRY(auto scope, shared_.account_scope());
  QV_CO_TRY(auto user, co_await remote::put_picture(scope, std::move(jpeg)));
  shared_.announce({Topic::settings, Topic::members});
  co_return user;
}

Task<Invited> Account::look_up_invitation(std::string code) {
  QV_CO_TRY(Cloud* cloud, shared_.connection());
  co_return co_await remote::look_up_invitation(cloud->anonymous_scope(), std::move(code));
}

Task<Signed> Account::accept_invitation(std::string code, std::string password) {
  QV_CO_TRY(Cloud* cloud, shared_.connection());
  QV_CO_TRY(auto accepted, co_await accept(*cloud, std::move(code), std::move(password)));
  // A session started even when the join then failed: the window must follow it all the same.
  session_began(accepted.signed_in);
  if (accepted.join_failed) co_return fail(std::move(*accepted.join_failed));
  co_await share_time_zone();
  co_return std::move(accepted.signed_in);
}

Task<Signed> Account::join_org(std::string code) {
  QV_CO_TRY(Cloud* cloud, shared_.connection());
  co_return co_await entered("org-joined", co_await join(*cloud, std::move(code)));
}

Task<Signed> Account::create_org(std::string name) {
  QV_CO_TRY(Cloud* cloud, shared_.connection());
  co_return co_await entered("org-created", co_await create(*cloud, std::move(name)));
}

Task<Signed> Account::switch_org(std::string org) {
  QV_CO_TRY(Cloud* cloud, shared_.connection());
  co_return co_await entered("org-switched", co_await enter_org(*cloud, std::move(org)));
}

awaitable<void> Account::share_time_zone() {
  if (!shared_.cloud) co_return;
  auto name = schedule::system_time_zone();
  if (!name) co_return;
  auto scope = shared_.cloud->scope();
  if (!scope) co_return;
  // Unsettled: even a signed-out answer leaves the session alone; the call log has it.
  (void)co_await remote::put_time_zone(*scope, std::move(*name));
}

Task<Signed> Account::entered(std::string_view event, Result<Signed> signed_in) {
  if (!signed_in.ok()) co_return signed_in;
  shared_.session_changed();
  log_event(event, *signed_in);
  shared_.announce({Topic::everything});
  co_await share_time_zone();
  co_return signed_in;
}

void Account::session_began(const Signed& signed_in) {
  shared_.session_changed();
  log_event("signed-in", signed_in);
  shared_.announce({Topic::everything});
  shared_.wake_writer();
  shared_.wake_differ();
}

}  // namespace quorvel::state
