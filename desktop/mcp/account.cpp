/*
 * Builds the routes of the account tools and defines the JSON codecs of their records. get_status
 * is a function of its own, while the other tools are put together from templates: call<> names a
 * method of a state service and where its arguments come from, and as<> names the record its
 * result is answered as. Nothing is kept here between calls; the session, the requests and the
 * announcements belong to the services.
 */
#include "mcp/account.hpp"

#include "app_state.hpp"
#include "core/account.hpp"
#include "core/json/codec.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/router.hpp"
#include "state/account.hpp"
#include "state/members.hpp"
#include "state/status.hpp"

namespace quorvel::mcp::account {

// The records the header marks with QV_JSON have their matching lines here, so one added there
// needs a line here as well.
QV_JSON_DEFINE(AccountView)
QV_JSON_DEFINE(PictureArgs)
QV_JSON_DEFINE(OrgArgs)

Task<quorvel::state::Status> get_status(Server& server) {
  // This is no coroutine: it hands on the dashboard's task as it is, so a failure reaches the
  // caller in the dashboard's own words. The 20 becomes the limit in the request for the latest
  // runs.
  return server.state()->service<state::Dashboard>().status(20);
}

}  // namespace quorvel::mcp::account

namespace quorvel::mcp {

// The descriptions are adjacent string literals joined into one text, so the space that ends a
// piece is what separates two words. They quote field names and other tools, such as `orgs` and
// check_for_update, and have to follow when one of those is renamed.
std::vector<Route> account_tools() {
  using namespace account;
  // as<AccountView> puts the standing under "account", so {"state":"signed-out"} is answered as
  // {"account":{"state":"signed-out"}}. &OrgArgs::org_id passes one field of the arguments to the
  // method, while whole<AccountChange> passes the complete record. set_picture adds a fixed last
  // argument, PictureAsker::assistant: it is set here and is no field of PictureArgs, so the
  // caller doesn't choose who is asking.
  return {
      tool("get_status",
               "Where the monitor stands: the run in progress, the latest runs, when the next scheduled run starts, "
               "the schedule, how many leads are monitored, whether an Apify token is saved (shown with its middle "
               "hidden) and whether the app starts at login; how many activities wait for review (`toReview`: its "
               "`total`, and `byImportance`: `high`, `medium` with those not ranked, `low`). `pace` is how LinkedIn's "
               "limits pace the user's account: after LinkedIn limits it (a 429 through Zezarir), nothing goes out "
               "until `pausedUntil` (null when not paused), the gaps between two parts stretch (`minGapMinutes` to "
               "`maxGapMinutes`, 10 to 20 before any limit), at most `mostADay` go out in 24 hours (null before any), "
               "and the queue is re-timed to match; clean sends ease it back on their own. Use it to say why the "
               "queue moved or nothing went out. Also the app's version, and `update`: whether a newer version is "
               "out to install (see check_for_update). `visits` is how many LinkedIn profiles the user's account "
               "viewed in the last day, week and month, from Quorvel and from their own browsing, against the limits "
               "of their LinkedIn plan, with each period's level (`calm`, `near` from 80%, `over` from 100%): "
               "LinkedIn warns accounts that view too many profiles, so before suggesting the user open more "
               "profiles, check it, and when it is `near` or `over`, say so and suggest fewer.",
           &get_status),
      tool("get_account",
               "Who is signed in to Quorvel's server on this device, as `account.state`: `signed-out` (every other "
               "tool is refused until the user signs in, in the window); `signed-in`, with the `user` (`id`, `email`, "
               "`name`: what the org sees them by, and `pictureAt`: when their picture was set, null when their "
               "initials show), their `orgs` (each `id`, `name` and their `role` in it: admin or member) and `org`, "
               "the id of the one this device works in (null until they create or join one); or `unreachable`, with "
               "the `reason`: signed in, but the server could not be asked who as (offline), and the app works on. "
               "Signing in, creating an account, inviting and joining are done in the window, never here. For now "
               "the app's data stays on this machine; the org only says who it will belong to.",
               call<&state::Account::standing>, as<AccountView>),
      tool("list_org_members",
              "The members of one of the user's orgs (by its id from get_account's `orgs`), in the order they "
              "joined: each `userId`, `email`, `name` (what the org sees them by: call them by it), `pictureAt` "
              "(when their picture was set; null when their initials show), `role` (admin or member) and when they "
              "joined (`createdAt`).",
              call<&state::Members::list, &OrgArgs::org_id>, as<MemberList>),
      tool("update_account",
              "Changes the signed-in user's details, each one left out kept: `name`, what their org sees them by "
              "(trimmed, 1 to 100 characters). Only when the user asks. Answers the account as get_account's `user` "
              "shows it.",
              call<&state::Account::update, whole<AccountChange>>),
      tool("set_picture",
              "Sets the signed-in user's picture, shown on their disc wherever their org sees them, to the image at "
              "`path` on this computer (a PNG, JPEG, GIF or WebP, up to 25 MB): its centre is cropped to a square "
              "and shrunk to 512 px. Only when the user asks, with a file they chose. Answers the account, its "
              "`pictureAt` now.",
              call<&state::Account::set_picture, &PictureArgs::path,
                fixed<quorvel::state::Account::PictureAsker::assistant>>),
  };
}

}  // namespace quorvel::mcp
