import { call } from "../ipc/call";
import {
  AddLeadsAnswer,
  ArchiveLeadsAnswer,
  ArchivedLeadsAnswer,
  AssignLeadsAnswer,
  CountLeadsAnswer,
  LeadsAnswer,
  ListLeadsAnswer,
  type Query,
  RemoveLeadAnswer,
  RemoveLeadsAnswer,
  UnarchiveLeadsAnswer,
} from "../ipc/generated";

// The org's lead list: the query runs over the back end's snapshot of the leads in run order, and a
// change announces `leads` (archiving and removing also `activities`), after which the page asks again.
export const leadsApi = {
  leads: () => call(LeadsAnswer, "leads"),
  listLeads: (query: Query) => call(ListLeadsAnswer, "list_leads", { query }),
  countLeads: (query: Query) => call(CountLeadsAnswer, "count_leads", { query }),
  addLeads: (text: string) => call(AddLeadsAnswer, "add_leads", { text }),
  archivedLeads: (search?: string | null, from?: string | null) =>
    call(ArchivedLeadsAnswer, "archived_leads", { search, from }),
  archiveLeads: (ids: string[]) => call(ArchiveLeadsAnswer, "archive_leads", { ids }),
  unarchiveLeads: (ids: string[]) => call(UnarchiveLeadsAnswer, "unarchive_leads", { ids }),
  removeLeads: (ids: string[]) => call(RemoveLeadsAnswer, "remove_leads", { ids }),
  removeLead: (id: string) => call(RemoveLeadAnswer, "remove_lead", { id }),
  assignLeads: (ids: string[], owner: string) => call(AssignLeadsAnswer, "assign_leads", { ids, owner }),
};
