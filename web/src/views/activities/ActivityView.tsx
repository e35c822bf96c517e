// One LinkedIn post or comment as a run collected it: who and when, importance and tags, the text,
// the post it was made on, its media and how the post is doing.
import { useState, type ReactNode } from "react";
import { TextButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Tooltip } from "../../components/tooltips";
import { useCut } from "../../components/clamped";
import { Icon, type IconName } from "../../components/icons";
import { Avatar } from "../../components/people";
import type { Activity, Card, Counted, Image, Importance, Media, Reaction, Target } from "../../ipc/generated";
import { run } from "../../ipc/toasts";
import { dateAndTime, relativePast } from "../../lib/format";
import { textDirection } from "../../lib/direction";
import { refsApi } from "../../api/refs";
import { visitsApi } from "../../api/visits";
import { displayName, IMPORTANCE_LABELS, plural, postUrl, reactionLabel, share, topKinds, verbOf } from "../../domains/activities/rules";

const REACTION_ICONS: Record<Reaction, IconName> = { like: "like", celebrate: "celebrate", support: "support", love: "love", insightful: "insightful", funny: "funny" };

/** A reaction's mark, drawn with the page's icons: a desktop without an emoji font shows it too. */
export function ReactionMark({ reaction, size = 14 }: { reaction: Reaction; size?: number }) {
  return <Icon name={REACTION_ICONS[reaction] ?? "like"} size={size} />;
}

function openLinkedin(url: string) {
  void run(() => visitsApi.openLinkedin(url));
}

export function openLink(url: string) {
  void run(() => visitsApi.openLink(url));
}

function Time({ at, prefix = "" }: { at: number; prefix?: string }) {
  return (
    <Tooltip label={dateAndTime(at)}>
      <time dateTime={new Date(at).toISOString()} tabIndex={0}>
        {prefix}
        {relativePast(at)}
      </time>
    </Tooltip>
  );
}

export function ImportanceChip({ importance }: { importance: Importance }) {
  const filled = importance === "high" ? 3 : importance === "medium" ? 2 : 1;
  return (
    <span data-importance={importance} className="inline-flex items-center gap-1 rounded-full bg-hairline-soft px-2 text-body-sm text-body">
      <span aria-hidden="true" className="inline-flex items-end gap-px">
        {[1, 2, 3].map((bar) => (
          <span key={bar} className={cx("w-0.5 rounded-sm", bar <= filled ? "bg-ink" : "bg-hairline")} style={{ height: `${3 + bar * 2}px` }} />
        ))}
      </span>
      {IMPORTANCE_LABELS[importance]}
      <span className="sr-only"> importance</span>
    </span>
  );
}

export function TagChips({ tags }: { tags: string[] }) {
  return (
    <>
      {tags.map((tag) => (
        <span key={tag} title={tag} className="inline-block max-w-[10rem] truncate rounded-full bg-hairline-soft px-2 text-body-sm text-body">
          {tag}
        </span>
      ))}
    </>
  );
}

/** A text cut at three lines, with "Show more" when it is longer. */
export function Clamped({ text, className }: { text: string; className?: string }) {
  const [open, setOpen] = useState(false);
  const { box, cut } = useCut<HTMLParagraphElement>(text, open);
  return (
    <div>
      <p ref={box} dir={textDirection(text)} className={cx("whitespace-pre-wrap break-words", !open && "line-clamp-3", className)}>
        {text}
      </p>
      {(cut || open) && <TextButton onClick={() => setOpen(!open)}>{open ? "Show less" : "Show more"}</TextButton>}
    </div>
  );
}

function Picture({ image, url, onBroken, className }: { image: Image; url: string; onBroken: () => void; className: string }) {
  return (
    <button type="button" aria-label="Open the post on LinkedIn" onClick={() => openLinkedin(url)} className={cx("relative block overflow-hidden rounded-md bg-hairline-soft", className)}>
      <img src={image.url} alt="" onError={onBroken} className="size-full object-cover" />
      {image.kind === "video" && (
        <span data-play aria-hidden="true" className="absolute inset-0 flex items-center justify-center">
          <span className="flex size-9 items-center justify-center rounded-full bg-black/60 text-white">
            <Icon name="play" size={16} />
          </span>
        </span>
      )}
    </button>
  );
}

function Images({ images, url }: { images: Image[]; url: string }) {
  const [broken, setBroken] = useState<Set<string>>(new Set());
  const shown = images.filter((image) => !broken.has(image.url));
  const lose = (image: Image) => setBroken((now) => new Set(now).add(image.url));
  if (shown.length === 0) return null;
  if (shown.length === 1) {
    return <Picture image={shown[0]} url={url} onBroken={() => lose(shown[0])} className="max-h-[18rem] w-full" />;
  }
  const rest = shown.length - 4;
  return (
    <div data-media-grid className="grid grid-cols-2 gap-1">
      {shown.slice(0, 4).map((image, i) => (
        <div key={image.url} className="relative aspect-square">
          <Picture image={image} url={url} onBroken={() => lose(image)} className="size-full" />
          {i === 3 && rest > 0 && (
            <span className="pointer-events-none absolute inset-0 flex items-center justify-center rounded-md bg-black/50 text-heading-md font-medium text-white">+{rest}</span>
          )}
        </div>
      ))}
    </div>
  );
}

const CARD_ICONS: Record<Card["kind"], IconName> = { article: "article", job: "work", document: "file" };

function CardBox({ card }: { card: Card }) {
  const [broken, setBroken] = useState(false);
  const body = (
    <>
      {card.image && !broken ? (
        <img src={card.image} alt="" onError={() => setBroken(true)} className="size-12 shrink-0 rounded object-cover" />
      ) : (
        <span aria-hidden="true" className="flex size-12 shrink-0 items-center justify-center rounded bg-hairline-soft text-mute">
          <Icon name={CARD_ICONS[card.kind]} size={20} />
        </span>
      )}
      <span className="min-w-0 flex-1 text-start">
        <span className="line-clamp-2 text-ui font-medium text-ink">{card.title}</span>
        {card.subtitle && <span className="block truncate text-body-sm text-mute">{card.subtitle}</span>}
      </span>
    </>
  );
  const frame = "flex w-full items-center gap-2 rounded-md p-2 ring-1 ring-hairline";
  const url = card.url;
  if (!url) return <div className={frame}>{body}</div>;
  return (
    <Tooltip label="Open it in the browser">
      <button type="button" aria-label="Open it in the browser" onClick={() => openLink(url)} className={cx(frame, "hover:bg-hairline-soft")}>
        {body}
      </button>
    </Tooltip>
  );
}

function MediaBlock({ media, url }: { media: Media; url: string }) {
  if (media.images.length === 0 && media.card === null) return null;
  return (
    <div className="flex flex-col gap-2">
      {media.images.length > 0 && <Images images={media.images} url={url} />}
      {media.card && <CardBox card={media.card} />}
    </div>
  );
}

function Count({ n, word, children }: { n: number; word: string; children: ReactNode }) {
  return (
    <Tooltip label={plural(n, word)}>
      <span tabIndex={0} className="inline-flex items-center gap-1">
        {children}
      </span>
    </Tooltip>
  );
}

export function Counts({ engagement }: { engagement: Counted }) {
  const total = engagement.reactions;
  return (
    <div role="group" aria-label="How the post is doing" className="flex flex-wrap items-center gap-3 text-body-sm text-mute">
      <Count n={total} word="reaction">
        <span className="inline-flex items-center">
          {topKinds(engagement.kinds).map((k) => (
            <span key={k.reaction} role="img" aria-label={`${reactionLabel(k.reaction)}: ${k.count} of ${total}, ${share(k.count, total)}`} title={`${reactionLabel(k.reaction)}: ${k.count} of ${total}, ${share(k.count, total)}`}>
              <ReactionMark reaction={k.reaction} />
            </span>
          ))}
        </span>
        {total}
      </Count>
      <Count n={engagement.comments} word="comment">
        <Icon name="comment" size={14} />
        {engagement.comments}
      </Count>
      <Count n={engagement.shares} word="repost">
        <Icon name="repost" size={14} />
        {engagement.shares}
      </Count>
      <span className="ms-auto">
        <Time at={engagement.countedAt} prefix="counted " />
      </span>
    </div>
  );
}

function SaveAsRef({ activityId }: { activityId: string }) {
  const [saved, setSaved] = useState(false);
  const save = async () => {
    if (saved) return;
    setSaved(true);
    const ok = await run(() => refsApi.addRefs({ posts: [], activities: [{ id: activityId, note: null }], links: [], texts: [], files: [], tagIds: [] }));
    if (!ok) setSaved(false);
  };
  return (
    <Tooltip
      label={saved ? "Saved as a ref" : "Save as ref"}
      hint={saved ? "It's in Content's Refs, for you and Claude to learn from." : "Keep the post in Content's Refs, to learn from for your own."}
    >
      <button type="button" aria-pressed={saved} onClick={() => void save()} className="inline-flex h-6 items-center gap-1 rounded-md px-2 text-body-sm text-mute hover:bg-hairline-soft hover:text-ink">
        <Icon name={saved ? "check" : "plus"} size={12} />
        {saved ? "Saved as a ref" : "Save as ref"}
      </button>
    </Tooltip>
  );
}

function TargetBox({ activity, target }: { activity: Activity; target: Target }) {
  const authorUrl = target.authorUrl;
  const author = target.author;
  return (
    <div data-target className="flex flex-col gap-2 rounded-lg p-3 ring-1 ring-hairline">
      <div className="flex items-center gap-2 text-body-sm text-mute">
        {author ? (
          <>
            <Tooltip label="Open their LinkedIn page">
              <button type="button" aria-label={`${author}, open their LinkedIn page`} disabled={!authorUrl} onClick={() => authorUrl && openLinkedin(authorUrl)}>
                <Avatar name={author} picture={target.authorPicture} size="sm" />
              </button>
            </Tooltip>
            <span data-author-line>
              <Tooltip label="Open their LinkedIn page">
                <button type="button" disabled={!authorUrl} onClick={() => authorUrl && openLinkedin(authorUrl)} className="font-medium text-ink hover:underline">
                  {author}
                </button>
              </Tooltip>
              's post
            </span>
          </>
        ) : (
          <span data-author-line>On a post</span>
        )}
      </div>
      {target.text && <Clamped text={target.text} className="text-ui text-body" />}
      <MediaBlock media={activity.media} url={target.url} />
      {activity.engagement && <Counts engagement={activity.engagement} />}
    </div>
  );
}

/** One activity, with an optional block under it (a proposal, schedules). */
export function ActivityView({ activity, children }: { activity: Activity; children?: ReactNode }) {
  const name = displayName(activity);
  const profile = () => openLinkedin(activity.leadUrl);
  return (
    <article data-activity={activity.id} aria-label={`${name} ${verbOf(activity)}`} className="group flex flex-col gap-2">
      <header className="flex flex-wrap items-center gap-x-2 gap-y-1 text-ui">
        <button type="button" aria-label={`${name}, open their LinkedIn profile`} onClick={profile} className="shrink-0">
          <Avatar name={name} picture={activity.leadPicture} size="sm" />
        </button>
        <span className="flex min-w-0 items-center gap-1 text-mute">
          <Tooltip label="Open their LinkedIn profile">
            <button type="button" onClick={profile} className="truncate font-medium text-ink hover:underline">
              {name}
            </button>
          </Tooltip>
          <span>· {verbOf(activity)}</span>
          {activity.occurredAt !== null ? <Time at={activity.occurredAt} /> : <Time at={activity.createdAt} prefix="found " />}
        </span>
        {activity.importance && <ImportanceChip importance={activity.importance} />}
        <TagChips tags={activity.tags} />
        {/* Clipped to nothing rather than transparent: a transparent box is still painted on every
            scrolled frame, and unlike a hidden one a clipped one keeps its place, its focus and its name. */}
        <span className="ms-auto flex items-center gap-1 [clip-path:inset(50%)] group-focus-within:[clip-path:none] group-hover:[clip-path:none]">
          <SaveAsRef activityId={activity.id} />
          <Tooltip label="Open the post on LinkedIn">
            <button type="button" aria-label="Open the post on LinkedIn" onClick={() => openLinkedin(postUrl(activity))} className="inline-flex size-6 items-center justify-center rounded-md text-mute hover:bg-hairline-soft hover:text-ink">
              <Icon name="chevronRight" size={12} />
            </button>
          </Tooltip>
        </span>
      </header>
      <div className="flex flex-col gap-2 ps-8">
        {activity.summary && <p className="text-ui font-medium text-mute">{activity.summary}</p>}
        {activity.text && <Clamped text={activity.text} className={cx("text-ui", activity.summary ? "text-body" : "text-ink")} />}
        {activity.target ? (
          <TargetBox activity={activity} target={activity.target} />
        ) : (
          <>
            <MediaBlock media={activity.media} url={activity.url} />
            {activity.engagement && <Counts engagement={activity.engagement} />}
          </>
        )}
        {children}
      </div>
    </article>
  );
}
