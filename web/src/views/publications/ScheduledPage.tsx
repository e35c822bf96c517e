import { z } from "zod";
import { MoreSentinel } from "../../components/feedback";
import { useRemembered } from "../../lib/storage";
import { HeaderEnd } from "../../components/frame";
import Calendar from "./Calendar";
import { newOpening } from "../../domains/publications/seed";
import { DayGroups, EmptyList, ListState, OpenedDraft, PillChoice, PublicationRow, useChannels, useOpening, usePublications } from "./PublicationRow";


const Shape = z.enum(["list", "calendar"]);
type Shape = z.output<typeof Shape>;

const SHAPES: { value: Shape; label: string; hint: string }[] = [
  { value: "list", label: "List", hint: "By day, soonest first" },
  { value: "calendar", label: "Calendar", hint: "By week or month, dragged to another day to reschedule" },
];

export default function ScheduledPage() {
  const [opening, setOpening] = useOpening("scheduled");
  const [shape, setShape] = useRemembered("scheduled-shape", Shape, "list");
  if (opening) return <OpenedDraft opening={opening} back={() => setOpening(null)} />;
  const open = (id: string) => setOpening(newOpening({ id }));
  return (
    <div data-view="scheduled">
      <HeaderEnd>
        <PillChoice
          label="Show as"
          value={shape}
          options={SHAPES}
          onChange={setShape}
        />
      </HeaderEnd>
      {shape === "list" ? (
        <ScheduledList open={open} />
      ) : (
        <Calendar open={open} />
      )}
    </div>
  );
}

function ScheduledList({ open }: { open: (id: string) => void }) {
  const channels = useChannels();
  const [list, more] = usePublications("scheduled");
  if (list.state !== "ready" || list.items.length === 0) {
    return (
      <ListState
        state={list.state === "ready" ? "empty" : list.state}
        loading="Loading what is scheduled"
        what="what is scheduled"
        empty={<EmptyList title="Nothing scheduled" text="Schedule a draft from its page, or ask the agent to, and it waits here until it goes out." />}
      />
    );
  }
  return (
    <>
      <DayGroups
        label="Scheduled posts"
        rows={list.items}
        at={(row) => row.scheduledAt}
        render={(row) => <PublicationRow key={row.id} row={row} channels={channels} open={() => open(row.id)} />}
      />
      {list.next !== null && <MoreSentinel next={list.next} more={more} />}
    </>
  );
}
