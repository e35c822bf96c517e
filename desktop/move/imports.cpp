#include "move/imports.hpp"

#include <iostream>

#include "remote/http/api.hpp"
#include "remote/http/strict_json.hpp"

namespace quorvel::account {

using cloud::ApiError;
using cloud::ApiErrorKind;
using cloud::Method;
using quorvel::core::fail;
using quorvel::core::Result;
using Json = nlohmann::ordered_json;

namespace {

// The members of a record, from an object by name or from an array by position; none when one is
// missing.
std::optional<std::vector<const Json*>> members(const Json& value, std::initializer_list<const char*> names) {
  std::vector<const Json*> out;
  if (value.is_object()) {
    for (const char* name : names) {
      auto found = value.find(name);
      if (found == value.end()) return std::nullopt;
      out.push_back(&*found);
    }
    return out;
  }
  if (value.is_array() && value.size() >= names.size()) {
    for (std::size_t i = 0; i < names.size(); ++i) out.push_back(&value[i]);
    return out;
  }
  return std::nullopt;
}

std::optional<std::vector<std::string>> texts(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : value) {
    if (!item.is_string()) return std::nullopt;
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::optional<Progress> read_progress(const Json& value) {
  auto m = members(value, {"name", "last", "sent"});
  if (!m || !(*m)[0]->is_string() || !(*m)[1]->is_string() || !(*m)[2]->is_number_integer()) return std::nullopt;
  auto kind = table_kind_named((*m)[0]->get_ref<const std::string&>());
  if (!kind) return std::nullopt;
  if ((*m)[2]->is_number_unsigned() && (*m)[2]->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
  return Progress{*kind, (*m)[1]->get<std::string>(), (*m)[2]->get<std::int64_t>()};
}

// One failure as the member reads it: a signed-out answer forgets the session, and a failure to
// erase the session file is only reported here.
quorvel::core::Error settle(Cloud& cloud, ApiError error) {
  if (error.kind == ApiErrorKind::signed_out) {
    if (auto forgotten = cloud.forget_session(); !forgotten)
      std::cerr << "quorvel: " << forgotten.error().message << "\n";
  }
  return quorvel::core::Error{std::move(error.message)};
}

std::string import_path(const cloud::Scope& scope, const std::string& import, std::string_view rest) {
  return remote::org_path(scope, "/imports/" + remote::encode(import) + std::string(rest));
}

template <class T, class Read>
Task<T> call(const cloud::Scope& scope, cloud::Call request, Read read, bool log_shape) {
  auto& client = scope.cloud->client();
  const auto start = cloud::Clock::now();
  const Method method = request.method;
  const std::string path = request.path;
  auto outcome = co_await client.send(std::move(request));
  if (!outcome.ok()) co_return fail(settle(*scope.cloud, std::move(outcome).error()));
  std::optional<T> value;
  if (auto json = cloud::read_json_strictly(outcome->text)) value = read(*json);
  if (!value) {
    ApiError error{ApiErrorKind::unavailable, cloud::sentences::unexpected_shape(outcome->status)};
    if (log_shape) cloud::log_failed(client, method, path, start, error);
    co_return fail(settle(*scope.cloud, std::move(error)));
  }
  co_return std::move(*value);
}

cloud::Call json_call(Method method, std::string path, const cloud::Scope& scope, std::string body,
                      std::chrono::milliseconds limit = cloud::limits::json_call) {
  cloud::Call c(method, std::move(path), scope.token);
  c.body = std::move(body);
  c.limit = limit;
  return c;
}

}  // namespace

std::optional<Import> read_import(const Json& value) {
  auto m = members(value, {"id", "tables"});
  if (!m || !(*m)[0]->is_string() || !(*m)[1]->is_array()) return std::nullopt;
  Import out{(*m)[0]->get<std::string>(), {}};
  for (const auto& entry : *(*m)[1]) {
    auto progress = read_progress(entry);
    if (!progress) return std::nullopt;
    out.tables.push_back(std::move(*progress));
  }
  return out;
}

std::optional<Landing> read_landing(const Json& value) {
  auto m = members(value, {"merged", "skipped"});
  if (!m || !(*m)[0]->is_number_unsigned() || !(*m)[1]->is_array()) return std::nullopt;
  Landing out{(*m)[0]->get<std::uint64_t>(), {}};
  for (const auto& entry : *(*m)[1]) {
    auto s = members(entry, {"id", "reason"});
    if (!s || !(*s)[0]->is_string() || !(*s)[1]->is_string()) return std::nullopt;
    out.skipped.push_back(Skipped{(*s)[0]->get<std::string>(), (*s)[1]->get<std::string>()});
  }
  return out;
}

std::optional<std::vector<std::string>> read_missing(const Json& value) {
  auto m = members(value, {"missing"});
  if (!m) return std::nullopt;
  return texts(*(*m)[0]);
}

Json settings_body(const LocalSettings& s) {
  auto text_or_null = [](const std::optional<std::string>& t) { return t ? Json(*t) : Json(nullptr); };
  Json out;
  out["runBudgetCents"] = s.run_budget;
  out["collectComments"] = s.collect_comments;
  out["autoRunSince"] = s.auto_run_since ? Json(*s.auto_run_since) : Json(nullptr);
  out["importance"] = Json{{"high", text_or_null(s.importance_high)},
                           {"medium", text_or_null(s.importance_medium)},
                           {"low", text_or_null(s.importance_low)}};
  out["instructions"] = text_or_null(s.instructions);
  out["model"] = s.model;
  out["effort"] = s.effort;
  out["dailyLimit"] = s.daily_limit ? Json(*s.daily_limit) : Json(nullptr);
  out["autoReact"] = s.auto_react;
  out["autoRepost"] = s.auto_repost;
  out["scheduling"] = s.scheduling;
  out["advanced"] = s.advanced;
  out["zezarirPlatform"] = text_or_null(s.zezarir_platform);
  out["apifyToken"] = text_or_null(s.apify_token);
  out["zezarirKey"] = text_or_null(s.zezarir_key);
  return out;
}

Task<Import> start_import(const cloud::Scope& scope, const std::string& device) {
  Json body{{"device", device}};
  co_return co_await call<Import>(
      scope, json_call(Method::post, remote::org_path(scope, "/imports"), scope, body.dump(-1, ' ', false, Json::error_handler_t::replace)),
      read_import, true);
}

Task<Landing> send_rows(const cloud::Scope& scope, const std::string& import, TableKind table,
                                     const std::string& last, Json rows) {
  Json body;
  body["table"] = wire_name(table);
  body["last"] = last;
  body["rows"] = std::move(rows);
  co_return co_await call<Landing>(scope,
                                   json_call(Method::post, import_path(scope, import, "/rows"), scope, body.dump(),
                                             cloud::limits::import_rows),
                                   read_landing, false);
}

Task<void> send_settings(const cloud::Scope& scope, const std::string& import,
                                      const LocalSettings& settings) {
  std::string body;
  try {
    body = settings_body(settings).dump();
  } catch (const nlohmann::json::exception& e) {
    co_return fail("the settings can't be sent (" + std::string(e.what()) + ")");
  }
  auto sent = co_await call<bool>(scope, json_call(Method::put, import_path(scope, import, "/settings"), scope, body),
                                  [](const Json&) { return std::optional<bool>(true); }, true);
  if (!sent) co_return fail(std::move(sent).error());
  co_return Result<void>{};
}

Task<std::vector<std::string>> check_rows(const cloud::Scope& scope, const std::string& import,
                                                       TableKind table, const std::vector<std::string>& ids) {
  Json body;
  body["table"] = wire_name(table);
  body["ids"] = ids;
  co_return co_await call<std::vector<std::string>>(
      scope, json_call(Method::post, import_path(scope, import, "/check"), scope, body.dump()), read_missing, true);
}

Task<void> finish_import(const cloud::Scope& scope, const std::string& import) {
  auto done = co_await call<bool>(scope, json_call(Method::post, import_path(scope, import, "/finish"), scope, "{}"),
                                  [](const Json&) { return std::optional<bool>(true); }, true);
  if (!done) co_return fail(std::move(done).error());
  co_return Result<void>{};
}

}  // namespace quorvel::account
