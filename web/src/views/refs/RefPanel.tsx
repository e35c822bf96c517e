// A ref over the section in a side panel: its content by kind, its shared note, tags and actions.
import { useEffect, useRef, useState } from "react";
import { Button, IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Tooltip } from "../../components/tooltips";
import { Icon } from "../../components/icons";
import { PresenceFaces } from "../../components/PresenceFaces";
import { MarkdownEditor } from "../../editor";
import { putText } from "../../editor/sharing/fragments";
import { useLatest, useRoom, useTextPart, writerOf } from "../../editor/sharing/hooks";
import { Ref, type RefChange } from "../../ipc/generated";
import { sentenceOf } from "../../ipc/call";
import { report, run } from "../../ipc/toasts";
import { fileAddress } from "../../lib/files";
import { useWindow } from "../../components/window";
import { DownloadButton } from "../../domains/assets/FilePreview";
import { previewKind } from "../../domains/assets/rules";
import { ContentTagPicker } from "../../domains/tags/ContentTagPicker";
import { visitsApi } from "../../api/visits";
import FileVideo from "./FileVideo";
import { PostCard, ClampedText } from "./PostCard";
import { refsApi } from "../../api/refs";
import { fileDetail, hostOf, refName, removeHint, whereFrom } from "./rules";

const NOTE_PAUSE = 600;

export type PanelActions = {
  onClose: () => void;
  onRemove: (ref: Ref) => void;
  onDraft: (ref: Ref) => void;
  onPreview: (ref: Ref) => void;
  onSaved: (ref: Ref) => void;
};

export function RefPanel({ listed, ...actions }: { listed: Ref } & PanelActions) {
  const { account, members } = useWindow();
  const writer = writerOf(account, members);
  const item = { kind: "ref" as const, id: listed.id };
  const { room, ready } = useRoom(item, (doc) => putText(doc, "page", "page", listed.note ?? ""), writer);
  const [ref, setLatest] = useLatest(room, listed, Ref);
  const shown = ref ?? listed;
  const saved = (next: Ref) => {
    setLatest(next);
    actions.onSaved(next);
  };
  const name = refName(shown);
  const close = useRef(actions.onClose);
  close.current = actions.onClose;
  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      // Escape inside an open dialog or menu belongs to it.
      if (event.key !== "Escape" || event.defaultPrevented || document.querySelector("[role=dialog]")) return;
      close.current();
    };
    document.addEventListener("keydown", key);
    return () => document.removeEventListener("keydown", key);
  }, []);
  const opensOn = shown.kind === "linkedin-post" ? "Open on LinkedIn" : "Open the page";
  const address = shown.url;

  return (
    <div data-over-window className="fixed inset-0 z-40" onPointerDown={(event) => event.target === event.currentTarget && actions.onClose()}>
      <div className="pointer-events-none absolute inset-0 bg-scrim/40" />
      <aside
        role="complementary"
        aria-label={name}
        data-ref-panel={shown.id}
        className="absolute inset-y-0 end-0 flex w-[32rem] max-w-full flex-col bg-canvas-elevated shadow-2xl ring-1 ring-hairline"
      >
        <header className="flex items-start gap-2 border-b border-hairline px-4 py-3">
          <h2 className="line-clamp-2 min-w-0 flex-1 text-section font-medium text-ink">{name}</h2>
          <PresenceFaces item={item} members={members} />
          <IconButton icon="close" label="Close" keys={["Escape"]} onClick={actions.onClose} />
        </header>
        <div className="flex flex-wrap items-center gap-2 border-b border-hairline px-4 py-2">
          {shown.tags.map((tag) => (
            <span key={tag.id} className="rounded-full bg-hairline-soft px-2 text-body-sm text-ink">{tag.name}</span>
          ))}
          <ContentTagPicker chosen={shown.tags.map((tag) => tag.id)} onChange={async (tagIds) => saved(await refsApi.tagRef(shown.id, tagIds))} />
          <span className="flex-1" />
          <Button onClick={() => actions.onDraft(shown)}>Draft a post</Button>
          {shown.kind === "file" && shown.assetId && (
            <>
              <Tooltip label="Preview" hint="Look at it whole, over the window">
                <Button icon="eye" onClick={() => actions.onPreview(shown)}>Preview</Button>
              </Tooltip>
              <DownloadButton id={shown.assetId} />
            </>
          )}
          {address && (
            <Button icon="link" onClick={() => void run(() => (shown.kind === "linkedin-post" ? visitsApi.openLinkedin(address) : visitsApi.openLink(address)))}>
              {opensOn}
            </Button>
          )}
          <Tooltip label="Remove this ref" hint={removeHint(shown)}>
            <Button icon="trash" onClick={() => actions.onRemove(shown)}>Remove this ref</Button>
          </Tooltip>
        </div>
        <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-auto px-4 py-4">
          <div data-quote-title={name} data-quote-kind="ref" data-quote-id={shown.id}>
            <RefBody ref_={shown} onPreview={() => actions.onPreview(shown)} onSaved={saved} />
          </div>
          <RefNote ref_={shown} room={room} ready={ready} writer={writer} onSaved={saved} />
        </div>
      </aside>
    </div>
  );
}

function RefBody({ ref_: ref, onPreview, onSaved }: { ref_: Ref; onPreview: () => void; onSaved: (ref: Ref) => void }) {
  switch (ref.kind) {
    case "linkedin-post":
      return <PostCard post={ref} />;
    case "link":
      return <LinkBody ref_={ref} />;
    case "text":
      return (
        <figure>
          <blockquote dir="auto" className="border-s-2 border-hairline ps-3 text-body-md whitespace-pre-wrap text-ink">{ref.text}</blockquote>
          {hostOf(ref.url) && <figcaption className="mt-1 text-ui text-mute">— {hostOf(ref.url)}</figcaption>}
        </figure>
      );
    case "file":
      return (
        <div className="flex flex-col gap-3">
          <FileBody ref_={ref} onPreview={onPreview} />
          <FileFields ref_={ref} onSaved={onSaved} />
        </div>
      );
  }
}

function LinkBody({ ref_: ref }: { ref_: Ref }) {
  const [broken, setBroken] = useState(false);
  const name = refName(ref);
  const from = whereFrom(ref);
  return (
    <div className="flex flex-col gap-2">
      {ref.imageUrl && !broken && <img src={ref.imageUrl} alt={`The picture of ${name}`} onError={() => setBroken(true)} className="w-full rounded-md object-cover" />}
      {(from || ref.pageLength !== null) && (
        <p className="text-body-sm font-medium tracking-wide text-mute uppercase">
          {from ?? ""}
          {ref.pageLength !== null ? " · page kept" : ""}
        </p>
      )}
      <h3 className="text-body-lg font-medium text-ink">{name}</h3>
      {ref.text && <ClampedText text={ref.text} lines={6} />}
    </div>
  );
}

function FileBody({ ref_: ref, onPreview }: { ref_: Ref; onPreview: () => void }) {
  if (!ref.file || !ref.assetId) return null;
  const kind = previewKind(ref.file.mime, ref.file.name);
  if (kind === "image")
    return (
      <button type="button" aria-label="Preview the image" onClick={onPreview} className="block">
        <img src={fileAddress(ref.assetId)} alt={ref.title ?? ref.file.name} className="max-h-80 w-full rounded-md object-contain" />
      </button>
    );
  if (kind === "video") return <FileVideo assetId={ref.assetId} label={ref.file.name} />;
  return (
    <div className="group flex items-center gap-3 rounded-lg border border-hairline p-3">
      <Icon name="file" size={24} className="text-mute" />
      <div className="min-w-0 flex-1">
        <p className="truncate text-ui text-ink">{ref.file.name}</p>
        <p className="text-body-sm text-mute">{fileDetail(ref)}</p>
      </div>
      <span className="flex gap-1 opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
        <Button icon="eye" onClick={onPreview}>Preview</Button>
        <DownloadButton id={ref.assetId} />
      </span>
    </div>
  );
}

const FIELDS = [
  { key: "title", label: "Title", placeholder: "Add a title" },
  { key: "url", label: "Link", placeholder: "Add a link" },
  { key: "source", label: "Source", placeholder: "Add a source" },
] as const;

function FileFields({ ref_: ref, onSaved }: { ref_: Ref; onSaved: (ref: Ref) => void }) {
  return (
    <div className="flex flex-col gap-2">
      {FIELDS.map((field) => (
        <SavedField key={field.key} label={field.label} placeholder={field.placeholder} saved={ref[field.key] ?? ""} save={async (text) => {
          const change: RefChange = { title: null, url: null, source: null, [field.key]: text };
          onSaved(await refsApi.updateRef(ref.id, change));
        }} />
      ))}
    </div>
  );
}

/** A field saved on blur or Enter when its trimmed text changed; Escape and failures bring back the saved value. */
function SavedField({ label, placeholder, saved, save }: { label: string; placeholder: string; saved: string; save: (text: string) => Promise<void> }) {
  const [text, setText] = useState(saved);
  const focused = useRef(false);
  useEffect(() => {
    if (!focused.current) setText(saved);
  }, [saved]);
  const commit = async () => {
    const trimmed = text.trim();
    if (trimmed === saved.trim()) return;
    try {
      await save(trimmed);
    } catch (failure) {
      report(sentenceOf(failure));
      setText(saved);
    }
  };
  return (
    <label className="flex items-center gap-3">
      <span className="w-14 text-ui text-mute">{label}</span>
      <input
        aria-label={label}
        value={text}
        placeholder={placeholder}
        onFocus={() => (focused.current = true)}
        onChange={(event) => setText(event.target.value)}
        onBlur={() => {
          focused.current = false;
          void commit();
        }}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            void commit();
          } else if (event.key === "Escape") {
            event.preventDefault();
            event.stopPropagation();
            setText(saved);
          }
        }}
        className="h-8 min-w-0 flex-1 rounded-md border border-hairline bg-transparent px-2 text-ui text-ink"
      />
    </label>
  );
}

type RoomOf = ReturnType<typeof useRoom>["room"];

/** The shared note, saved once typing pauses; a blank note is saved as none. */
function RefNote({ ref_: ref, room, ready, writer, onSaved }: { ref_: Ref; room: RoomOf; ready: boolean; writer: ReturnType<typeof writerOf>; onSaved: (ref: Ref) => void }) {
  const part = useTextPart(room, "page", "page", ready, writer);
  const [text, setText] = useState(ref.note ?? "");
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const lastSent = useRef(ref.note ?? "");
  const latest = useRef({ part, onSaved, id: ref.id });
  latest.current = { part, onSaved, id: ref.id };

  useEffect(() => {
    // A note saved elsewhere comes in through the keeper; without a room the field follows it.
    const saved = ref.note ?? "";
    if (saved === lastSent.current) return;
    lastSent.current = saved;
    if (!part.shared) setText(saved);
    else part.follow(saved);
  }, [ref.note]); // eslint-disable-line react-hooks/exhaustive-deps

  const send = async (note: string) => {
    const { part: now, onSaved: tell, id } = latest.current;
    now.saving(note);
    lastSent.current = note.trim().length > 0 ? note : "";
    try {
      tell(await refsApi.setRefNote(id, note.trim().length > 0 ? note : null));
    } catch (failure) {
      report(sentenceOf(failure));
    }
  };
  useEffect(() => () => clearTimeout(timer.current), []);

  return (
    <MarkdownEditor
      value={text}
      label="Your note on this ref"
      placeholder="Why you saved it, what to take from it for your posts…"
      library={null}
      shared={part.shared}
      className={cx("min-h-40")}
      onChange={(markdown) => {
        part.wrote(markdown);
        setText(markdown);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => void send(markdown), NOTE_PAUSE);
      }}
    />
  );
}
