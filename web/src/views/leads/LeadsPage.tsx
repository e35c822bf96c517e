// Leads › Leads: the list, and a lead's page opened over it with the list kept as it was.
import { useCallback, useEffect, useRef, useState } from "react";
import type { Lead } from "../../ipc/generated";
import { useWindow } from "../../components/window";
import { scroller } from "../../components/NearRows";
import { LeadList } from "./LeadList";
import { LeadPage } from "./LeadPage";

export default function LeadsPage() {
  const { shown, takeShown } = useWindow();
  const [open, setOpen] = useState<string | null>(null);
  const here = useRef<HTMLDivElement>(null);
  const listAt = useRef(0);

  const openLead = useCallback((id: string) => {
    const box = scroller(here.current);
    setOpen((now) => {
      if (now === null) listAt.current = box?.scrollTop ?? 0;
      return id;
    });
    box?.scrollTo({ top: 0 });
  }, []);
  const back = useCallback(() => setOpen(null), []);

  useEffect(() => {
    if (open !== null) return;
    const box = scroller(here.current);
    if (box) box.scrollTop = listAt.current;
  }, [open]);

  // A lead asked for from elsewhere (a reference in a chat, the search palette) opens here.
  useEffect(() => {
    if (shown?.kind !== "lead" || shown.page !== "leads") return;
    const item = takeShown();
    if (item) openLead(item.id);
  }, [shown, takeShown, openLead]);

  return (
    <div ref={here} data-view="leads">
      <LeadList hidden={open !== null} open={(lead: Lead) => openLead(lead.id)} />
      {open !== null && <LeadPage key={open} id={open} back={back} />}
    </div>
  );
}
