// Content › Refs: what members save to learn from for their posts, by when it was saved.
import { lazy, Suspense, useCallback, useRef, useState } from "react";
import { Skeleton } from "../../components/status";
import { DropZone } from "../../components/DropZone";
import { MoreSentinel } from "../../components/feedback";
import { GrowingText } from "../../components/fields";
import { Icon, type IconName } from "../../components/icons";
import { PresenceFaces } from "../../components/PresenceFaces";
import type { Ref } from "../../ipc/generated";
import { sentenceOf } from "../../ipc/call";
import { usePaged } from "../../ipc/hooks";
import { report } from "../../ipc/toasts";
import type { Topic } from "../../ipc/topics";
import { fileAddress } from "../../lib/files";
import { shortDate } from "../../lib/format";
import { useWindow } from "../../components/window";
import { FilePreview, type PreviewedFile } from "../../domains/assets/FilePreview";
import { GroupHeading, KindChoice, ListState, SearchBox, TagChoice, useRememberedKind, useRemoving, useSettled } from "../../domains/assets/LibraryBar";
import { groupByDate } from "../../domains/assets/rules";
import { useContentTags } from "../../domains/tags/ContentTagPicker";
import { newOpening, type DraftOpening } from "../../domains/publications/seed";
import { refsApi } from "../../api/refs";
import { RefPanel } from "./RefPanel";
import { emptyRefs, excerpt, linkOrQuote, refName, whereFrom, type RefsKindChoice } from "./rules";

const DraftEditor = lazy(() => import("../publications/editor/DraftEditor"));

const TOPICS: readonly Topic[] = ["refs", "content-tags", "assets"];
const KINDS: readonly { value: RefsKindChoice; label: string }[] = [
  { value: "all", label: "All" },
  { value: "linkedin-post", label: "Posts" },
  { value: "link", label: "Links" },
  { value: "text", label: "Texts" },
  { value: "file", label: "Files" },
];
const refId = (ref: Ref) => ref.id;

type Pending = { key: number; text: string; status: string; icon: IconName };

export default function RefsPage() {
  const { members } = useWindow();
  const [kind, setKind] = useRememberedKind("refs-kind", KINDS.map((k) => k.value));
  const [tag, setTag] = useState<string | null>(null);
  const [typed, setTyped] = useState("");
  const search = useSettled(typed).trim();
  const [tags] = useContentTags();
  const [open, setOpen] = useState<Ref | null>(null);
  const [previewed, setPreviewed] = useState<PreviewedFile | null>(null);
  const [draft, setDraft] = useState<DraftOpening | null>(null);
  const [pending, setPending] = useState<Pending[]>([]);
  const [adding, setAdding] = useState("");
  const saving = useRef(false);
  const counter = useRef(0);
  const uploads = useRef<Promise<void>>(Promise.resolve());

  const load = useCallback(
    async (cursor: string | number | null) => {
      const page = await refsApi.refs(
        { kind: kind === "all" ? null : kind, tag, urn: null, search: search.length > 0 ? search : null },
        cursor === null ? null : String(cursor),
      );
      return { items: page.refs, next: page.next };
    },
    [kind, tag, search],
  );
  const [state, more, reload] = usePaged(load, ["refs", kind, tag, search], { id: refId, topics: TOPICS });
  const [removed, removing] = useRemoving(reload);

  const showPending = (text: string, status: string, icon: IconName): number => {
    counter.current += 1;
    const key = counter.current;
    setPending((now) => [...now, { key, text, status, icon }]);
    return key;
  };
  const dropPending = (key: number) => setPending((now) => now.filter((p) => p.key !== key));

  const add = async () => {
    const text = adding.trim();
    if (text.length === 0 || saving.current) return;
    saving.current = true;
    const link = linkOrQuote(text) === "link";
    setAdding("");
    const key = showPending(text, link ? "Reading the page…" : "Saving…", link ? "link" : "quote");
    try {
      await refsApi.addRefs({
        posts: [], activities: [], files: [], tagIds: [],
        links: link ? [{ url: text, note: null }] : [],
        texts: link ? [] : [{ text, url: null, note: null }],
      });
      await reload();
    } catch (failure) {
      report(sentenceOf(failure));
      setAdding((now) => (now.length === 0 ? text : now));
    } finally {
      saving.current = false;
      dropPending(key);
    }
  };

  // Files go one after another, each opening its panel once saved.
  const addFiles = (files: File[]) => {
    for (const file of files) {
      const key = showPending(file.name, "Uploading…", file.type.startsWith("image/") ? "image" : file.type.startsWith("video/") ? "video" : "file");
      uploads.current = uploads.current.then(async () => {
        try {
          const ref = await refsApi.addFileRef(file);
          setOpen(ref);
          void reload();
        } catch (failure) {
          report(sentenceOf(failure));
        } finally {
          dropPending(key);
        }
      });
    }
  };

  const remove = (ref: Ref) => {
    setOpen(null);
    return removing(ref.id, () => refsApi.removeRef(ref.id));
  };

  if (draft)
    return (
      <Suspense fallback={<Skeleton label="Loading the draft" className="m-6 h-64" />}>
        <DraftEditor opening={draft} onBack={() => setDraft(null)} />
      </Suspense>
    );

  const shown = state.state === "ready" ? state.items.filter((ref) => !removed.has(ref.id)) : [];
  return (
    <DropZone title="Drop to save as refs" note="Files are kept in your library too" onFiles={addFiles}>
      <div data-view="refs" className="mx-auto flex w-full max-w-[56rem] flex-col gap-4 px-6 py-6 @max-[44em]/view:px-3">
        <div className="flex flex-wrap items-center gap-2">
          <KindChoice label="Kinds of refs" kinds={KINDS} value={kind} onChange={setKind} />
          <span className="flex-1" />
          <TagChoice tags={tags.state === "ready" ? tags.data : []} value={tag} onChange={setTag} />
          <SearchBox label="Search refs" value={typed} onChange={setTyped} />
        </div>
        {/* Enter saves; a pasted quote keeps its line breaks and is saved as one text. */}
        <div
          onKeyDownCapture={(event) => {
            if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
            event.preventDefault();
            event.stopPropagation();
            void add();
          }}
        >
          <GrowingText
            label="Add a ref: a web address, or a quote"
            placeholder="Add a link or a quote, or drop a file…"
            value={adding}
            onChange={setAdding}
            onCancel={() => setAdding("")}
            className="w-full rounded-lg border border-hairline bg-transparent px-3 py-2 text-ui text-ink placeholder:text-mute"
          />
        </div>
        {pending.map((p) => (
          <div key={p.key} role="status" data-pending className="flex animate-pulse items-center gap-3 rounded-md px-2 py-1.5 motion-reduce:animate-none">
            <Icon name={p.icon} className="text-mute" />
            <span className="min-w-0 flex-1 truncate text-ui text-ink">{p.text}</span>
            <span className="text-body-sm text-mute">{p.status}</span>
          </div>
        ))}
        <ListState state={state.state} what="your refs" />
        {state.state === "ready" && shown.length === 0 && pending.length === 0 && (
          <Empty {...emptyRefs(kind, tag !== null || search.length > 0)} />
        )}
        {state.state === "ready" &&
          groupByDate(shown, (ref) => ref.createdAt).map(({ group, items }) => (
            <section key={group} aria-label={group}>
              <GroupHeading name={group} count={items.length} />
              <ul>
                {items.map((ref) => (
                  <RefRow key={ref.id} ref_={ref} members={members} onOpen={() => setOpen(ref)} />
                ))}
              </ul>
            </section>
          ))}
        {state.state === "ready" && state.next !== null && <MoreSentinel next={state.next} more={more} />}
      </div>
      {open && (
        <RefPanel
          listed={shown.find((ref) => ref.id === open.id && ref.updatedAt >= open.updatedAt) ?? open}
          onClose={() => setOpen(null)}
          onRemove={(ref) => void remove(ref)}
          onDraft={(ref) => setDraft(newOpening({ seed: { content: "", ideaId: null, refIds: [ref.id], tagIds: ref.tags.map((t) => t.id), assetIds: [] } }))}
          onPreview={(ref) => ref.assetId && ref.file && setPreviewed({ id: ref.assetId, name: ref.file.name, mime: ref.file.mime, bytes: ref.file.bytes })}
          onSaved={(ref) => {
            setOpen((now) => (now && now.id === ref.id ? ref : now));
            void reload();
          }}
        />
      )}
      {previewed && <FilePreview file={previewed} onClose={() => setPreviewed(null)} />}
    </DropZone>
  );
}

function Empty({ title, text }: { title: string; text: string }) {
  return (
    <div className="flex flex-col items-center gap-1 px-6 py-16 text-center">
      <p className="text-body-md font-medium text-ink">{title}</p>
      <p className="max-w-md text-ui text-mute">{text}</p>
    </div>
  );
}

function RefIcon({ ref_: ref }: { ref_: Ref }) {
  const box = "inline-flex size-8 shrink-0 items-center justify-center rounded bg-hairline-soft text-mute";
  if (ref.kind === "file" && ref.file?.kind === "image" && ref.assetId)
    return <img src={fileAddress(ref.assetId)} alt="" className="size-8 shrink-0 rounded object-cover" />;
  if (ref.kind === "linkedin-post")
    return (
      <span className={box} aria-label="LinkedIn">
        <span className="text-body-sm font-bold">in</span>
      </span>
    );
  const icon: IconName = ref.kind === "link" ? "link" : ref.kind === "text" ? "quote" : ref.file?.kind === "video" ? "video" : "file";
  return (
    <span className={box}>
      <Icon name={icon} />
    </span>
  );
}

function RefRow({ ref_: ref, members, onOpen }: { ref_: Ref; members: ReturnType<typeof useWindow>["members"]; onOpen: () => void }) {
  const text = excerpt(ref);
  const from = whereFrom(ref);
  return (
    <li data-ref={ref.id}>
      <button type="button" onClick={onOpen} className="flex w-full items-center gap-3 rounded-md px-2 py-1.5 text-start hover:bg-hairline-soft narrow-wrap">
        <RefIcon ref_={ref} />
        <span className="flex min-w-0 flex-1 items-baseline gap-2 narrow-text narrow-wrap">
          <span data-ref-name dir="auto" className="max-w-[60%] shrink-0 truncate text-ui text-ink narrow-line narrow-lines">{refName(ref)}</span>
          {text && <span dir="auto" className="min-w-0 truncate text-ui text-mute narrow-line">{text}</span>}
        </span>
        <PresenceFaces item={{ kind: "ref", id: ref.id }} members={members} />
        {ref.tags.map((tag) => (
          <span key={tag.id} className="rounded-full bg-hairline-soft px-2 text-body-sm text-ink">{tag.name}</span>
        ))}
        {ref.note && (
          <span aria-label="Has a note" className="text-mute">
            <Icon name="note" size={14} />
          </span>
        )}
        {from && <span className="max-w-32 truncate text-body-sm text-mute">{from}</span>}
        <span className="w-14 text-end text-body-sm text-mute">{shortDate(ref.createdAt)}</span>
      </button>
    </li>
  );
}
