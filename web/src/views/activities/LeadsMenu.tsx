// The Feed's choice of leads: a button naming the choice, opening a searchable menu with ticks.
import { useEffect, useRef, useState } from "react";
import { shownThen } from "../../components/accessibleName";
import { IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Icon } from "../../components/icons";
import { useDismiss } from "../../components/menus";
import { NearList } from "../../components/NearRows";
import type { Lead } from "../../ipc/generated";
import { displayName, leadsLabel, matchingLeads } from "./narrowing";
import { popoverRef } from "../../components/focus";

const leadId = (lead: Lead) => lead.id;

export function LeadsMenu({ leads, chosen, onChange }: { leads: readonly Lead[]; chosen: string[]; onChange: (leadIds: string[]) => void }) {
  const [open, setOpen] = useState(false);
  const [typed, setTyped] = useState("");
  const close = () => {
    setOpen(false);
    setTyped("");
  };
  const ref = useDismiss(open, close);
  const search = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (open) search.current?.focus();
  }, [open]);
  const label = leadsLabel(chosen, leads);
  const found = matchingLeads(leads, typed);
  const toggle = (id: string) => onChange(chosen.includes(id) ? chosen.filter((c) => c !== id) : [...chosen, id]);
  return (
    <div ref={ref} className="relative inline-flex w-[14rem]">
      <button
        type="button"
        aria-label={shownThen(`${label.name} ${label.more ?? ""}`, "Leads")}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className={cx("inline-flex h-7 w-full min-w-0 items-center gap-1.5 rounded-full border border-hairline ps-3 text-ui text-ink", chosen.length > 0 ? "pe-8" : "pe-3")}
      >
        <Icon name="leads" size={14} />
        <bdi className="min-w-0 flex-1 truncate text-start">{label.name}</bdi>
        {label.more && <span className="shrink-0 text-body-sm text-mute">{label.more}</span>}
        {chosen.length === 0 && <Icon name="chevronDown" size={12} />}
      </button>
      {chosen.length > 0 && (
        <span className="absolute inset-y-0 end-0.5 flex items-center">
          <IconButton size="sm" icon="close" label="Clear the choice" onClick={() => onChange([])} />
        </span>
      )}
      {open && (
        <div ref={popoverRef} role="dialog" aria-label="Leads" className="absolute top-full end-0 z-40 mt-1 flex max-h-[24rem] w-full min-w-[14rem] flex-col rounded-lg bg-popover p-1 shadow-lg ring-1 ring-hairline">
          <input
            ref={search}
            aria-label="Search leads"
            placeholder="Search…"
            value={typed}
            onChange={(e) => setTyped(e.target.value)}
            className="h-7 shrink-0 rounded-sm bg-transparent px-2 text-ui text-ink"
          />
          <div className="my-1 h-px shrink-0 bg-divider" />
          {/* A field is no menu item: the menu holds the leads alone, or a line says there are none. */}
          <div role={found.length === 0 ? undefined : "menu"} aria-label={found.length === 0 ? undefined : "Leads"} className="min-h-0 overflow-y-auto">
            {found.length === 0 ? (
              <p role="status" className="px-2 py-1.5 text-ui text-mute">
                Nothing matches.
              </p>
            ) : (
              <NearList
                items={found}
                id={leadId}
                estimate={28}
                row={(lead) => {
                  const ticked = chosen.includes(lead.id);
                  return (
                    <button
                      type="button"
                      role="menuitemcheckbox"
                      aria-checked={ticked}
                      onClick={() => toggle(lead.id)}
                      className="flex w-full items-center gap-2 rounded-md px-2 py-1 text-start text-ui text-ink hover:bg-menu-highlight"
                    >
                      <span className="w-4">{ticked && <Icon name="check" size={14} />}</span>
                      <bdi className="min-w-0 flex-1 truncate">{displayName(lead)}</bdi>
                    </button>
                  );
                }}
              />
            )}
          </div>
        </div>
      )}
    </div>
  );
}
