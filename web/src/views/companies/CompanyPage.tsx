// One company: what LinkedIn says about it, its linked leads, and its assignee, tags and details.
import { useCallback, useEffect, useState, type ReactNode } from "react";
import { Button, IconButton } from "../../components/buttons";
import { Skeleton, Spinner } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { LoadFailure, MoreSentinel } from "../../components/feedback";
import { Avatar } from "../../components/people";
import type { Company, Lead } from "../../ipc/generated";
import { useLoad, usePaged } from "../../ipc/hooks";
import { run } from "../../ipc/toasts";
import { address, compactNumber, dateAndTime, leadName, number, relativePast } from "../../lib/format";
import { HeaderEnd, ScreenHeading, useTrail } from "../../components/frame";
import { LeadPage } from "../leads/LeadPage";
import { SubjectTagsPicker } from "../../components/SubjectTagsPicker";
import { visitsApi } from "../../api/visits";
import { companiesApi } from "../../api/companies";
import { CompanyAssignee } from "./AssigneePicker";
import { LinkLeadsDialog } from "./dialogs";
import { companyName, websiteLink } from "./words";

export function CompanyPage({ id, onBack }: { id: string; onBack: () => void }) {
  const [company, reload] = useLoad(() => companiesApi.company(id), ["company", id], { topics: ["companies"] });
  const loaded = company.state === "ready" ? company.data : null;
  useTrail(loaded ? companyName(loaded) : "Company", onBack);
  const [lookingUp, setLookingUp] = useState(false);
  const [linking, setLinking] = useState(false);
  // A linked lead's page opens within the company's; its back step returns here.
  const [lead, setLead] = useState<string | null>(null);
  const closeLead = useCallback(() => setLead(null), []);

  const lookUp = async () => {
    setLookingUp(true);
    await run(() => companiesApi.lookUpCompany(id));
    setLookingUp(false);
    void reload();
  };
  const remove = () => {
    // Back to the list at once; a refused deletion is reported and the company stays listed.
    onBack();
    void run(() => companiesApi.removeCompany(id));
  };

  return (
    <div className="h-full overflow-y-auto">
      {lead !== null && <LeadPage id={lead} back={closeLead} />}
      {loaded && lead === null && (
        <HeaderEnd>
          <IconButton icon="link" label="Open on LinkedIn" onClick={() => void run(() => visitsApi.openLinkedin(loaded.linkedinUrl))} />
          {lookingUp ? (
            <Spinner label="Looking it up on LinkedIn" />
          ) : (
            <IconButton icon="retry" label="Look it up again" hint="Reads its LinkedIn page again, billed to your Apify account (about $0.004)." onClick={() => void lookUp()} />
          )}
          <IconButton icon="trash" label="Delete this company" hint="Its leads stay leads, no longer linked to it." onClick={remove} />
          <Button variant="primary" icon="plus" onClick={() => setLinking(true)}>
            Link leads
          </Button>
        </HeaderEnd>
      )}
      <div hidden={lead !== null}>
        {company.state === "loading" ? (
          <Skeleton label="Loading the company" className="m-4 h-40" />
        ) : company.state === "failed" ? (
          <LoadFailure what="this company" />
        ) : (
          <div className="mx-auto flex w-full max-w-[64rem] gap-8 p-4 @max-[44em]/view:flex-col @max-[44em]/view:gap-6 @max-[44em]/view:p-3">
            <div className="flex min-w-0 max-w-[42rem] flex-1 flex-col gap-6">
              <About company={company.data} />
              <Leads companyId={id} onOpen={setLead} />
            </div>
            <Properties company={company.data} reload={reload} />
          </div>
        )}
      </div>
      {linking && <LinkLeadsDialog companyId={id} onClose={() => setLinking(false)} />}
    </div>
  );
}

function About({ company }: { company: Company }) {
  const [more, setMore] = useState(false);
  const name = companyName(company);
  return (
    <section aria-label="About the company" className="flex flex-col gap-2">
      <div className="flex items-center gap-3">
        <Avatar name={name} picture={company.logoUrl} size="lg" square />
        <div className="min-w-0">
          <ScreenHeading className="text-title text-ink">
            <bdi>{name}</bdi>
          </ScreenHeading>
          <p className="flex flex-wrap gap-2 text-ui text-mute">
            {company.tagline && <span dir="auto">{company.tagline}</span>}
            {company.website && (
              <button type="button" className="text-link hover:underline" onClick={() => void run(() => visitsApi.openLink(websiteLink(company.website as string)))}>
                {address(company.website)}
              </button>
            )}
          </p>
        </div>
      </div>
      {company.lookedUpAt === null ? (
        <p className="text-ui text-mute">Looking it up on LinkedIn…</p>
      ) : (
        company.description && (
          <div className="flex flex-col items-start gap-1">
            <p dir="auto" data-description className={more ? "text-ui whitespace-pre-wrap text-body" : "line-clamp-6 text-ui whitespace-pre-wrap text-body"}>
              {company.description}
            </p>
            {!more && (
              <button type="button" className="text-ui text-link hover:underline" onClick={() => setMore(true)}>
                Show more
              </button>
            )}
          </div>
        )
      )}
    </section>
  );
}

function Leads({ companyId, onOpen }: { companyId: string; onOpen: (leadId: string) => void }) {
  const [state, more, reload] = usePaged(
    (from) => companiesApi.companyLeads(companyId, from as string | null).then((page) => ({ items: page.leads, next: page.next, total: page.total })),
    ["company_leads", companyId],
    { id: (lead: Lead) => lead.id, topics: ["companies", "leads"] },
  );
  const [hidden, setHidden] = useState<ReadonlySet<string>>(() => new Set());
  const unlink = async (lead: Lead) => {
    setHidden((now) => new Set(now).add(lead.id));
    await run(() => companiesApi.unlinkLeads(companyId, [lead.id]));
    try {
      await reload();
    } finally {
      setHidden((now) => {
        const next = new Set(now);
        next.delete(lead.id);
        return next;
      });
    }
  };
  const total = state.state === "ready" ? state.total : null;
  return (
    <section aria-label="Its leads" className="flex flex-col gap-2">
      <h2 className="flex items-baseline gap-2 text-section font-medium text-ink">
        Leads
        {total !== null && <span className="text-ui text-mute">{number(total)}</span>}
      </h2>
      {state.state === "loading" ? (
        <Skeleton label="Loading its leads" className="h-24" />
      ) : state.state === "failed" ? (
        <LoadFailure what="its leads" />
      ) : state.items.length === 0 ? (
        <p className="text-ui text-mute">No leads linked yet. Link the leads who work here: their LinkedIn profiles, added as leads if they aren't yet.</p>
      ) : (
        <ul className="flex flex-col">
          {state.items
            .filter((lead) => !hidden.has(lead.id))
            .map((lead) => {
              const name = leadName(lead.name, lead.linkedinUrl);
              return (
                <li key={lead.id} data-lead={lead.id} className="group flex items-center gap-2 border-b border-hairline-soft py-1.5">
                  <button type="button" onClick={() => onOpen(lead.id)} className="flex min-w-0 flex-1 items-center gap-2 text-start">
                    <Avatar name={name} picture={lead.pictureUrl} size="sm" />
                    <span className="min-w-0 flex-1">
                      <bdi className="block truncate text-ui font-medium text-ink">{name}</bdi>
                      {lead.headline && <span className="block truncate text-body-sm text-mute">{lead.headline}</span>}
                    </span>
                  </button>
                  <span className="opacity-0 group-hover:opacity-100 focus-within:opacity-100">
                    <IconButton size="sm" icon="close" label={`Unlink ${name}`} hint="They stay a lead." onClick={() => void unlink(lead)} />
                  </span>
                </li>
              );
            })}
          {state.next !== null && <MoreSentinel next={state.next} more={more} />}
        </ul>
      )}
    </section>
  );
}

/** "Not yet", or how long ago, moved on every minute. */
function LookedUp({ at }: { at: number | null }) {
  const [, tick] = useState(0);
  useEffect(() => {
    const timer = window.setInterval(() => tick((n) => n + 1), 60_000);
    return () => window.clearInterval(timer);
  }, []);
  if (at === null) return <span className="text-ui text-mute">Not yet</span>;
  return (
    <Tooltip label={dateAndTime(at)}>
      <time tabIndex={0} className="text-ui text-ink">
        {relativePast(at)}
      </time>
    </Tooltip>
  );
}

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex min-h-8 items-center gap-2 narrow-wrap">
      <dt className="w-24 shrink-0 text-body-sm text-mute">{label}</dt>
      <dd className="min-w-0 flex-1 text-ui text-ink narrow-text [overflow-wrap:anywhere]">{children}</dd>
    </div>
  );
}

function details(company: Company): [string, string][] {
  const size = [company.employeeRange, company.employeeCount !== null ? `${number(company.employeeCount)} on LinkedIn` : null].filter((part): part is string => part !== null && part.length > 0);
  const rows: [string, string | null][] = [
    ["Industry", company.industries.length > 0 ? company.industries.join(", ") : null],
    ["Size", size.length > 0 ? size.join(" · ") : null],
    ["Type", company.companyType],
    ["Founded", company.foundedYear !== null ? String(company.foundedYear) : null],
    ["Headquarters", company.headquarters],
    ["Followers", company.followerCount !== null ? compactNumber(company.followerCount) : null],
    ["Specialities", company.specialities.length > 0 ? company.specialities.join(", ") : null],
    ["Phone", company.phone],
  ];
  return rows.filter((row): row is [string, string] => row[1] !== null && row[1].length > 0);
}

function Properties({ company, reload }: { company: Company; reload: () => Promise<void> }) {
  const facts = details(company);
  return (
    <aside aria-label="The company's properties" className="flex w-72 shrink-0 flex-col gap-6 @max-[44em]/view:w-full">
      <section className="flex flex-col gap-1">
        <h2 className="text-body-sm font-medium text-mute">Properties</h2>
        <dl className="flex flex-col">
          <Row label="Assignee">
            <CompanyAssignee look="row" company={company} reload={reload} />
          </Row>
          <Row label="Tags">
            <SubjectTagsPicker subject="company" id={company.id} tagIds={company.tagIds} saved={reload} />
          </Row>
          <Row label="Looked up">
            <LookedUp at={company.lookedUpAt} />
          </Row>
        </dl>
      </section>
      {facts.length > 0 && (
        <section className="flex flex-col gap-1">
          <h2 className="text-body-sm font-medium text-mute">Details</h2>
          <dl className="flex flex-col">
            {facts.map(([label, value]) => (
              <Row key={label} label={label}>
                <span dir="auto">{value}</span>
              </Row>
            ))}
          </dl>
        </section>
      )}
    </aside>
  );
}
