/*
 * Reads the model and effort settings from the settings table. Both go through stored(), which
 * keeps a database failure, a missing row and a found value apart; only a missing row gives the
 * default, while a found value goes to quorvel_core's settings functions to be interpreted.
 */
#include "settings_words.hpp"

#include <optional>

#include "db.hpp"

namespace quorvel::settings_words {

namespace settings = quorvel_core::settings;

namespace {

// The row's value with its storage class, so that a number is never taken for its text.
quorvel_core::Result<std::optional<settings::Stored>> stored(db::Database& database, db::SettingKey key) {
  // Held until the function returns; stmt, declared later, is destroyed before it.
  auto c = database.lock();
  auto stmt = c->prepare("SELECT typeof(value), value FROM settings WHERE key = ?1");
  if (!stmt) return quorvel_core::fail(stmt.error().message);
  stmt->bind(1, db::setting_name(key));
  auto row = stmt->step();
  if (!row) return quorvel_core::fail(row.error().message);
  if (!*row) return std::optional<settings::Stored>();
  auto type = stmt->text(0);
  if (type == "text") return std::optional<settings::Stored>(stmt->text(1));
  if (type == "integer") return std::optional<settings::Stored>(stmt->integer(1));
  if (type == "real") return std::optional<settings::Stored>(stmt->real(1));
  if (type == "blob") return std::optional<settings::Stored>(settings::Blob{stmt->text(1)});
  // An SQL NULL is a filled optional holding monostate, so it counts as a stored value and does
  // not bring the default.
  return std::optional<settings::Stored>(std::monostate{});
}

}  // namespace

quorvel_core::Result<settings::Model> stored_model(db::Database& database) {
  QV_TRY(auto value, stored(database, db::SettingKey::model));
  if (!value) return settings::default_model;
  return settings::stored_model(*value, "value");
}

quorvel_core::Result<settings::Effort> stored_effort(db::Database& database) {
  QV_TRY(auto value, stored(database, db::SettingKey::effort));
  if (!value) return settings::default_effort;
  return settings::stored_effort(*value, "value");
}

}  // namespace quorvel::settings_words
