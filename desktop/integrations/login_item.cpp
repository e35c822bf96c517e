/*
 * Turns the stored setting into a yes or no, then reads the app's login item and writes it only on
 * a difference, so applying the same choice twice changes nothing.
 */
#include "integrations/login_item.hpp"

#include "base/app_handle.hpp"
#include "storage/db.hpp"

namespace quorvel::login_item {

bool wanted(const std::optional<std::string>& setting) { return db::switch_value(setting, db::WhenAbsent::on); }

quorvel::core::Result<void> apply(AppHandle& app, bool wanted) {
  auto on = app.login_item_enabled();
  // A failed read ends here, before any write.
  if (!on) return quorvel::core::fail("could not read the login item: " + on.error().message);
  if (*on == wanted) return {};
  auto changed = app.set_login_item(wanted);
  if (!changed) return quorvel::core::fail("could not change the login item: " + changed.error().message);
  return {};
}

}  // namespace quorvel::login_item
