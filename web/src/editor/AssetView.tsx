// How an `asset` node shows: its upload's placeholder, then the library's file as a picture, a video or a card.
import { NodeViewWrapper, type ReactNodeViewProps } from "@tiptap/react";
import { createContext, useContext, useEffect, useState } from "react";
import { cx } from "../components/cx";
import { Icon } from "../components/icons";
import { fileSize } from "../lib/format";
import type { Embed, MediaLibrary } from "./types";

export const LibraryContext = createContext<MediaLibrary | null>(null);

type Found = { state: "loading" } | { state: "failed" } | { state: "gone" } | { state: "found"; embed: Embed };

export function assetId(src: string): string | null {
  return src.startsWith("asset:") && src.length > 6 ? src.slice(6) : null;
}

function isAddress(src: string): boolean {
  return /^https?:\/\//i.test(src);
}

function useAsset(id: string | null): Found {
  const library = useContext(LibraryContext);
  const [found, setFound] = useState<Found>({ state: "loading" });
  useEffect(() => {
    if (id === null) return;
    if (!library) {
      setFound({ state: "failed" });
      return;
    }
    let live = true;
    setFound({ state: "loading" });
    library.find(id).then(
      (embed) => live && setFound(embed ? { state: "found", embed } : { state: "gone" }),
      () => live && setFound({ state: "failed" }),
    );
    return () => {
      live = false;
    };
  }, [id, library]);
  return found;
}

function Note({ children }: { children: string }) {
  return <div className="rounded-md bg-hairline-soft px-3 py-2 text-body-sm text-mute">{children}</div>;
}

export function EmbedShown({ embed }: { embed: Embed }) {
  if (embed.kind === "image") return <img src={embed.url} alt={embed.alt ?? embed.name} className="max-h-[36rem] max-w-full rounded-md" />;
  if (embed.kind === "video") return <video src={embed.url} controls preload="metadata" className="max-h-[36rem] max-w-full rounded-md" aria-label={embed.name} />;
  return (
    <div className="flex items-center gap-3 rounded-md border border-hairline px-3 py-2">
      <Icon name="page" />
      <div className="min-w-0">
        <div className="truncate text-body-md text-ink">{embed.name}</div>
        <div className="text-body-sm text-mute">{`${fileSize(embed.bytes)} · ${embed.mime}`}</div>
      </div>
    </div>
  );
}

function Shown({ src, name }: { src: string; name: string }) {
  const id = assetId(src);
  const found = useAsset(id);
  const called = name || "This asset";
  if (id === null) {
    if (isAddress(src)) return <img src={src} alt={name} className="max-h-[36rem] max-w-full rounded-md" />;
    return <Note>{`${called} isn't in the library anymore`}</Note>;
  }
  switch (found.state) {
    case "loading":
      return <Note>{`Loading ${name}`}</Note>;
    case "failed":
      return <Note>{`${called} can't be shown right now`}</Note>;
    case "gone":
      return <Note>{`${called} isn't in the library anymore`}</Note>;
    case "found":
      return <EmbedShown embed={found.embed} />;
  }
}

export function AssetView({ node, selected }: ReactNodeViewProps) {
  const src = String(node.attrs.src ?? "");
  const name = String(node.attrs.name ?? "");
  const uploading = node.attrs.upload !== null && node.attrs.upload !== undefined;
  return (
    <NodeViewWrapper as="figure" data-asset="" className={cx("my-2 rounded-md", selected && "outline-2 outline-accent outline-offset-2")}>
      {uploading ? <div className="animate-pulse rounded-md bg-hairline-soft px-3 py-6 text-body-sm text-mute">{`Adding ${name}`}</div> : <Shown src={src} name={name} />}
    </NodeViewWrapper>
  );
}
