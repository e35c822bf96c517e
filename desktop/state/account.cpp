#include "state/account.hpp"

#include <nlohmann/json.hpp>

#include "connection/cloud.hpp"
#include "storage/logs.hpp"
#include "remote/account.hpp"
#include "remote/http/api.hpp"

namespace quorvel::account {

namespace {

using namespace asio::experimental::awaitable_operators;
using quorvel::core::fail;

constexpr std::string_view not_a_member = "You're not a member of that org.";

Result<void> chosen(Result<Cloud::Chosen> outcome) {
  if (!outcome.ok()) return fail(std::move(outcome).error());
  // The session went between the reads and the choice: the device is signed out now.
  if (!outcome->held) return fail(std::string(cloud::sentences::signed_out));
  return {};
}

template <class T>
Result<T> settled(Cloud& cloud, Result<T, cloud::ApiError> outcome) {
  return remote::settle_result(cloud, std::move(outcome));
}

Result<std::string> token_of(Cloud& cloud) {
  auto token = cloud.token();
  if (!token) return fail(std::string(cloud::sentences::signed_out));
  return std::move(*token);
}

}  // namespace

Task<Signed> sign_in(Cloud& cloud, std::string email, std::string password) {
  auto started = co_await cloud::start_session(cloud, std::move(email), std::move(password));
  // Sent without a token: a refusal is not the held session's and forgets nothing.
  if (!started.ok()) co_return fail(std::move(started).error().message);
  co_return co_await begin_session(cloud, std::move(started).value());
}

Task<Signed> begin_session(Cloud& cloud, cloud::Started started) {
  cloud::Saved session{started.token, started.org_id};
  auto saved = cloud.store().save(session);
  if (!saved.ok()) co_return fail(std::move(saved).error());
  cloud.hold(std::move(session));
  auto orgs = settled(cloud, co_await cloud::orgs(cloud, started.token));
  if (!orgs.ok()) co_return fail(std::move(orgs).error());
  co_return reconcile_org(cloud, std::move(started.user), std::move(orgs->orgs));
}

Result<Signed> reconcile_org(Cloud& cloud, cloud::User user, std::vector<cloud::Org> orgs) {
  std::optional<std::string> held;
  if (auto session = cloud.session()) held = session->org;
  auto listed = [&](const std::string& id) {
    return std::any_of(orgs.begin(), orgs.end(), [&](const cloud::Org& o) { return o.id == id; });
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
    auto outcome = chosen(cloud.choose_org(choice));
    if (!outcome.ok()) return fail(std::move(outcome).error());
  }
  return Signed{std::move(user), std::move(orgs), std::move(choice)};
}

Task<Signed> enter_org(Cloud& cloud, std::string org) {
  auto token = token_of(cloud);
  if (!token.ok()) co_return fail(std::move(token).error());
  auto [user, orgs] = co_await (cloud::me(cloud, *token) && cloud::orgs(cloud, *token));
  // The account's answer is settled first; the organisations' is then dropped unread.
  auto account = settled(cloud, std::move(user));
  if (!account.ok()) co_return fail(std::move(account).error());
  auto listed = settled(cloud, std::move(orgs));
  if (!listed.ok()) co_return fail(std::move(listed).error());
  auto& list = listed->orgs;
  bool member = std::any_of(list.begin(), list.end(), [&](const cloud::Org& o) { return o.id == org; });
  if (!member) co_return fail(std::string(not_a_member));
  auto outcome = chosen(cloud.choose_org(org));
  if (!outcome.ok()) co_return fail(std::move(outcome).error());
  co_return Signed{std::move(account).value(), std::move(list), std::move(org)};
}

Task<Standing> standing(Cloud& cloud) {
  auto token = cloud.token();
  if (!token) co_return Standing(SignedOut{});
  auto [user, orgs] = co_await (cloud::me(cloud, *token) && cloud::orgs(cloud, *token));
  if (!user.ok()) {
    if (user.error().kind == cloud::ApiErrorKind::signed_out) {
      auto forgotten = cloud.forget_session();
      if (!forgotten.ok()) co_return fail(std::move(forgotten).error());
      co_return Standing(SignedOut{});
    }
    co_return Standing(Unreachable{std::move(user).error().message});
  }
  auto listed = settled(cloud, std::move(orgs));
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

Task<cloud::User> me(Cloud& cloud) {
  auto token = token_of(cloud);
  if (!token.ok()) co_return fail(std::move(token).error());
  co_return settled(cloud, co_await cloud::me(cloud, std::move(token).value()));
}

Task<std::vector<cloud::Member>> members(Cloud& cloud, std::string org) {
  auto token = token_of(cloud);
  if (!token.ok()) co_return fail(std::move(token).error());
  auto listed = settled(cloud, co_await cloud::members(cloud, std::move(token).value(), org));
  if (!listed.ok()) co_return fail(std::move(listed).error());
  co_return std::move(listed->members);
}

Task<Invited> look_up_invitation(Cloud& cloud, std::string code) {
  auto invited = co_await cloud::look_up_invitation(cloud, std::move(code));
  // Sent without a token: its failure never touches the session.
  if (!invited.ok()) co_return fail(std::move(invited).error().message);
  co_return std::move(invited).value();
}

Task<Signed> join_org(Cloud& cloud, std::string code) {
  auto token = token_of(cloud);
  if (!token.ok()) co_return fail(std::move(token).error());
  auto org = settled(cloud, co_await cloud::accept_invitation(cloud, std::move(token).value(), std::move(code)));
  if (!org.ok()) co_return fail(std::move(org).error());
  co_return co_await enter_org(cloud, std::move(org->id));
}

Task<Signed> create_org(Cloud& cloud, std::string name) {
  auto token = token_of(cloud);
  if (!token.ok()) co_return fail(std::move(token).error());
  auto org = settled(cloud, co_await cloud::create_org(cloud, std::move(token).value(), std::move(name)));
  if (!org.ok()) co_return fail(std::move(org).error());
  co_return co_await enter_org(cloud, std::move(org->id));
}

Task<Accepted> accept_invitation(Cloud& cloud, std::string code, std::string password) {
  auto invited = co_await look_up_invitation(cloud, code);
  if (!invited.ok()) co_return fail(std::move(invited).error());
  if (!invited->has_account) {
    auto started = co_await cloud::create_account(cloud, code, std::move(password));
    if (!started.ok()) co_return fail(std::move(started).error().message);
    auto begun = co_await begin_session(cloud, std::move(started).value());
    if (!begun.ok()) co_return fail(std::move(begun).error());
    co_return Accepted{std::move(begun).value(), std::nullopt};
  }
  auto signed_in = co_await sign_in(cloud, invited->email, std::move(password));
  if (!signed_in.ok()) co_return fail(std::move(signed_in).error());
  if (!invited->org) co_return Accepted{std::move(signed_in).value(), std::nullopt};
  auto joined = co_await join_org(cloud, std::move(code));
  if (!joined.ok()) co_return Accepted{std::move(signed_in).value(), std::move(joined).error().message};
  co_return Accepted{std::move(joined).value(), std::nullopt};
}

std::string event_message(const std::optional<Signed>& signed_in) {
  if (!signed_in) return "Signed out";
  if (!signed_in->org) return "Working in no org yet";
  return "Working in " + *signed_in->org;
}

void log_event(std::string_view event, const std::optional<Signed>& signed_in) {
  nlohmann::ordered_json context{{"org", nullptr}};
  if (signed_in && signed_in->org) context["org"] = *signed_in->org;
  logs::record(logs::Level::info, event, event_message(signed_in), context);
}

}  // namespace quorvel::account
