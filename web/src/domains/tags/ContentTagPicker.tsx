import { useEffect, useRef, useState } from "react";
import { Button, IconButton } from "../../components/buttons";
import { cx } from "../../components/cx";
import { Skeleton } from "../../components/status";
import { LoadFailure } from "../../components/feedback";
import { InlineText } from "../../editor/InlineText";
import { Icon } from "../../components/icons";
import { useOptimisticRows } from "../../components/rows";
import type { ContentTag } from "../../ipc/generated";
import { LoadCache, useLoad } from "../../ipc/hooks";
import { run } from "../../ipc/toasts";
import { ideasApi } from "../../api/ideas";
import { creatable, listedTags, toggled } from "./content";
import { popoverRef } from "../../components/focus";

const NONE: readonly ContentTag[] = [];
// Every picker on a page shows the same list; a second one opens on what the first loaded.
const loaded = new LoadCache<ContentTag[]>(1);

/** The org's content tags, again on topic `content-tags`. */
export function useContentTags() {
  return useLoad(ideasApi.contentTags, "content-tags", { topics: ["content-tags"], cache: loaded });
}

export type ContentTagPickerProps = {
  /** The ids of the tags the owner carries now. */
  chosen: readonly string[];
  /** The owner's change with every chosen tag id; a failure puts the choice back. */
  onChange: (tagIds: string[]) => Promise<unknown>;
  size?: "md" | "sm";
  /** Words beside the icon, where the neighbouring properties are named buttons. */
  text?: string;
};

/** "Tags": find, choose, create, rename and remove the org's content tags for one idea, ref or draft. */
export function ContentTagPicker({ chosen, onChange, size = "md", text }: ContentTagPickerProps) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const press = (event: PointerEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", press);
    return () => document.removeEventListener("pointerdown", press);
  }, [open]);
  return (
    <div
      ref={box}
      className="relative inline-flex"
      onKeyDown={(event) => {
        // Escape in a rename box only ends the rename.
        if (event.key !== "Escape" || !open) return;
        event.stopPropagation();
        if ((event.target as HTMLElement).closest("[data-renaming]")) return;
        setOpen(false);
      }}
    >
      {text === undefined ? (
        <IconButton icon="tag" label="Tags" size={size} pressed={open} onClick={() => setOpen(!open)} />
      ) : (
        <Button icon="tag" aria-pressed={open} onClick={() => setOpen(!open)}>
          {text}
        </Button>
      )}
      {open && <TagList chosen={chosen} onChange={onChange} />}
    </div>
  );
}

function TagList({ chosen, onChange }: { chosen: readonly string[]; onChange: (tagIds: string[]) => Promise<unknown> }) {
  const [tags, reload] = useContentTags();
  const rows = useOptimisticRows(tags.state === "ready" ? tags.data : NONE, (tag) => tag.id, reload);
  const [typed, setTyped] = useState("");
  const [renaming, setRenaming] = useState<string | null>(null);
  // The choice as shown: the owner's, or the one just made until the owner's changes.
  const [picked, setPicked] = useState<{ from: string; ids: string[] } | null>(null);
  const owned = chosen.join(" ");
  const shownChosen = picked && picked.from === owned ? picked.ids : chosen;
  const all = rows.rows;
  const listed = listedTags(all, typed);
  const toCreate = creatable(all, typed);

  const choose = async (ids: string[], action: () => Promise<unknown>) => {
    setPicked({ from: owned, ids });
    const ok = await run(action);
    if (!ok) setPicked(null);
    return ok;
  };
  const toggle = (id: string) => {
    const ids = toggled(shownChosen, id);
    void choose(ids, () => onChange(ids));
  };
  const create = (name: string) => {
    const pending = `pending:${Date.now()}`;
    const before = shownChosen;
    setTyped("");
    setPicked({ from: owned, ids: [...before, pending] });
    void rows
      .add({ id: pending, name, createdAt: Date.now() }, async () => {
        const tag = await ideasApi.addContentTag(name);
        await onChange([...before, tag.id]);
      })
      .then((ok) => {
        if (ok) return;
        setPicked(null);
        setTyped((now) => (now.length === 0 ? name : now));
      });
  };
  const enter = () => {
    if (listed.length > 0) toggle(listed[0].id);
    else if (toCreate !== null) create(toCreate);
  };

  return (
    <div ref={popoverRef} role="dialog" aria-label="Tags" className="absolute start-0 top-full z-40 mt-1 w-64 rounded-lg bg-popover p-1 shadow-lg ring-1 ring-hairline">
      <input
        autoFocus
        aria-label="Find or create a tag"
        placeholder="Tag…"
        dir="auto"
        value={typed}
        maxLength={80}
        onChange={(event) => setTyped(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== "Enter") return;
          event.preventDefault();
          enter();
        }}
        className="mb-1 h-8 w-full rounded-md border border-hairline bg-canvas-elevated px-2 text-ui text-ink placeholder:text-faint focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus"
      />
      {tags.state === "loading" && <Skeleton label="Loading the tags" className="m-1 h-8" />}
      {tags.state === "failed" && <LoadFailure what="the tags" />}
      {tags.state === "ready" && all.length === 0 && typed.trim().length === 0 && (
        <p className="px-2 py-1.5 text-ui text-mute">Type a tag's name to create it.</p>
      )}
      {tags.state === "ready" && (
        <ul aria-label="The tags" className="max-h-64 overflow-y-auto">
          {listed.map((tag) => {
            const on = shownChosen.includes(tag.id);
            const pending = rows.isAdded(tag.id);
            return (
              <li key={tag.id} className="group flex min-h-8 items-center gap-1 rounded-md hover:bg-hairline-soft">
                {renaming === tag.id ? (
                  <div data-renaming className="min-w-0 flex-1">
                    <InlineText
                      label="The tag's new name"
                      value={tag.name}
                      className="w-full"
                      save={async (name) => {
                        setRenaming(null);
                        return rows.update(tag.id, (row) => ({ ...row, name }), () => ideasApi.renameContentTag(tag.id, name));
                      }}
                    />
                  </div>
                ) : (
                  <button
                    type="button"
                    aria-pressed={on}
                    disabled={pending}
                    onClick={() => toggle(tag.id)}
                    className="flex min-w-0 flex-1 items-center gap-2 px-2 py-1 text-start text-ui text-ink"
                  >
                    <span className="w-4 shrink-0">{on && <Icon name="check" size={14} />}</span>
                    <bdi className="min-w-0 flex-1 truncate">{tag.name}</bdi>
                  </button>
                )}
                {!pending && renaming !== tag.id && (
                  <span className={cx("flex shrink-0 gap-0.5 opacity-0 group-focus-within:opacity-100 group-hover:opacity-100")}>
                    <IconButton icon="edit" size="sm" label={`Rename ${tag.name}`} onClick={() => setRenaming(tag.id)} />
                    <IconButton
                      icon="trash"
                      size="sm"
                      label={`Remove ${tag.name}`}
                      hint="It comes off every idea and ref that has it."
                      onClick={() => void rows.hide(tag.id, () => ideasApi.removeContentTag(tag.id))}
                    />
                  </span>
                )}
              </li>
            );
          })}
          {toCreate !== null && (
            <li>
              <button
                type="button"
                onClick={() => create(toCreate)}
                className="flex w-full items-center gap-2 rounded-md px-2 py-1 text-start text-ui text-ink hover:bg-hairline-soft"
              >
                <Icon name="plus" size={14} />
                <span className="min-w-0 flex-1 truncate">
                  Create “<bdi>{toCreate}</bdi>”
                </span>
              </button>
            </li>
          )}
        </ul>
      )}
    </div>
  );
}
