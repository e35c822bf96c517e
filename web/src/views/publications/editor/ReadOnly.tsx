// A publication that went out (or is going out, or failed): its text, files and how it did.
import { Button } from "../../../components/buttons";
import { Skeleton } from "../../../components/status";
import { Tooltip } from "../../../components/tooltips";
import { LoadFailure } from "../../../components/feedback";
import { Icon } from "../../../components/icons";
import { Avatar } from "../../../components/people";
import type { Channel, PostMetrics, Publication, Unmeasured } from "../../../ipc/generated";
import { useLoad } from "../../../ipc/hooks";
import { run } from "../../../ipc/toasts";
import { HeaderEnd, useTrail } from "../../../components/frame";
import { useWindow } from "../../../components/window";
import { formatReference } from "../../../domains/agent/codec";
import { analyticsApi } from "../../../api/analytics";
import { visitsApi } from "../../../api/visits";
import { publicationsApi } from "../../../api/publications";
import { figuresLine } from "../channels";
import { Row, StatusLine, When } from "./Properties";
import { PLATFORM_NAMES } from "../../../domains/publications/platforms";
import { channelName, titleOf } from "./rules";

export function unmeasuredText(why: Unmeasured, platform: string): string {
  if (why === "not-out") return "Not out yet";
  if (why === "unreported") return `Zezarir reports no figures for ${platform}`;
  if (why === "plan") return "Your Zezarir plan has no analytics";
  return "No figures just now";
}

export function ReadOnly({ publication, onBack }: { publication: Publication; onBack: () => void }) {
  const { openAgent } = useWindow();
  const title = titleOf(publication.content);
  useTrail(title, onBack);
  const measured = publication.status === "published" || publication.status === "partially-published";
  return (
    <>
      <HeaderEnd>
        <Tooltip label="Ask the agent" hint="Ask how it did and why, or what to post next in its line.">
          <Button icon="agent" onClick={() => openAgent({ text: `How did this post do, and why? ${formatReference({ kind: "publication", id: publication.id, title })}` })}>
            Ask the agent
          </Button>
        </Tooltip>
      </HeaderEnd>
      <div data-view="publication" className="flex h-full min-h-0 gap-6 overflow-hidden">
        <div className="flex min-w-0 flex-1 flex-col gap-6 overflow-y-auto p-6">
          <p dir="auto" className="whitespace-pre-wrap text-body-md text-ink">
            {publication.content}
          </p>
          {publication.media.length > 0 && (
            <section aria-label="Its files" className="flex flex-col gap-2">
              <h3 className="text-ui font-medium text-ink">Its files</h3>
              <ul className="flex flex-col gap-1">
                {publication.media.map((medium) => (
                  <li key={medium.id} className="flex items-center gap-2 text-ui text-ink">
                    <Icon name="file" />
                    {medium.name ?? "A file"}
                  </li>
                ))}
              </ul>
            </section>
          )}
        </div>
        <aside aria-label="Its properties" className="flex w-80 shrink-0 flex-col gap-5 overflow-y-auto border-s border-hairline p-5">
          <h2 className="text-section font-medium text-ink">Its properties</h2>
          <StatusLine publication={publication} />
          {publication.scheduledAt !== null && (
            <Row label="Went out">
              <When at={publication.scheduledAt} past />
            </Row>
          )}
          {measured && (
            <Row label="Results">
              <Results id={publication.id} />
            </Row>
          )}
          {publication.firstComment && (
            <Row label="First comment">
              <p dir="auto" className="whitespace-pre-wrap">
                {publication.firstComment}
              </p>
            </Row>
          )}
          {publication.tags.length > 0 && (
            <Row label="Tags">
              <span className="flex flex-wrap gap-1">
                {publication.tags.map((tag) => (
                  <span key={tag.id} className="rounded-full px-2 py-0.5 text-body-sm ring-1 ring-hairline">
                    {tag.name}
                  </span>
                ))}
              </span>
            </Row>
          )}
        </aside>
      </div>
    </>
  );
}

function Results({ id }: { id: string }) {
  const [figures] = useLoad(() => analyticsApi.publicationMetrics(id), id, { topics: ["publications"] });
  const [channels] = useLoad(() => publicationsApi.channels(), "channels", { topics: ["channels", "settings"], quiet: true });
  if (figures.state === "loading") return <Skeleton label="Loading how it did" className="h-16" />;
  if (figures.state === "failed") return <LoadFailure what="its figures" />;
  const known = channels.state === "ready" ? channels.data : [];
  return (
    <ul className="flex flex-col gap-3">
      {figures.data.posts.map((post) => (
        <PostResult key={post.channel} post={post} channel={known.find((c) => c.platformId === post.channel) ?? null} />
      ))}
    </ul>
  );
}

function PostResult({ post, channel }: { post: PostMetrics; channel: Channel | null }) {
  const platform = PLATFORM_NAMES[post.platform];
  const name = channel ? channelName(channel) : post.channel;
  return (
    <li className="flex items-start gap-2">
      <Avatar name={name} picture={channel?.profileImageUrl} size="sm" />
      <div className="flex min-w-0 flex-col gap-0.5">
        <span className="text-ui text-ink">{name}</span>
        <span className="text-body-sm text-mute">{platform}</span>
        <span className="text-body-sm text-ink">{post.metrics ? figuresLine(post.metrics) : unmeasuredText(post.unmeasured ?? "unavailable", platform)}</span>
        {post.link && (
          <button type="button" className="self-start text-body-sm text-link hover:underline" onClick={() => void run(visitsApi.openLink(post.link as string))}>
            Open on {platform}
          </button>
        )}
      </div>
    </li>
  );
}
