/*
 * Builds the table of tools that read and change the user's and the org's preferences. Each entry
 * joins a name, the description the assistant goes by, and a `state::Settings` method bound at
 * compile time through `call`, so there are no handler bodies here. A setter names the one
 * argument field its method receives, or `whole` where the method takes the entire object, and
 * answers "Saved.". Reading the importance levels is the one entry that returns data: it goes
 * through `org_settings`, and its answer is the three levels alone.
 */
#include "mcp/preferences.hpp"

#include "app_state.hpp"
#include "core/json/codec.hpp"
#include "core/settings.hpp"
#include "mcp/answers.hpp"
#include "mcp/main_tools.hpp"
#include "mcp/switches.hpp"
#include "state/settings.hpp"

namespace quorvel::mcp {

// Four of the argument types used below are defined here; `browser::LaunchArgs` and `CommentsArgs`
// are used too but have no line here. `CommentsArgs` serves more than comments: six tools take its
// `enabled` (collecting comments, reacting, reposting, scheduling, automatic runs and the advanced
// views). A change to that struct, its key or its description therefore reaches all six.
QV_JSON_DEFINE(MockArgs)
QV_JSON_DEFINE(DefaultOwnerArgs)
QV_JSON_DEFINE(ModelArgs)
QV_JSON_DEFINE(EffortArgs)

std::vector<Route> preferences_tools() {
  // Setting the importance levels differs from the other setters in that a level left out is
  // cleared, not kept: {"high":"Funding"} is sent with medium and low as null. That is why its
  // description asks for a read first. The descriptions also lean on names kept elsewhere:
  // get_status's `mockZezarir`, `defaultOwnerId`, `model` and `effort`, and the tools
  // cancel_schedule, run_now and list_org_members. Rename one of those and the text here must
  // follow. The text of set_auto_repost relies on that of set_auto_react for its pacing, so the
  // two change together.
  return {
      tool("get_importance_levels",
               "What the user said each level of importance means: high, medium and low, each null when they did not "
               "describe it. The app's AI engine ranks every post and comment by them with its proposal; one that "
               "fits neither high nor low is medium.",
               call<&state::Settings::org_settings>),
      tool("set_importance_levels",
              "Replaces what each level of importance means, all three at once; a null or empty level clears it. "
              "Followed from the next proposal on. Read the current ones with get_importance_levels first, and "
              "change only what the user asked.",
              call<&state::Settings::set_importance_levels, whole<core::settings::ImportanceLevels>>, said<"Saved.">),
      tool("set_launch_at_login",
              "Turns starting at login on or off. While on, the app starts in the menu bar when the user logs in, "
              "so the scheduled runs happen without opening it.",
              call<&state::Settings::set_launch_at_login, &browser::LaunchArgs::enabled>, said<"Saved.">),
      tool("set_collect_comments",
          "Turns collecting the leads' comments on or off, from the next run on. Off by default: comments cost as "
          "much per item as posts, and most leads rarely comment. Only when the user asks.",
          call<&state::Settings::set_collect_comments, &CommentsArgs::enabled>, said<"Saved.">),
      tool("set_mock_zezarir",
          "Turns the mocked Zezarir on or off for the org, for developing (the dev build, on a local API, for the "
          "org's admins): on, Quorvel answers in Zezarir's place with pretend channels and LinkedIn accounts, and "
          "records the reactions, reposts and comments it would have sent, while nothing reaches Zezarir or "
          "LinkedIn. A switch forgets each member's chosen LinkedIn account. get_status shows it as `mockZezarir` "
          "(null where it isn't offered). Only when the user asks.",
          call<&state::Settings::set_mock_zezarir, &MockArgs::enabled>, said<"Saved.">),
      tool("set_default_owner",
          "Names the member the org's new leads go to, whoever adds them (`owner`, a user id from "
          "list_org_members), or null for each to go to whoever adds it; for the org's admins only. get_status "
          "shows it as `defaultOwnerId`. Only when the user asks.",
          call<&state::Settings::set_default_owner, &DefaultOwnerArgs::owner>, said<"Saved.">),
      tool("set_auto_react",
          "Turns on or off reacting on LinkedIn, on its own, to the posts you suggest reacting to, with the "
          "reaction you suggest, paced in the queue with the comments (10 to 20 minutes apart, at any hour). "
          "Applies to proposals written from then on; turning it off leaves those scheduled already in the queue, "
          "to cancel there (cancel_schedule) if the user wants. Only when the user asks.",
          call<&state::Settings::set_auto_react, &CommentsArgs::enabled>, said<"Saved.">),
      tool("set_auto_repost",
                     "Turns on or off reposting on LinkedIn, on its own, the posts you suggest reposting, paced as "
                     "set_auto_react's reactions are. Only when the user asks.",
                     call<&state::Settings::set_auto_repost, &CommentsArgs::enabled>, said<"Saved.">),
      tool("set_model",
          "Picks the Claude model the app's AI engine writes proposals and answers the Quorvel agent's chats "
          "with, from the next one on: Sonnet 5.5 (the default, fast and able), Opus 5.5 or Fable 5.1 (more "
          "capable, slower and heavier on the user's plan) or Haiku 5.5 (fastest and lightest). get_status's "
          "`model` is the current one. Only when the user asks.",
          call<&state::Settings::set_model, &ModelArgs::model>, said<"Saved.">),
      tool("set_effort",
          "Picks how hard the app's AI engine thinks before it writes a proposal or answers in a chat, from the "
          "next one on: low, medium, high (the default), xhigh or max; more is slower and heavier on the user's "
          "plan. get_status's `effort` is the current one. Only when the user asks.",
          call<&state::Settings::set_effort, &EffortArgs::effort>, said<"Saved.">),
      tool("set_scheduling",
          "Turns scheduling on or off: sending the scheduled reactions, reposts and comments on LinkedIn through "
          "Zezarir, in the paced queue or at once. Off, the queue pauses (what is scheduled waits), scheduling and "
          "posting now are refused, nothing is planned on its own, and the user engages on LinkedIn by hand. "
          "get_status tells which. Only when the user asks.",
          call<&state::Settings::set_scheduling, &CommentsArgs::enabled>, said<"Saved.">),
      tool("set_auto_run",
          "Turns the automatic runs (the times in get_status's schedule) on or off. Off, nothing is collected "
          "unless the user starts a run (run_now). Turned back on, they start with the next scheduled time: one "
          "that passed while they were off is skipped. Only when the user asks.",
          call<&state::Settings::set_auto_run, &CommentsArgs::enabled>, said<"Saved.">),
      tool("set_advanced",
                     "Shows or hides the window's advanced views, such as the button that opens a proposal's "
                     "transcript. Only when the user asks.",
                     call<&state::Settings::set_advanced, &CommentsArgs::enabled>, said<"Saved.">),
  };
}

}  // namespace quorvel::mcp
