// The post as each of its platforms would show it, one preview per platform, drawn for its first
// channel. The looks are ours; only what they show is fixed.
import { useState, type ReactNode } from "react";
import { cx } from "../../../components/cx";
import { useCut } from "../../../components/clamped";
import { Icon } from "../../../components/icons";
import { Avatar } from "../../../components/people";
import type { Asset, Channel, Medium, Platform, Room } from "../../../ipc/generated";
import { useLoad } from "../../../ipc/hooks";
import { fileAddress } from "../../../lib/files";
import { assetsApi } from "../../../api/assets";
import { PreviewVideo } from "./PreviewVideo";
import { PLATFORM_NAMES } from "../../../domains/publications/platforms";
import { channelName, LOOKS, previewGroups, splitAtTakes } from "./rules";

const SHOWN_FILES = 4;

/** A file as a preview draws it. */
export type PreviewFile = { key: string; kind: "image" | "video" | "file"; name: string; assetId: string | null };

export function previewFiles(media: readonly Medium[], waiting: readonly Asset[]): PreviewFile[] {
  const saved = media.map<PreviewFile>((m) => ({ key: m.id, kind: m.kind === "image" ? "image" : m.kind === "video" ? "video" : "file", name: m.name ?? "A file", assetId: m.assetId }));
  const held = waiting.map<PreviewFile>((a) => ({ key: a.id, kind: a.kind === "image" ? "image" : a.kind === "video" ? "video" : "file", name: a.name, assetId: a.id }));
  return [...saved, ...held];
}

type Props = {
  channels: readonly Channel[];
  chosen: readonly string[];
  content: string;
  firstComment: string;
  room: readonly Room[];
  media: readonly Medium[];
  waiting: readonly string[];
};

export function Previews({ channels, chosen, content, firstComment, room, media, waiting }: Props) {
  const [assets] = useLoad(async () => (await Promise.all(waiting.map((id) => assetsApi.asset(id)))).filter((a): a is Asset => a !== null), waiting.join(","), { topics: ["assets"], quiet: true });
  if (channels.length === 0) {
    return (
      <div className="flex flex-col items-center gap-1 py-16 text-center">
        <p className="text-section text-ink">Nothing to preview on</p>
        <p className="text-ui text-mute">Connect a channel on Zezarir to see it as it shows.</p>
      </div>
    );
  }
  const files = previewFiles(media, assets.state === "ready" ? assets.data : []);
  return (
    <div className="flex flex-col gap-8">
      {previewGroups(channels, chosen).map((group) => {
        const takes = room.find((r) => r.platform === group.platform)?.takes ?? null;
        return (
          <section key={group.platform} aria-label={`${PLATFORM_NAMES[group.platform]} preview`} data-look={LOOKS[group.platform]} className="flex flex-col gap-2">
            <h3 className="text-ui text-mute">
              <span className="font-medium text-ink">{PLATFORM_NAMES[group.platform]}</span> {group.channels.map(channelName).join(", ")}
            </h3>
            <Look platform={group.platform} channel={group.channels[0]} content={content} firstComment={firstComment} takes={takes} files={files} />
          </section>
        );
      })}
    </div>
  );
}

function Look({ platform, channel, content, firstComment, takes, files }: { platform: Platform; channel: Channel; content: string; firstComment: string; takes: number | null; files: PreviewFile[] }) {
  const name = channelName(channel);
  const face = <Avatar name={name} picture={channel.profileImageUrl} size="md" />;
  const look = LOOKS[platform];
  const comment = firstComment.trim().length > 0 ? <FirstComment channel={channel} text={firstComment} /> : null;
  if (look === "linkedin") {
    return (
      <div className="flex max-w-xl flex-col gap-2">
        <Card>
          <Head
            face={face}
            name={name}
            line={
              <span className="inline-flex items-center gap-1">
                Now · <Icon name="globe" size={12} />
              </span>
            }
          />
          <Clamped text={content} />
          <FileGrid files={files} />
          <div className="flex justify-around border-t border-hairline pt-2 text-body-sm text-mute">
            {["Like", "Comment", "Repost", "Send"].map((action) => (
              <span key={action}>{action}</span>
            ))}
          </div>
        </Card>
        {comment}
      </div>
    );
  }
  if (look === "short") {
    const { kept, excess } = splitAtTakes(content, takes);
    return (
      <div className="flex max-w-xl flex-col gap-2">
        <Card>
          <Head face={face} name={name} line={`@${channel.username ?? channel.platformId} · now`} />
          {content.length === 0 ? (
            <Nothing />
          ) : (
            <p className="whitespace-pre-wrap text-ui text-ink" dir="auto">
              {kept}
              {excess && (
                <mark data-excess="" title="Past what it keeps" className="bg-error/15 text-error">
                  {excess}
                </mark>
              )}
            </p>
          )}
          <FileGrid files={files} rounded />
          <div aria-hidden className="flex justify-between text-mute">
            <Icon name="agent" />
            <Icon name="retry" />
            <Icon name="check" />
            <Icon name="upload" />
          </div>
        </Card>
        {comment}
      </div>
    );
  }
  if (look === "picture") {
    const first = files[0];
    return (
      <Card>
        <Head face={face} name={name} />
        <div className="aspect-square w-full overflow-hidden rounded-md bg-black">
          {first && first.kind !== "file" ? <FileTile file={first} /> : <p className="flex size-full items-center justify-center p-4 text-center text-ui text-white">{PLATFORM_NAMES[platform]} needs an image or a video</p>}
        </div>
        <Clamped text={content} />
      </Card>
    );
  }
  return (
    <Card>
      <Head face={face} name={name} line="Now" />
      <Clamped text={content} />
      <FileGrid files={files} />
    </Card>
  );
}

function Card({ children }: { children: ReactNode }) {
  return <div className="flex max-w-xl flex-col gap-3 rounded-lg bg-canvas-elevated p-4 ring-1 ring-hairline">{children}</div>;
}

function Head({ face, name, line }: { face: ReactNode; name: string; line?: ReactNode }) {
  return (
    <div className="flex items-center gap-2">
      {face}
      <div className="flex flex-col">
        <span className="text-ui font-medium text-ink">{name}</span>
        {line && <span className="text-body-sm text-mute">{line}</span>}
      </div>
    </div>
  );
}

function Nothing() {
  return <p className="text-ui text-mute">Nothing written yet</p>;
}

/** The text held to three lines, with "…more" when it runs over. */
function Clamped({ text }: { text: string }) {
  const [open, setOpen] = useState(false);
  const { box, cut: over } = useCut<HTMLParagraphElement>(text, open);
  if (text.length === 0) return <Nothing />;
  return (
    <div className="flex flex-col items-start">
      <p ref={box} dir="auto" className={cx("whitespace-pre-wrap text-ui text-ink", !open && "line-clamp-3")}>
        {text}
      </p>
      {over && !open && (
        <button type="button" className="text-body-sm text-mute hover:underline" onClick={() => setOpen(true)}>
          …more
        </button>
      )}
    </div>
  );
}

function FirstComment({ channel, text }: { channel: Channel; text: string }) {
  const name = channelName(channel);
  return (
    <div aria-label="First comment" className="ms-6 flex gap-2">
      <Avatar name={name} picture={channel.profileImageUrl} size="sm" />
      <div className="flex flex-col rounded-lg bg-hairline-soft px-3 py-2">
        <span className="text-body-sm font-medium text-ink">
          {name} <span className="font-normal text-mute">· Author</span>
        </span>
        <span className="whitespace-pre-wrap text-ui text-ink" dir="auto">
          {text}
        </span>
      </div>
    </div>
  );
}

function FileGrid({ files, rounded = false }: { files: PreviewFile[]; rounded?: boolean }) {
  if (files.length === 0) return null;
  const shown = files.slice(0, SHOWN_FILES);
  const rest = files.length - shown.length;
  return (
    <div data-files={shown.length} className={cx("grid gap-1 overflow-hidden", shown.length === 1 ? "grid-cols-1" : "grid-cols-2", rounded && "rounded-xl")}>
      {shown.map((file, i) => (
        <div key={file.key} className={cx("relative overflow-hidden bg-black", shown.length === 1 ? "aspect-[4/5]" : "aspect-square")}>
          <FileTile file={file} />
          {i === shown.length - 1 && rest > 0 && <span className="absolute inset-0 flex items-center justify-center bg-black/50 text-heading-md text-white">+{rest}</span>}
        </div>
      ))}
    </div>
  );
}

function FileTile({ file }: { file: PreviewFile }) {
  if (file.kind === "image" && file.assetId) return <img src={fileAddress(file.assetId)} alt={file.name} className="size-full object-cover" />;
  if (file.kind === "video") return <PreviewVideo assetId={file.assetId} name={file.name} />;
  return (
    <span className="flex size-full flex-col items-center justify-center gap-1 bg-hairline-soft p-2 text-mute">
      <Icon name="file" />
      <span className="truncate text-body-sm">{file.name}</span>
    </span>
  );
}
