import { Button } from "../../components/buttons";
import { MoreSentinel } from "../../components/feedback";
import { HeaderEnd } from "../../components/frame";
import { EMPTY_SEED, newOpening } from "../../domains/publications/seed";
import { EmptyList, ListState, OpenedDraft, PublicationRow, useChannels, useOpening, usePublications } from "./PublicationRow";

export default function DraftsPage() {
  const [opening, setOpening] = useOpening("drafts");
  if (opening) return <OpenedDraft opening={opening} back={() => setOpening(null)} />;
  return <Drafts open={(id) => setOpening(id === null ? newOpening({ seed: EMPTY_SEED }) : newOpening({ id }))} />;
}

function Drafts({ open }: { open: (id: string | null) => void }) {
  const channels = useChannels();
  const [list, more] = usePublications("draft");
  const newDraft = (
    <Button variant="primary" icon="plus" onClick={() => open(null)}>
      New draft
    </Button>
  );
  return (
    <div data-view="drafts">
      <HeaderEnd>{newDraft}</HeaderEnd>
      {list.state !== "ready" || list.items.length === 0 ? (
        <ListState
          state={list.state === "ready" ? "empty" : list.state}
          loading="Loading your drafts"
          what="your drafts"
          empty={
            <EmptyList
              title="No drafts yet"
              text="Write a post for your channels, draft one from an idea or a ref, or ask the agent to write one in your voice. Each is a draft in your Zezarir until you schedule it."
              action={newDraft}
            />
          }
        />
      ) : (
        <>
          <ul aria-label="Drafts">
            {list.items.map((row) => (
              <PublicationRow key={row.id} row={row} channels={channels} open={() => open(row.id)} />
            ))}
          </ul>
          {list.next !== null && <MoreSentinel next={list.next} more={more} />}
        </>
      )}
    </div>
  );
}
