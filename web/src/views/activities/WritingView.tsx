// Writing: the suggestions being written, then the failed ones once the first list has no further page.
import { useCallback } from "react";
import { Skeleton } from "../../components/status";
import { LoadFailure, MoreSentinel } from "../../components/feedback";
import { useLeaving } from "../../components/MasterDetail";
import { NearList } from "../../components/NearRows";
import type { ProposalCard, ProposalsStatus } from "../../ipc/generated";
import { usePaged } from "../../ipc/hooks";
import type { Topic } from "../../ipc/topics";
import { proposalsApi } from "../../api/proposals";
import { ActivityView } from "./ActivityView";
import { Empty } from "./Empty";
import { ProposalBlock } from "./ProposalBlock";

const TOPICS: readonly Topic[] = ["proposals", "runs", "activities"];
const cardId = (card: ProposalCard) => card.proposal.id;

function useProposals(status: ProposalsStatus) {
  const load = useCallback(async (cursor: string | number | null) => {
    const page = await proposalsApi.proposals(status, cursor === null ? null : String(cursor));
    return { items: page.proposals, next: page.next };
  }, [status]);
  return usePaged(load, ["proposals", status], { id: cardId, topics: TOPICS });
}

export function WritingView() {
  const [writing, moreWriting, reloadWriting] = useProposals("writing");
  const [failed, moreFailed, reloadFailed] = useProposals("failed");
  const reload = useCallback(async () => {
    await Promise.all([reloadWriting(), reloadFailed()]);
  }, [reloadWriting, reloadFailed]);
  const { leave, stay, shown } = useLeaving(reload);

  if (writing.state === "failed" || failed.state === "failed") return <LoadFailure what="what Quorvel is writing" />;
  if (writing.state === "loading" || failed.state === "loading") return <Skeleton label="Loading what Quorvel is writing" className="h-64" />;
  const first = shown(writing.items, cardId);
  const writingDone = writing.next === null;
  // The two lists are re-read apart: a proposal moving between them shows once.
  const inFirst = new Set(first.map(cardId));
  const then = writingDone ? shown(failed.items, cardId).filter((item) => !inFirst.has(cardId(item))) : [];
  if (first.length === 0 && then.length === 0 && writingDone && failed.next === null) {
    return <Empty title="Nothing being written" line="Quorvel writes its suggestions for your leads' new activity after each run; each waits here until it is ready to review." />;
  }
  const card = (item: ProposalCard) => {
    const id = item.proposal.id;
    return (
      <section data-id={id} aria-label="Suggestion" className="rounded-xl border border-hairline">
        <div className="p-4">{item.activity ? <ActivityView activity={item.activity} /> : <p className="text-ui text-mute">The post is gone.</p>}</div>
        <div className="h-px bg-divider" />
        <ProposalBlock proposal={item.proposal} activity={item.activity} out={(action) => leave(id, action)} keep={stay} reload={reload} />
      </section>
    );
  };
  // The failed ones follow only once the first list is whole, so both sentinels sit after every card.
  return (
    <div className="mx-auto flex w-full max-w-[42rem] flex-col p-4">
      <NearList items={[...first, ...then]} id={cardId} estimate={320} overscan={3} rowClassName="pb-3" row={card} attributes={{ "data-list": "writing", "data-count": first.length + then.length }} />
      {!writingDone && writing.next !== null && <MoreSentinel next={writing.next} more={moreWriting} />}
      {writingDone && failed.next !== null && <MoreSentinel next={failed.next} more={moreFailed} />}
    </div>
  );
}
