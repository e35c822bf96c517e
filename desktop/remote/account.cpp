/*
 * Sends the account calls that need a body built by hand. Each one fills a JSON object or passes
 * on raw bytes, then returns the task of the shared post, put or upload helper, whose template
 * argument is the type the answer is read as.
 */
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

Task<account::User> update_me(const cloud::AccountScope& scope, const account::AccountChange& change) {
  // Starts as an object because a default json is null: a change without a name then sends {}.
  json body = json::object();
  if (change.name) body["name"] = *change.name;
  return put<account::User>(scope, "/me", body);
}

Task<account::User> put_picture(const cloud::AccountScope& scope, std::string jpeg) {
  return upload<account::User>(scope, Method::put, "/me/picture", "image/jpeg", std::move(jpeg));
}

}  // namespace quorvel::remote
