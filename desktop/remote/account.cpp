#include "remote/account.hpp"

#include <nlohmann/json.hpp>

#include "connection/cloud.hpp"
#include "core/json/codec.hpp"
#include "remote/http/api.hpp"
#include "remote/http/send.hpp"

namespace quorvel::cloud {

namespace {

using json = nlohmann::ordered_json;
using remote::org_path;

Call with(Method method, std::string path, std::optional<std::string> token, std::optional<json> body = std::nullopt) {
  Call call(method, std::move(path), std::move(token));
  if (body) call.with_body(*body);
  return call;
}

}  // namespace

Sent<Started> start_session(Cloud& cloud, std::string email, std::string password) {
  json body{{"email", std::move(email)}, {"password", std::move(password)}, {"device", cloud.device()}};
  co_return co_await send<Started>(cloud.client(), with(Method::post, "/v1/sessions", std::nullopt, std::move(body)));
}

Sent<Started> create_account(Cloud& cloud, std::string code, std::string password) {
  json body{{"code", std::move(code)}, {"password", std::move(password)}, {"device", cloud.device()}};
  co_return co_await send<Started>(cloud.client(), with(Method::post, "/v1/accounts", std::nullopt, std::move(body)));
}

Sent<account::Invited> look_up_invitation(Cloud& cloud, std::string code) {
  json body{{"code", std::move(code)}};
  co_return co_await send<account::Invited>(cloud.client(),
                                            with(Method::post, "/v1/invitations/lookup", std::nullopt, std::move(body)));
}

Sent<User> me(Cloud& cloud, std::string token) {
  co_return co_await send<User>(cloud.client(), with(Method::get, "/v1/me", std::move(token)));
}

Sent<Orgs> orgs(Cloud& cloud, std::string token) {
  co_return co_await send<Orgs>(cloud.client(), with(Method::get, "/v1/orgs", std::move(token)));
}

Done end_current_session(Cloud& cloud, std::string token) {
  co_return co_await send_no_content(cloud.client(), with(Method::del, "/v1/sessions/current", std::move(token)));
}

Sent<User> update_me(Cloud& cloud, std::string token, const AccountChange& change) {
  json body = json::object();
  if (change.name) body["name"] = *change.name;
  co_return co_await send<User>(cloud.client(), with(Method::put, "/v1/me", std::move(token), std::move(body)));
}

Done change_password(Cloud& cloud, std::string token, std::string current, std::string password) {
  json body{{"current", std::move(current)}, {"password", std::move(password)}};
  co_return co_await send_no_content(cloud.client(),
                                     with(Method::put, "/v1/me/password", std::move(token), std::move(body)));
}

Sent<account::Sessions> sessions(Cloud& cloud, std::string token) {
  co_return co_await send<account::Sessions>(cloud.client(), with(Method::get, "/v1/sessions", std::move(token)));
}

Done end_session(Cloud& cloud, std::string token, const std::string& id) {
  co_return co_await send_no_content(cloud.client(),
                                     with(Method::del, "/v1/sessions/" + remote::encode(id), std::move(token)));
}

Sent<User> put_picture(Cloud& cloud, std::string token, std::string jpeg) {
  co_return co_await upload<User>(cloud.client(), Method::put, "/v1/me/picture", std::move(token), "image/jpeg",
                                  std::move(jpeg));
}

Sent<Org> accept_invitation(Cloud& cloud, std::string token, std::string code) {
  json body{{"code", std::move(code)}};
  co_return co_await send<Org>(cloud.client(),
                               with(Method::post, "/v1/invitations/accept", std::move(token), std::move(body)));
}

Sent<Org> create_org(Cloud& cloud, std::string token, std::string name) {
  json body{{"name", std::move(name)}};
  co_return co_await send<Org>(cloud.client(), with(Method::post, "/v1/orgs", std::move(token), std::move(body)));
}

Sent<account::Members> members(Cloud& cloud, std::string token, const std::string& org) {
  co_return co_await send<account::Members>(cloud.client(), with(Method::get, org_path(org, "/members"), std::move(token)));
}

Done set_member_role(Cloud& cloud, std::string token, const std::string& org, const std::string& user, Role role) {
  json body{{"role", quorvel::core::json::write(role)}};
  co_return co_await send_no_content(
      cloud.client(), with(Method::put, org_path(org, "/members/" + remote::encode(user)), std::move(token), std::move(body)));
}

Done remove_member(Cloud& cloud, std::string token, const std::string& org, const std::string& user) {
  co_return co_await send_no_content(cloud.client(),
                                     with(Method::del, org_path(org, "/members/" + remote::encode(user)), std::move(token)));
}

Sent<Made> invite(Cloud& cloud, std::string token, const std::string& org, std::string email, Role role) {
  json body{{"email", std::move(email)}, {"role", quorvel::core::json::write(role)}};
  co_return co_await send<Made>(cloud.client(),
                                with(Method::post, org_path(org, "/invitations"), std::move(token), std::move(body)));
}

Sent<account::Invitations> invitations(Cloud& cloud, std::string token, const std::string& org) {
  co_return co_await send<account::Invitations>(cloud.client(),
                                                with(Method::get, org_path(org, "/invitations"), std::move(token)));
}

Done revoke_invitation(Cloud& cloud, std::string token, const std::string& org, const std::string& id) {
  co_return co_await send_no_content(
      cloud.client(), with(Method::del, org_path(org, "/invitations/" + remote::encode(id)), std::move(token)));
}

}  // namespace quorvel::cloud
