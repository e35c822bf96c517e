/*
 * Looks up one settings row by key and hands its value, still tagged with its storage class, to
 * the strict reading in core settings. The default stands in only for a missing row; a failed
 * query is passed on as a failure.
 */
#include "storage/settings_words.hpp"

#include <optional>

#include "storage/db.hpp"

namespace quorvel::settings_words {

namespace settings = quorvel::core::settings;

namespace {

// The row's value with its storage class, so that a number is never taken for its text.
quorvel::core::Result<std::optional<settings::Stored>> stored(db::Database& database, db::SettingKey key) {
  // Held until return; the statement, declared later, is destroyed before it.
  auto c = database.lock();
  QV_TRY(auto stmt, c->prepare("SELECT value FROM settings WHERE key = ?1"));
  stmt.bind(1, db::setting_name(key));
  QV_TRY(const bool row, stmt.step());
  if (!row) return std::optional<settings::Stored>();
  switch (stmt.type(0)) {
    case db::Type::text: return std::optional<settings::Stored>(stmt.text(0));
    case db::Type::integer: return std::optional<settings::Stored>(stmt.integer(0));
    case db::Type::real: return std::optional<settings::Stored>(stmt.real(0));
    case db::Type::blob: return std::optional<settings::Stored>(settings::Blob{stmt.blob(0)});
    case db::Type::null: break;
  }
  // A row holding NULL is still a row: monostate goes on to the strict reading, whereas an empty
  // optional would have selected the default.
  return std::optional<settings::Stored>(std::monostate{});
}

}  // namespace

quorvel::core::Result<settings::Model> stored_model(db::Database& database) {
  QV_TRY(auto value, stored(database, db::SettingKey::model));
  if (!value) return settings::default_model;
  return settings::stored_model(*value, "value");
}

quorvel::core::Result<settings::Effort> stored_effort(db::Database& database) {
  QV_TRY(auto value, stored(database, db::SettingKey::effort));
  if (!value) return settings::default_effort;
  return settings::stored_effort(*value, "value");
}

}  // namespace quorvel::settings_words
