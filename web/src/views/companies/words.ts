// How the companies views name a company, word its row and its empty list, and order the members.
import type { Company, Member } from "../../ipc/generated";

// The lead page names a lead's companies by the same rule; one copy serves both.
export { companyName } from "../../domains/leads/profile";

/** The muted line of a row: "Looking up…" until LinkedIn was read, then the tagline or the industries. */
export function companyLine(company: Pick<Company, "lookedUpAt" | "tagline" | "industries">): string {
  if (company.lookedUpAt === null) return "Looking up…";
  if (company.tagline && company.tagline.trim().length > 0) return company.tagline;
  return company.industries.join(", ");
}

/** `anyone`, `me`, `none` or a member's id. */
export type Assignee = string;

/** What the companies command is asked for: only the parts that narrow the list. */
export function companyFilter(search: string, assignee: Assignee): { search: string | null; assignee: string | null } {
  return { search: search.length > 0 ? search : null, assignee: assignee === "anyone" ? null : assignee };
}

/** The line shown when nothing matches; null when the list is simply empty (its own empty state). */
export function emptyLine(search: string, assignee: Assignee): string | null {
  if (search.length > 0) return `No companies match “${search}”.`;
  if (assignee === "anyone") return null;
  if (assignee === "me") return "No companies assigned to you.";
  if (assignee === "none") return "No unassigned companies.";
  return "No companies assigned to them.";
}

/** The members by name, the member themself first. */
export function membersInOrder(members: readonly Member[], me: string | null): Member[] {
  return [...members].sort((a, b) => {
    if (a.userId === me) return -1;
    if (b.userId === me) return 1;
    return a.name.localeCompare(b.name);
  });
}

/** A website as shown, and the address it opens: the secure scheme put in front when it has none. */
export function websiteLink(website: string): string {
  return /^[a-z][a-z0-9+.-]*:\/\//i.test(website) ? website : `https://${website}`;
}

/** "Linked 1 lead.", "Linked 3 leads." */
export function linkedSentence(count: number): string {
  return `Linked ${count === 1 ? "1 lead" : `${count} leads`}.`;
}

/** The texts that were not linked, or null when every one was. */
export function notLinkedAlert(rejected: readonly string[], blocked: readonly string[]): string | null {
  const left = [...rejected, ...blocked];
  return left.length === 0 ? null : `Not linked, not a profile or on your blocklist: ${left.join(", ")}`;
}
