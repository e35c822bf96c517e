// A saved LinkedIn post as a card: author, text clamped to three lines, media and counts.
import { useState, type ReactNode } from "react";
import { TextButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { useCut } from "../../components/clamped";
import { Icon } from "../../components/icons";
import { Avatar } from "../../components/people";
import type { Ref, RefMedia } from "../../ipc/generated";
import { fileAddress } from "../../lib/files";
import { relativePast } from "../../lib/format";
import { countsLine } from "./rules";

export function PostCard({ post, action }: { post: Ref; action?: ReactNode }) {
  const name = post.author.name ?? "Someone on LinkedIn";
  const counts = countsLine(post.counts);
  return (
    <article data-post-card className="flex flex-col gap-2 rounded-lg border border-hairline p-3">
      {post.context && <p className="text-body-sm font-medium tracking-wide text-mute uppercase">{post.context}</p>}
      <header className="flex items-start gap-2">
        <Avatar name={name} label={name} tintKey={name} picture={post.author.pictureUrl} />
        <div className="min-w-0 flex-1">
          <p className="truncate text-ui font-medium text-ink">{name}</p>
          {post.author.headline && <p className="truncate text-body-sm text-mute">{post.author.headline}</p>}
          {post.posted && <p className="text-body-sm text-mute">{relativePast(post.posted.at)}</p>}
        </div>
        {action}
      </header>
      {post.text && <ClampedText text={post.text} lines={3} />}
      {post.media.length > 0 && (
        <div className={cx("grid gap-1", post.media.length > 1 && "grid-cols-2")}>
          {post.media.map((media, i) => (
            <Media key={i} media={media} />
          ))}
        </div>
      )}
      {counts && <p className="text-body-sm text-mute">{counts}</p>}
    </article>
  );
}

/** A text clamped to some lines, with "Show more" only when it is cut. */
export function ClampedText({ text, lines }: { text: string; lines: number }) {
  const [open, setOpen] = useState(false);
  const { box, cut } = useCut<HTMLParagraphElement>(text, open);
  return (
    <div>
      <p ref={box} dir="auto" className="text-ui whitespace-pre-wrap text-ink" style={open ? undefined : { display: "-webkit-box", WebkitLineClamp: lines, WebkitBoxOrient: "vertical", overflow: "hidden" }}>
        {text}
      </p>
      {(cut || open) && <TextButton onClick={() => setOpen(!open)}>{open ? "Show less" : "Show more"}</TextButton>}
    </div>
  );
}

function Media({ media }: { media: RefMedia }) {
  const [broken, setBroken] = useState(false);
  if (media.kind === "image") {
    if (broken) return null;
    return <img src={media.assetId ? fileAddress(media.assetId) : media.url} alt={media.alt ?? "A photo in the post"} onError={() => setBroken(true)} className="w-full rounded-md object-cover" />;
  }
  if (media.kind === "video") {
    const cover = media.assetId ? fileAddress(media.assetId) : media.coverUrl;
    if (cover && !broken)
      return (
        <div className="relative">
          <img src={cover} alt="The video's cover" onError={() => setBroken(true)} className="w-full rounded-md object-cover" />
          <span className="absolute start-2 bottom-2 inline-flex size-8 items-center justify-center rounded-full bg-black/60 text-white">
            <Icon name="play" />
          </span>
        </div>
      );
    return <MediaRow icon="video" text="Video" />;
  }
  return <MediaRow icon="file" text={media.title ? `Document · ${media.title}` : "Document"} />;
}

function MediaRow({ icon, text }: { icon: "video" | "file"; text: string }) {
  return (
    <div className="flex items-center gap-2 rounded-md border border-hairline px-3 py-2 text-ui text-ink">
      <Icon name={icon} />
      <span>{text}</span>
    </div>
  );
}
