/*
 * Ties the command names for keys, accounts and connections to the Publications methods that
 * answer them. The names are compile-time template arguments and the strings callers use, as the
 * tests do, so renaming one breaks its callers while the build still passes.
 */
#include "commands/all.hpp"

#include "app_state.hpp"
#include "commands/registry.hpp"
#include "state/publications.hpp"

namespace quorvel::commands {

void register_zezarir_commands(Registry& r) {
  using state::Publications;
  r.add<"zezarir_connections">(&Publications::zezarir_connections);
  r.add<"zezarir_accounts">(&Publications::zezarir_accounts);
  r.add<"set_zezarir_account_owner">(&Publications::set_zezarir_account_owner);
  r.add<"set_zezarir_platform">(&Publications::set_zezarir_platform);
  r.add<"zezarir_keys">(&Publications::zezarir_keys);
  r.add<"add_zezarir_key">(&Publications::add_zezarir_key);
  r.add<"update_zezarir_key">(&Publications::update_zezarir_key);
  r.add<"delete_zezarir_key">(&Publications::delete_zezarir_key);
  r.add<"sync_zezarir_key">(&Publications::sync_zezarir_key);
}

}  // namespace quorvel::commands
