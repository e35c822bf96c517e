/*
 * Builds the catalogue of tools through which the assistant reads and changes the org's keys and
 * social accounts. Each entry joins a name and a description to a handler that calls one member
 * function of state::Publications, taking its parameters from the fields of an argument record
 * declared in the header. Nothing is kept between calls: the router is built anew each time it is
 * asked for, and the handlers leave the work and its checks to the state.
 */
#include "mcp/zezarir.hpp"

#include <utility>

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "mcp/answers.hpp"
#include "mcp/router.hpp"
#include "state/publications.hpp"

namespace quorvel::mcp {

namespace zezarir {

// These five are the records the header marks with QV_JSON, so a record added there gets its line
// here too, inside the namespace that declares it.
QV_JSON_DEFINE(AccountList)
QV_JSON_DEFINE(AccountOwnerArgs)
QV_JSON_DEFINE(NewKeyArgs)
QV_JSON_DEFINE(KeyChangeArgs)
QV_JSON_DEFINE(KeyArgs)

}  // namespace zezarir

namespace {

using namespace zezarir;
namespace socials = quorvel::core::zezarir;

// The publishing service's web application, as the descriptions name it: whole, and its host alone.
std::string web() { return std::string(config::zezarir_web); }
std::string web_host() {
  std::string_view address = config::zezarir_web;
  if (auto scheme = address.find("://"); scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  return std::string(address);
}

}  // namespace

// The member pointers after each function give its parameters in order. In add_zezarir_key both
// fields are strings, so the compiler may not notice if they change places. `whole<...>` hands
// over the arguments object itself as one record, where the other entries pick out its fields.
Router zezarir_tool_router() {
  // Names, descriptions and schemas are all compared with a golden listing in the tests, so a
  // reworded sentence here changes that file as well. Two descriptions take in the configured
  // address and are therefore put together at run time.
  return Router{
      tool("list_zezarir_keys",
           "Lists the org's Zezarir keys, in the order they were brought: each an `id`, the `name` the org calls "
           "it, only a `hint` of the key (its middle hidden: the key itself is never shown), whether it "
           "`publishes` (the org's posts live in that key's Zezarir; one key at most), its `status` at its last "
           "sync (`working`, or `refused` when Zezarir refused it: its value must be saved again) and `syncedAt`. "
           "Every key is the org's; the same key may be brought twice.",
           call<&state::Publications::zezarir_keys>, as<socials::KeyList>),
      tool("add_zezarir_key",
           "Brings a Zezarir key into the org as `name` (admins only): the org's first key publishes its posts, and "
           "its accounts are read at once (list_zezarir_accounts). Returns it, and `sameAs`, the org's keys of the "
           "same value. Only when the user gives the key and asks; never read it back to them.",
           call<&state::Publications::add_zezarir_key, &NewKeyArgs::name, &NewKeyArgs::key>),
      tool("update_zezarir_key",
           "Changes one of the org's keys (admins only): renames it (`change.name`), replaces its value "
           "(`change.key`, from " +
               web() +
               "; its accounts read again), or makes it the one the org's posts go out through (`change.publishes`: "
               "true). Returns the key. Only when the user asks.",
           call<&state::Publications::update_zezarir_key, &KeyChangeArgs::id, &KeyChangeArgs::change>),
      tool("remove_zezarir_key",
           "Removes one of the org's keys (admins only). Its accounts stay, reached by the org's other keys or by "
           "none; the publishing key takes the org's posts' Zezarir with it until another publishes. Only when the "
           "user asks to remove it.",
           call<&state::Publications::delete_zezarir_key, &KeyArgs::id>, as<Removed>),
      tool("sync_zezarir_key",
           "Reads one key's accounts from its Zezarir now, rather than within the 10 minutes list_zezarir_accounts "
           "waits between reads. Returns the key as its sync left it (`refused` when Zezarir refused it).",
           call<&state::Publications::sync_zezarir_key, &KeyArgs::id>),
      tool("list_zezarir_accounts",
           "Lists the org's social accounts: every account its Zezarir keys reach, once each however many keys "
           "reach it, by name. Each has its `id`, Zezarir's `platformId` (\"linkedin-Xk3pQ9rTzA\"), `platform`, "
           "name, username, picture and profile link, `connectionStatus` (`reconnect_required` when someone must "
           "connect it again on " +
               web_host() +
               "), its `owner` (`{ kind: org }`, `{ kind: member, memberId }`, or null when nobody's) and `keyIds`, "
               "the keys reaching it ([] when none does any more). `filter.platform` (\"linkedin\") and "
               "`filter.key` (a key's id) narrow it.",
           call<&state::Publications::zezarir_accounts, whole<socials::AccountFilter>>, as<AccountList>),
      tool("set_zezarir_account_owner",
           "Says whose one of the org's accounts is (by its id from list_zezarir_accounts): the org's (`{ kind: org "
           "}`, its page) or a member's (`{ kind: member, memberId }`, their own profile), or nobody's (null). An "
           "admin sets any; a member only takes an account nobody has as their own, or lets theirs go. Returns the "
           "account, with its owner. Only when the user says whose it is.",
           call<&state::Publications::set_zezarir_account_owner, &AccountOwnerArgs::id, &AccountOwnerArgs::owner>),
  };
}

}  // namespace quorvel::mcp
