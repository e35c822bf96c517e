// A draft being written: one call queue, the save rules, the shared room once it is saved, the top
// bar with scheduling, and the write and preview areas beside its properties.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import type * as Y from "yjs";
import { Button } from "../../../components/buttons";
import { cx } from "../../../components/cx";
import { Tooltip } from "../../../components/tooltips";
import { DropZone } from "../../../components/DropZone";
import { useFocusFirstFieldWhenLost } from "../../../components/focus";
import { PresenceFaces } from "../../../components/PresenceFaces";
import { TimePicker } from "../../../components/TimePicker";
import { Icon } from "../../../components/icons";
import { OPENING, TextField } from "../../../editor";
import { useTextPart, useRoom, writerOf } from "../../../editor/sharing/hooks";
import { putText } from "../../../editor/sharing/fragments";
import type { Checked, Publication } from "../../../ipc/generated";
import { useLoad } from "../../../ipc/hooks";
import { run } from "../../../ipc/toasts";
import { sentenceOf } from "../../../ipc/call";
import { HeaderEnd, useTrail } from "../../../components/frame";
import { useWindow } from "../../../components/window";
import { formatReference } from "../../../domains/agent/codec";
import { publicationsApi } from "../../../api/publications";
import { Channels } from "./Channels";
import { Files } from "./Files";
import { theUploads } from "./manager";
import { Previews } from "./Previews";
import { Properties } from "./Properties";
import { CallQueue, UNSAVED_PREFIX } from "./queue";
import { changeOf, firstDraftOf, NEEDS_TEXT_AND_CHANNEL, saveMark, scheduleButton, titleOf, unsaved, writtenOf, type Written } from "./rules";
import type { DraftSeed } from "../../../domains/publications/seed";
import { inFlight, useUploadRows } from "./uploads";

const SAVE_AFTER_MS = 600;
const CHECK_AFTER_MS = 300;

type Props = {
  openingKey: string;
  seed: DraftSeed;
  fetched: Publication | null;
  onSaved: (record: Publication) => void;
  onBack: () => void;
};

function useKept<T>(initial: T): [T, React.RefObject<T>, (next: T) => void] {
  const [value, setValue] = useState(initial);
  const ref = useRef(initial);
  const set = useCallback((next: T) => {
    ref.current = next;
    setValue(next);
  }, []);
  return [value, ref, set];
}

function channelMap(doc: Y.Doc): Y.Map<boolean> {
  return doc.getMap<boolean>("channels");
}

export function Editor({ openingKey, seed, fetched, onSaved, onBack }: Props) {
  const { account, members, openAgent } = useWindow();
  const writer = useMemo(() => writerOf(account, members), [account, members]);
  const [saved, savedRef, setSaved] = useKept<Publication | null>(fetched);
  const [written, writtenRef, setWritten] = useKept<Written>(writtenOf(fetched, seed));
  const [waiting, waitingRef, setWaiting] = useKept<string[]>(fetched ? [] : [...seed.assetIds]);
  const [tagIds, tagIdsRef, setTagIds] = useKept<string[]>(fetched ? fetched.tags.map((t) => t.id) : [...seed.tagIds]);
  const [mode, setMode] = useState<"write" | "preview">("write");
  const queue = useMemo(() => new CallQueue(), []);
  const running = useSyncExternalStore(
    (tell) => queue.watch(tell),
    () => queue.running,
  );
  const deleted = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const tempKey = `${UNSAVED_PREFIX}${openingKey}`;
  const id = saved?.id ?? null;

  // The room of a saved draft; the keeper fills an empty one from what the page holds.
  const item = id ? ({ kind: "publication", id } as const) : null;
  const { room, ready, keeps } = useRoom(
    item,
    (doc) => {
      const now = writtenRef.current;
      putText(doc, "content", "post", now.content);
      putText(doc, "firstComment", "post", now.firstComment);
      const map = channelMap(doc);
      for (const channel of now.channels) map.set(channel, true);
    },
    writer,
  );
  const content = useTextPart(room, "content", "post", ready, writer);
  const firstComment = useTextPart(room, "firstComment", "post", ready, writer);
  const roomRef = useRef(room);
  roomRef.current = room;

  // The texts this page sent: its own saves coming back are not changes made elsewhere, even those
  // sent before the room was open to record them.
  const sent = useRef({ content: new Set<string>(), firstComment: new Set<string>() });

  // The save of whatever is written when it runs, in the draft's queue.
  const save = useCallback(
    () =>
      queue.run(() =>
        run(async () => {
          const now = writtenRef.current;
          const current = savedRef.current;
          sent.current.content.add(now.content);
          sent.current.firstComment.add(now.firstComment.trim());
          if (current) {
            const change = changeOf(current, now);
            if (!change) return;
            content.saving(now.content);
            firstComment.saving(now.firstComment.trim());
            setSaved(await publicationsApi.updatePublication(current.id, change));
            return;
          }
          const draft = firstDraftOf(now, seed, tagIdsRef.current, waitingRef.current);
          if (!draft) return;
          const made = await publicationsApi.draftPublication(draft);
          setSaved(made);
          // Files that arrived while it was being made go in one by one.
          const late = waitingRef.current.filter((asset) => !draft.assetIds.includes(asset));
          setWaiting([]);
          onSaved(made);
          for (const asset of late) void queue.run(() => run(async () => setSaved(await publicationsApi.addPublicationMedium(made.id, asset))));
        }),
      ),
    [queue, seed, content, firstComment],
  );

  const flush = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    return save();
  }, [save]);
  const flushRef = useRef(flush);
  flushRef.current = flush;

  const edit = useCallback((change: Partial<Written>) => {
    setWritten({ ...writtenRef.current, ...change });
    if (deleted.current) return;
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      void flushRef.current();
    }, SAVE_AFTER_MS);
  }, []);

  // What was typed is not lost when the page closes before the timer fires.
  useEffect(
    () => () => {
      if (timer.current && !deleted.current) void flushRef.current();
    },
    [],
  );

  // A newer record: with a room the keeper follows outside changes; alone, it replaces what is
  // written only while nothing is waiting to be saved.
  const lastFetched = useRef(fetched);
  useEffect(() => {
    if (!fetched || fetched === lastFetched.current) return;
    lastFetched.current = fetched;
    const before = savedRef.current;
    if (before && before.id !== fetched.id) return;
    if (roomRef.current) {
      if (!sent.current.content.has(fetched.content)) content.follow(fetched.content);
      if (!sent.current.firstComment.has(fetched.firstComment ?? "")) firstComment.follow(fetched.firstComment ?? "");
    } else if (before && !timer.current && !unsaved(before, writtenRef.current)) {
      const fields = writtenOf(fetched, null);
      const was = writtenOf(before, null);
      if (JSON.stringify(fields) !== JSON.stringify(was)) setWritten(fields);
    }
    setSaved(fetched);
    setTagIds(fetched.tags.map((t) => t.id));
  }, [fetched, keeps]);

  // The chosen channels as the room's map: another member's choice becomes this page's.
  useEffect(() => {
    if (!room) return;
    const map = channelMap(room.doc);
    const heard = (_: unknown, transaction: Y.Transaction) => {
      if (transaction.local) return;
      edit({ channels: [...map.keys()] });
    };
    map.observe(heard);
    return () => map.unobserve(heard);
  }, [room, edit]);

  const choose = (channels: string[]) => {
    edit({ channels });
    if (room && ready) {
      const map = channelMap(room.doc);
      room.doc.transact(() => {
        for (const key of [...map.keys()]) if (!channels.includes(key)) map.delete(key);
        for (const key of channels) if (!map.has(key)) map.set(key, true);
      });
    }
  };

  // The add-files step: waiting until the first save, then one medium call each, in the queue.
  const addAssets = useCallback(
    async (assetIds: string[]) => {
      const current = savedRef.current;
      if (!current) {
        const now = waitingRef.current;
        setWaiting([...now, ...assetIds.filter((asset, i) => !now.includes(asset) && assetIds.indexOf(asset) === i)]);
        return;
      }
      for (const asset of assetIds) {
        const answer = await queue.run(() => publicationsApi.addPublicationMedium(current.id, asset));
        if (answer) setSaved(answer);
      }
    },
    [queue],
  );
  const uploads = theUploads();
  useEffect(() => uploads.attachFor(id ? [id, tempKey] : [tempKey], (asset) => addAssets([asset.id])), [uploads, id, tempKey, addAssets]);
  const rows = useUploadRows(uploads, id ? [id, tempKey] : [tempKey]);
  const owner = id ?? tempKey;
  const uploading = rows.some(inFlight);

  // The platforms' limits, 300 ms after the text, the channels or the files change.
  const [checked, setChecked] = useState<{ state: "none" } | { state: "ready"; data: Checked } | { state: "failed"; error: string }>({ state: "none" });
  const mediaKey = saved ? saved.media.map((m) => m.id).join(",") : waiting.join(",");
  useEffect(() => {
    if (written.channels.length === 0) return;
    let current = true;
    const wait = setTimeout(() => {
      const asked = { publicationId: id, content: written.content, channels: written.channels, assetIds: id ? null : waitingRef.current };
      publicationsApi.checkPublication(asked).then(
        (data) => current && setChecked({ state: "ready", data }),
        (error: unknown) => current && setChecked({ state: "failed", error: sentenceOf(error) }),
      );
    }, CHECK_AFTER_MS);
    return () => {
      current = false;
      clearTimeout(wait);
    };
  }, [id, written.content, written.channels.join(","), mediaKey]);

  // Scheduling and publishing save what is pending first, making the draft when it must; never
  // while the room is opening, when the page may not hold the text the others see.
  const opening = room !== null && !ready;
  const send = async (action: (draft: string) => Promise<Publication>, leave = false) => {
    if (opening) return;
    const ok = await run(async () => {
      await flush();
      await queue.idle();
      const current = savedRef.current;
      if (!current) throw new Error(NEEDS_TEXT_AND_CHANNEL);
      const answer = await queue.run(() => action(current.id));
      if (answer) setSaved(answer);
    });
    if (ok && leave) onBack();
  };

  const remove = async () => {
    const current = savedRef.current;
    if (!current) return;
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    const ok = await run(async () => {
      await queue.idle();
      await queue.run(() => publicationsApi.deletePublication(current.id));
      deleted.current = true;
      queue.stop();
    });
    if (ok) onBack();
  };

  // Before the first save the page keeps the tags; after it each choice is a save of its own.
  const changeTags = async (next: string[]) => {
    const current = savedRef.current;
    if (!current) {
      setTagIds(next);
      return;
    }
    const answer = await queue.run(() => publicationsApi.updatePublication(current.id, { content: null, channels: null, firstComment: null, refIds: null, tagIds: next }));
    if (answer) {
      setSaved(answer);
      setTagIds(answer.tags.map((t) => t.id));
    }
  };

  const title = titleOf(written.content);
  useTrail(title, onBack);
  const [channels] = useLoad(() => publicationsApi.channels(), "channels", { topics: ["channels", "settings"] });
  const status = saved?.status ?? "draft";
  const mark = saveMark(running, saved !== null, written);
  const button = scheduleButton(status, written, uploading);
  const publishNow = (
    <Button className="w-full" onClick={() => void send((draft) => publicationsApi.publishNow(draft), true)}>
      Publish now
    </Button>
  );
  const focused = useRef(false);
  // Opened from a list's row, which has gone with the list: the focus goes to the post's text.
  const view = useRef<HTMLDivElement>(null);
  useFocusFirstFieldWhenLost(view);

  return (
    <DropZone title="Drop to add to the draft" note="Files are kept in your library too" onFiles={(files) => uploads.addFiles(owner, files)}>
      <HeaderEnd>
        <div className="flex flex-wrap items-center gap-2">
          {item && <PresenceFaces item={item} members={members} />}
          <span role="status" aria-label={mark} title={mark} className="flex items-center gap-1 text-body-sm text-mute">
            <Icon name={mark === "Saved" ? "check" : mark === "Saving…" ? "clock" : "info"} />
            <span>{mark}</span>
          </span>
          <div role="group" aria-label="Write or preview" className="flex items-center rounded-md ring-1 ring-hairline">
            <button type="button" aria-pressed={mode === "write"} onClick={() => setMode("write")} className={cx("px-2 py-0.5 text-ui", mode === "write" && "bg-hairline-soft")}>
              Write
            </button>
            <Tooltip label="Preview" hint="As each of its platforms would show it">
              <button type="button" aria-pressed={mode === "preview"} onClick={() => setMode("preview")} className={cx("px-2 py-0.5 text-ui", mode === "preview" && "bg-hairline-soft")}>
                Preview
              </button>
            </Tooltip>
          </div>
          <Tooltip label="Ask the agent" hint={id ? "Revise it, shorten it, add a hook: it changes the draft here as you watch." : NEEDS_TEXT_AND_CHANNEL}>
            <Button icon="agent" disabled={!id} onClick={() => id && openAgent({ text: `Let's work on this draft. ${formatReference({ kind: "publication", id, title })}` })}>
              Ask the agent
            </Button>
          </Tooltip>
          {id && (
            <Tooltip label="Delete this draft" hint="Deletes it in Zezarir, for everyone in your org.">
              <Button icon="trash" onClick={() => void remove()}>
                Delete this draft
              </Button>
            </Tooltip>
          )}
          {button.kind === "reschedule" && (
            <>
              <Tooltip label="Back to draft" hint="Takes it off the schedule; it stays here as a draft.">
                <Button disabled={opening} onClick={() => void send((draft) => publicationsApi.unschedulePublication(draft))}>Back to draft</Button>
              </Tooltip>
              <TimePicker label="Reschedule" hint={opening ? OPENING : button.hint} disabled={button.disabled || opening} at={saved?.scheduledAt ?? Date.now()} foot={publishNow} onPick={(at) => void send((draft) => publicationsApi.schedulePublication(draft, at))} />
            </>
          )}
          {button.kind === "schedule" && (
            <TimePicker label="Schedule" hint={opening ? OPENING : button.hint} disabled={button.disabled || opening} foot={publishNow} onPick={(at) => void send((draft) => publicationsApi.schedulePublication(draft, at))} />
          )}
        </div>
      </HeaderEnd>
      {/* Narrow, the properties go below the post and the two scroll as one. */}
      <div ref={view} data-view="draft" className="flex h-full min-h-0 gap-6 overflow-hidden @max-[44em]/view:flex-col @max-[44em]/view:gap-0 @max-[44em]/view:overflow-y-auto">
        <div className="flex min-w-0 flex-1 flex-col gap-4 overflow-y-auto p-6 @max-[44em]/view:flex-none @max-[44em]/view:overflow-visible @max-[44em]/view:p-3">
          {mode === "write" ? (
            <>
              <div className="rounded-lg p-3 ring-1 ring-hairline focus-within:ring-focus">
                <TextField
                  label="The post"
                  placeholder="What do you want to share?"
                  format="post"
                  value={written.content}
                  focusOnMount={!id || focused.current}
                  shared={content.shared}
                  follows
                  onFocus={() => (focused.current = true)}
                  onBlur={() => (focused.current = false)}
                  onChange={(text) => {
                    content.wrote(text);
                    edit({ content: text });
                  }}
                />
              </div>
              {written.channels.length > 0 && <Warnings checked={checked} />}
            </>
          ) : (
            <Previews
              channels={channels.state === "ready" ? channels.data : []}
              chosen={written.channels}
              content={written.content}
              firstComment={written.firstComment}
              room={checked.state === "ready" ? checked.data.room : []}
              media={saved?.media ?? []}
              waiting={waiting}
            />
          )}
        </div>
        <aside aria-label="Its properties" className="flex w-80 shrink-0 flex-col gap-5 overflow-y-auto border-s border-hairline p-5 @max-[44em]/view:w-full @max-[44em]/view:overflow-visible @max-[44em]/view:border-s-0 @max-[44em]/view:border-t @max-[44em]/view:p-3">
          <h2 className="text-section font-medium text-ink">Its properties</h2>
          <Properties
            publication={saved}
            tagIds={tagIds}
            onTags={changeTags}
            firstComment={
              <TextField
                label="First comment"
                placeholder="Add a link, posted under it"
                format="post"
                value={written.firstComment}
                shared={firstComment.shared}
                follows
                onChange={(text) => {
                  firstComment.wrote(text);
                  edit({ firstComment: text });
                }}
              />
            }
          >
            <Channels state={channels} chosen={written.channels} onChoose={choose} />
            <Files
              media={saved?.media ?? []}
              waiting={waiting}
              rows={rows}
              uploads={uploads}
              owner={owner}
              onPicked={(assetIds) => void run(addAssets(assetIds))}
              onRemoveMedium={(mediaId) => {
                const current = savedRef.current;
                if (!current) return;
                void queue.run(() => run(async () => setSaved(await publicationsApi.removePublicationMedium(current.id, mediaId))));
              }}
              onRemoveWaiting={(asset) => setWaiting(waitingRef.current.filter((a) => a !== asset))}
            />
          </Properties>
        </aside>
      </div>
    </DropZone>
  );
}

function Warnings({ checked }: { checked: { state: "none" } | { state: "ready"; data: Checked } | { state: "failed"; error: string } }) {
  if (checked.state === "none") return null;
  if (checked.state === "failed") return <p className="text-body-sm text-error">{checked.error}</p>;
  const seen = new Set<string>();
  const problems = checked.data.problems.filter((p) => {
    const key = `${p.platform}\n${p.says}`;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  if (problems.length === 0) return null;
  return (
    <ul aria-label="Warnings" className="flex flex-col gap-1">
      {problems.map((p) => (
        <li key={`${p.platform}-${p.says}`} className="flex items-start gap-2 text-body-sm text-warning">
          <Icon name="alert" />
          <span>{p.says}</span>
        </li>
      ))}
    </ul>
  );
}
