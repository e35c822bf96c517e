#include "remote/account.hpp"

namespace quorvel::remote {

using json = nlohmann::ordered_json;

Task<account::Started> start_session(const cloud::AccountScope& scope, std::string email, std::string password) {
  json body{{"email", std::move(email)}, {"password", std::move(password)}, {"device", scope.cloud->device()}};
  return post<account::Started>(scope, "/sessions", body);
}

Task<account::Started> create_account(const cloud::AccountScope& scope, std::string code, std::string password) {
  json body{{"code", std::move(code)}, {"password", std::move(password)}, {"device", scope.cloud->device()}};
  return post<account::Started>(scope, "/accounts", body);
}

Task<account::Invited> look_up_invitation(const cloud::AccountScope& scope, std::string code) {
  return post<account::Invited>(scope, "/invitations/lookup", json{{"code", std::move(code)}});
}

Answered<Unsettled<account::User>> me(const cloud::AccountScope& scope) {
  return get<Unsettled<account::User>>(scope, "/me");
}

Answered<Unsettled<account::Orgs>> orgs(const cloud::AccountScope& scope) {
  return get<Unsettled<account::Orgs>>(scope, "/orgs");
}

Answered<Unsettled<void>> end_current_session(const cloud::AccountScope& scope) {
  return del<Unsettled<void>>(scope, "/sessions/current");
}

Task<account::User> update_me(const cloud::AccountScope& scope, const account::AccountChange& change) {
  json body = json::object();
  if (change.name) body["name"] = *change.name;
  return put<account::User>(scope, "/me", body);
}

Task<void> change_password(const cloud::AccountScope& scope, std::string current, std::string password) {
  return put<void>(scope, "/me/password", json{{"current", std::move(current)}, {"password", std::move(password)}});
}

Task<account::Sessions> sessions(const cloud::AccountScope& scope) { return get<account::Sessions>(scope, "/sessions"); }

Task<void> end_session(const cloud::AccountScope& scope, const std::string& id) {
  return del(scope, "/sessions/" + encode(id));
}

Task<account::User> put_picture(const cloud::AccountScope& scope, std::string jpeg) {
  return upload<account::User>(scope, Method::put, "/me/picture", "image/jpeg", std::move(jpeg));
}

Task<account::Org> accept_invitation(const cloud::AccountScope& scope, std::string code) {
  return post<account::Org>(scope, "/invitations/accept", json{{"code", std::move(code)}});
}

Task<account::Org> create_org(const cloud::AccountScope& scope, std::string name) {
  return post<account::Org>(scope, "/orgs", json{{"name", std::move(name)}});
}

Answered<Unsettled<json>> put_time_zone(const cloud::Scope& scope, std::string zone) {
  return put<Unsettled<json>>(scope, "/me/settings", json{{"timeZone", std::move(zone)}});
}

}  // namespace quorvel::remote
