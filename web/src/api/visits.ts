import { call } from "../ipc/call";
import {
  CountMemberVisitsAnswer,
  CountVisitsAnswer,
  type LinkedinPlan,
  OpenLinkAnswer,
  OpenLinkedinAnswer,
  SetLinkedinPlanAnswer,
} from "../ipc/generated";

// Links opened in the member's browser (a LinkedIn page among them is recorded as a visit in the
// background), the member's visit counts against their plan's limits, and the plan. The `visits`
// topic tells the page to read the counts again.
export const visitsApi = {
  // Any web link; an address that is no http or https link is refused with its sentence.
  openLink: (url: string) => call(OpenLinkAnswer, "open_link", { url }),
  // Only an address that starts exactly with LinkedIn's www address.
  openLinkedin: (url: string) => call(OpenLinkedinAnswer, "open_linkedin", { url }),
  countVisits: () => call(CountVisitsAnswer, "count_visits"),
  countMemberVisits: (memberId: string) => call(CountMemberVisitsAnswer, "count_member_visits", { memberId }),
  // Null forgets the plan, which the server then weighs as free.
  setLinkedinPlan: (plan: LinkedinPlan | null) => call(SetLinkedinPlanAnswer, "set_linkedin_plan", { plan }),
};
