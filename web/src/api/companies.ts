import { call } from "../ipc/call";
import {
  AssignCompanyAnswer,
  CompaniesAnswer,
  CompanyAnswer,
  type CompanyFilter,
  CompanyLeadsAnswer,
  FollowCompanyAnswer,
  LeadCompaniesAnswer,
  LinkLeadsAnswer,
  LookUpCompanyAnswer,
  RemoveCompanyAnswer,
  TagCompanyAnswer,
  TagLeadAnswer,
  UnlinkLeadsAnswer,
} from "../ipc/generated";

// The companies the org follows, their leads, and the tags of one lead or one company. The
// `companies` topic tells the page to read them again; changing which leads work where, removing a
// company or tagging one also announces `leads`. A company's stored look-up item is the assistant's
// alone, so the page has no call for it.
export const companiesApi = {
  companies: (filter: CompanyFilter, from: string | null) => call(CompaniesAnswer, "companies", { filter, from }),
  company: (id: string) => call(CompanyAnswer, "company", { id }),
  // The page's text trimmed; a company followed already comes back with `added` false.
  followCompany: (page: string) =>
    call(FollowCompanyAnswer, "follow_company", { company: { page: page.trim(), name: null, logoUrl: null } }),
  lookUpCompany: (id: string) => call(LookUpCompanyAnswer, "look_up_company", { id }),
  leadCompanies: (id: string) => call(LeadCompaniesAnswer, "lead_companies", { id }),
  removeCompany: (id: string) => call(RemoveCompanyAnswer, "remove_company", { id }),
  assignCompany: (id: string, assigneeId: string | null) =>
    call(AssignCompanyAnswer, "assign_company", { id, assigneeId }),
  linkLeads: (id: string, leads: string[]) => call(LinkLeadsAnswer, "link_leads", { id, leads }),
  unlinkLeads: (id: string, leads: string[]) => call(UnlinkLeadsAnswer, "unlink_leads", { id, leads }),
  companyLeads: (id: string, from: string | null) => call(CompanyLeadsAnswer, "company_leads", { id, from }),
  tagLead: (id: string, tagIds: string[]) => call(TagLeadAnswer, "tag_lead", { id, tagIds }),
  tagCompany: (id: string, tagIds: string[]) => call(TagCompanyAnswer, "tag_company", { id, tagIds }),
};
