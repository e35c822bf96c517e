import { call } from "../ipc/call";
import { LeadActivitiesAnswer, LeadProfileAnswer } from "../ipc/generated";

// A lead's activities, 20 cards a page from the `next` of the page before, and its whole profile;
// both only read.
export const profilesApi = {
  leadActivities: (id: string, from?: string | null) => call(LeadActivitiesAnswer, "lead_activities", { id, from }),
  leadProfile: (id: string) => call(LeadProfileAnswer, "lead_profile", { id }),
};
