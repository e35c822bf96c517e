/*
 * Collects the JSON schemas of eight account types in one object and compares its indented text
 * with a stored golden file, so renaming a JSON key in one of them fails here until the golden
 * file is changed too.
 */
#include "core/account.hpp"

#include <gtest/gtest.h>

#include "core/json/codec.hpp"
#include "support/golden.hpp"

namespace {

namespace json = quorvel::core::json;
using namespace quorvel::core::account;

TEST(AccountRecords, pin_their_schemas) {
  json::Value all = json::Value::object();
  all["Role"] = json::schema_for<Role>();
  all["Standing"] = json::schema_for<Standing>();
  all["AccountChange"] = json::schema_for<AccountChange>();
  all["Session"] = json::schema_for<Session>();
  all["Member"] = json::schema_for<Member>();
  all["Made"] = json::schema_for<Made>();
  all["Invitation"] = json::schema_for<Invitation>();
  all["Invited"] = json::schema_for<Invited>();
  quorvel::testing::expect_golden("packages/core/golden/account.schemas.json", all.dump(2) + "\n");
}

}  // namespace
