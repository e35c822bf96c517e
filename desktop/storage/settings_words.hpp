#pragma once
// The model and effort words the local settings table may hold, read strictly: a key without a row
// is the default, and anything but one of the words fails the read.

#include "core/result.hpp"
#include "core/settings.hpp"

namespace quorvel::db {
class Database;
}

namespace quorvel::settings_words {

quorvel::core::Result<quorvel::core::settings::Model> stored_model(db::Database& database);
quorvel::core::Result<quorvel::core::settings::Effort> stored_effort(db::Database& database);

}  // namespace quorvel::settings_words
