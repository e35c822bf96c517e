import { IconButton } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { ChoicePill } from "../../components/choices";
import { LoadFailure } from "../../components/feedback";
import { SettingsBlock, SettingsSection } from "../../components/layout";
import { useSetting, type LoadState } from "../../ipc/hooks";
import type { Tag } from "../../ipc/generated";
import { tagsApi } from "../../api/tags";
import { rankedIds, reranked, type Rerank } from "../../domains/tags/rules";

const NONE: string[] = [];
const HELP =
  "Runs check first the leads whose recent posts carry the tag at the top, then the next. It sorts leads equally active, equally due and with equally important posts, so it decides who is checked when the budget runs short.";

/** The ranking of the activity tags that orders the leads of a run; each change shown at once. */
export function PriorityTags({ tags, reload }: { tags: LoadState<Tag[]>; reload: () => Promise<void> }) {
  const [ranked, rank] = useSetting(tags.state === "ready" ? rankedIds(tags.data) : NONE, tagsApi.setPriorityTags, reload);
  return (
    <SettingsSection title="Priority tags" help={HELP}>
      {tags.state === "loading" && <Skeleton label="Loading the tags" className="m-3 h-12" />}
      {tags.state === "failed" && <LoadFailure what="the tags" />}
      {tags.state === "ready" && (
        <Ranking
          tags={tags.data}
          ranked={ranked}
          change={rank}
        />
      )}
    </SettingsSection>
  );
}

function Ranking({ tags, ranked, change }: { tags: Tag[]; ranked: readonly string[]; change: (ids: string[]) => Promise<void> }) {
  if (tags.length === 0) return <p className="px-4 py-3 text-ui text-mute">Add a tag above to rank it here.</p>;
  const byId = new Map(tags.map((tag) => [tag.id, tag]));
  const rankedTags = ranked.flatMap((id) => byId.get(id) ?? []);
  const ids = rankedTags.map((tag) => tag.id);
  const unranked = tags.filter((tag) => !ids.includes(tag.id));
  const move = (id: string, how: Rerank) => void change(reranked(ids, id, how));
  return (
    <>
      {rankedTags.length === 0 ? (
        <p className="px-4 py-3 text-ui text-mute">No tag ranked yet: runs order leads without them. Rank one below.</p>
      ) : (
        <ol aria-label="Ranked tags" className="flex flex-col px-4 py-2 @max-[44em]/view:px-2">
          {rankedTags.map((tag, at) => (
            <li key={tag.id} className="flex min-h-10 items-center gap-3">
              <span className="w-5 text-end text-ui text-mute tabular-nums">{at + 1}</span>
              <bdi className="min-w-0 flex-1 truncate text-body-md text-ink narrow-lines">{tag.name}</bdi>
              <IconButton icon="arrowUp" label={`Move ${tag.name} up`} disabled={at === 0} onClick={() => move(tag.id, "up")} />
              <IconButton icon="arrowDown" label={`Move ${tag.name} down`} disabled={at === rankedTags.length - 1} onClick={() => move(tag.id, "down")} />
              <IconButton icon="close" label={`Stop ranking ${tag.name}`} onClick={() => move(tag.id, "stop")} />
            </li>
          ))}
        </ol>
      )}
      {unranked.length > 0 && (
        <SettingsBlock label="Not ranked" help="Press one to rank it at the bottom.">
          <div className="flex flex-wrap gap-1.5">
            {unranked.map((tag) => (
              <ChoicePill key={tag.id} label={tag.name} active={false} onClick={() => move(tag.id, "rank")} />
            ))}
          </div>
        </SettingsBlock>
      )}
    </>
  );
}
