// Leads › Companies: the companies the org follows, narrowed by assignee and a search; one opens
// in place of the list.
import { useMemo, useState } from "react";
import { z } from "zod";
import { Button } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { Tooltip } from "../../components/tooltips";
import { LoadFailure, MoreSentinel } from "../../components/feedback";
import { FindBox } from "../../components/fields";
import { FilterChips, FilterMenu, type IconedGroup } from "../../components/filters";
import { Icon } from "../../components/icons";
import { Avatar, NameChips } from "../../components/people";
import type { Company } from "../../ipc/generated";
import { useLoad, usePaged } from "../../ipc/hooks";
import { dateAndTime, shortDate } from "../../lib/format";
import { useSettled } from "../../lib/settled";
import { rememberedGet, rememberedSet } from "../../lib/storage";
import { HeaderEnd } from "../../components/frame";
import { useWindow } from "../../components/window";
import { tagsApi } from "../../api/tags";
import { companiesApi } from "../../api/companies";
import { CompanyAssignee } from "./AssigneePicker";
import { CompanyPage } from "./CompanyPage";
import { FollowDialog } from "./dialogs";
import { companyFilter, companyLine, companyName, emptyLine, membersInOrder, type Assignee } from "./words";

const Stored = z.string().min(1);

export default function CompaniesPage() {
  const [open, setOpen] = useState<string | null>(null);
  const [following, setFollowing] = useState(false);
  return (
    <>
      {/* The list stays loaded under an open company, so going back finds it as it was. */}
      <div hidden={open !== null} className="h-full">
        <CompanyList active={open === null} onOpen={setOpen} onFollow={() => setFollowing(true)} />
      </div>
      {open !== null && <CompanyPage id={open} onBack={() => setOpen(null)} />}
      {following && <FollowDialog onClose={() => setFollowing(false)} onFollowed={(id) => setOpen(id)} />}
    </>
  );
}

function CompanyList({ active, onOpen, onFollow }: { active: boolean; onOpen: (id: string) => void; onFollow: () => void }) {
  const { members, account } = useWindow();
  const me = account.state === "signed-in" ? account.user.id : null;
  const [typed, setTyped] = useState("");
  const search = useSettled(typed);
  const [assignee, setAssignee] = useState<Assignee>(() => rememberedGet("companies-assignee", Stored, "anyone"));
  const filter = companyFilter(search, assignee);
  const [state, more, reload] = usePaged(
    (from) => companiesApi.companies(filter, from as string | null).then((page) => ({ items: page.companies, next: page.next, total: page.total })),
    ["companies", filter],
    { id: (company: Company) => company.id, topics: ["companies"] },
  );
  const [tags] = useLoad(() => tagsApi.subjectTags("company"), ["subject-tags", "company"], { topics: ["tags"], quiet: true });
  const tagNames = useMemo(() => new Map((tags.state === "ready" ? tags.data : []).map((tag) => [tag.id, tag.name])), [tags]);

  const groups: IconedGroup[] = [
    {
      key: "assignee",
      label: "Assignee",
      icon: "leads",
      kind: "single",
      all: "anyone",
      value: assignee,
      options: [
        { value: "anyone", label: "Any assignee" },
        { value: "me", label: "Assigned to me" },
        { value: "none", label: "No assignee" },
        ...membersInOrder(members, me).map((member) => ({ value: member.userId, label: member.name })),
      ],
    },
  ];
  const onGroup = (group: IconedGroup) => {
    if (group.kind !== "single") return;
    rememberedSet("companies-assignee", group.value);
    setAssignee(group.value);
  };

  return (
    <div className="flex h-full min-h-0 flex-col">
      {active && (
        <HeaderEnd>
          <FindBox value={typed} onChange={setTyped} />
          <FilterMenu groups={groups} onChange={onGroup} />
          <Button variant="primary" icon="plus" onClick={onFollow}>
            Follow company
          </Button>
        </HeaderEnd>
      )}
      <div className="shrink-0 px-3 pt-2 empty:hidden">
        <FilterChips groups={groups} onChange={onGroup} />
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto">
        {state.state === "loading" ? (
          <div role="status" aria-label="Loading the companies" className="flex flex-col gap-2 p-3">
            {[0, 1, 2].map((n) => (
              <Skeleton key={n} label="Loading the companies" className="h-9" />
            ))}
          </div>
        ) : state.state === "failed" ? (
          <LoadFailure what="the companies" />
        ) : state.items.length === 0 ? (
          <Empty search={search} assignee={assignee} onFollow={onFollow} />
        ) : (
          <ul aria-label="Companies" className="flex flex-col">
            {state.items.map((company) => (
              <CompanyRow key={company.id} company={company} tagNames={tagNames} onOpen={() => onOpen(company.id)} reload={reload} />
            ))}
            {state.next !== null && <MoreSentinel next={state.next} more={more} />}
          </ul>
        )}
      </div>
    </div>
  );
}

function Empty({ search, assignee, onFollow }: { search: string; assignee: Assignee; onFollow: () => void }) {
  const line = emptyLine(search, assignee);
  if (line !== null) return <p className="px-3 py-6 text-center text-ui text-mute">{line}</p>;
  return (
    <div className="flex flex-col items-center gap-2 px-6 py-16 text-center">
      <p className="text-body-md font-medium text-ink">No companies yet</p>
      <p className="max-w-md text-ui text-mute">Follow the companies you sell to, and link the leads who work there. Each company's details come from LinkedIn.</p>
      <Button onClick={onFollow}>Follow company</Button>
    </div>
  );
}

function CompanyRow({ company, tagNames, onOpen, reload }: { company: Company; tagNames: Map<string, string>; onOpen: () => void; reload: () => Promise<void> }) {
  const name = companyName(company);
  const names = company.tagIds.map((id) => tagNames.get(id)).filter((tag): tag is string => tag !== undefined);
  return (
    <li data-company={company.id} onClick={onOpen} className="flex h-9 cursor-default items-center gap-2 border-b border-hairline-soft px-3 hover:bg-hairline-soft/60 narrow-wrap @max-[44em]/view:h-auto @max-[44em]/view:py-1.5">
      <Avatar name={name} picture={company.logoUrl} size="xs" square />
      <button type="button" onClick={(e) => (e.stopPropagation(), onOpen())} className="min-w-0 shrink truncate text-start text-ui font-medium text-ink narrow-lines">
        <bdi>{name}</bdi>
      </button>
      <span data-company-line className="min-w-0 flex-1 truncate text-ui text-mute narrow-line narrow-lines">
        {companyLine(company)}
      </span>
      <NameChips names={names} />
      {company.employeeRange && (
        <Tooltip label={`${company.employeeRange} employees`}>
          <span tabIndex={0} className="inline-flex shrink-0 items-center gap-1 text-body-sm text-mute">
            <Icon name="leads" size={12} />
            {company.employeeRange}
          </span>
        </Tooltip>
      )}
      {company.leadCount > 0 && (
        <Tooltip label={company.leadCount === 1 ? "1 lead" : `${company.leadCount} leads`}>
          <span tabIndex={0} data-lead-count className="inline-flex shrink-0 items-center gap-1 text-body-sm text-mute">
            <Icon name="leads" size={12} />
            {company.leadCount}
          </span>
        </Tooltip>
      )}
      <span onClick={(e) => e.stopPropagation()} className="inline-flex shrink-0">
        <CompanyAssignee look="bare" company={company} reload={reload} />
      </span>
      <Tooltip label={`Followed ${dateAndTime(company.createdAt)}`}>
        <time tabIndex={0} className="w-14 shrink-0 text-end text-body-sm text-mute">
          {shortDate(company.createdAt)}
        </time>
      </Tooltip>
    </li>
  );
}
