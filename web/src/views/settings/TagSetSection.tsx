import { useState } from "react";
import { Button, IconButton } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { LoadFailure } from "../../components/feedback";
import { Field, TextArea } from "../../components/fields";
import { SettingsBlock, SettingsRow, SettingsSection } from "../../components/layout";
import { useAddForm } from "../../components/forms";
import { useOptimisticRows } from "../../components/rows";
import { useLoad, type LoadState } from "../../ipc/hooks";
import { fillable, hasName, TAG_NAME_MAX, type TagLike } from "../../domains/tags/rules";
import { TAG_SETS, type TagSet, type TagSetKind } from "../../domains/tags/sets";

const NONE: readonly TagLike[] = [];
let nextPending = 1;

/** A tag set's own load, on topic `tags`. */
export function useTagSet(set: TagSet): [LoadState<TagLike[]>, () => Promise<void>] {
  const [tags, reload] = useLoad(set.list, `tags:${set.kind}`, { topics: ["tags"] });
  return [tags, reload];
}

/** One of the org's tag sets, loading itself. */
export function TagSetBlock({ kind }: { kind: TagSetKind }) {
  const set = TAG_SETS[kind];
  const [tags, reload] = useTagSet(set);
  return <TagSetSection set={set} tags={tags} reload={reload} />;
}

/** A tag set as its section: its rows with edit and remove, and the add block; every change shown at once. */
export function TagSetSection({ set, tags, reload }: { set: TagSet; tags: LoadState<TagLike[]>; reload: () => Promise<void> }) {
  const rows = useOptimisticRows(tags.state === "ready" ? tags.data : NONE, (tag) => tag.id, reload);
  const [editing, setEditing] = useState<string | null>(null);
  const shown = tags.state === "ready" ? rows.rows : NONE;
  const add = (name: string, description: string) => {
    const action = () => set.add(name, description);
    // The back end refuses a second tag of a name; showing one would only flicker.
    if (hasName(shown, name)) return rows.change((now) => [...now], action);
    return rows.add({ id: `pending-${nextPending++}`, name: name.trim(), description: description.trim() }, action);
  };
  return (
    <SettingsSection title={set.title} help={set.help}>
      {tags.state === "loading" && <Skeleton label="Loading the tags" className="m-3 h-12" />}
      {tags.state === "failed" && <LoadFailure what="the tags" />}
      {tags.state === "ready" && shown.length === 0 && <p className="px-4 py-3 text-ui text-mute">{set.empty}</p>}
      {shown.map((tag) => {
        const pending = rows.isAdded(tag.id);
        return editing === tag.id && !pending ? (
          <EditTag
            key={tag.id}
            set={set}
            tag={tag}
            close={() => setEditing(null)}
            save={(name, description) => {
              setEditing(null);
              const shownAs = { name: name.trim(), description: description.trim() };
              void rows.update(tag.id, (row) => ({ ...row, ...shownAs }), () => set.update(tag.id, name, description));
            }}
          />
        ) : (
          <SettingsRow key={tag.id} label={tag.name} help={tag.description}>
            <IconButton icon="edit" label={`Edit ${tag.name}`} disabled={pending} onClick={() => setEditing(tag.id)} />
            <IconButton
              icon="trash"
              label={`Remove ${tag.name}`}
              hint={set.removeHint}
              disabled={pending}
              onClick={() => void rows.hide(tag.id, () => set.remove(tag.id))}
            />
          </SettingsRow>
        );
      })}
      {tags.state === "ready" && <AddTag set={set} add={add} />}
    </SettingsSection>
  );
}

function TagFields({ set, name, description, setName, setDescription }: { set: TagSet; name: string; description: string; setName: (v: string) => void; setDescription: (v: string) => void }) {
  return (
    <>
      <Field label="Tag name" dir="auto" maxLength={TAG_NAME_MAX} placeholder={set.namePlaceholder} value={name} onChange={setName} />
      <TextArea label="What the tag means" placeholder={set.descriptionPlaceholder} value={description} onChange={setDescription} />
    </>
  );
}

function EditTag({ set, tag, save, close }: { set: TagSet; tag: TagLike; save: (name: string, description: string) => void; close: () => void }) {
  const [name, setName] = useState(tag.name);
  const [description, setDescription] = useState(tag.description);
  return (
    <SettingsBlock label={`Edit ${tag.name}`}>
      <TagFields set={set} name={name} description={description} setName={setName} setDescription={setDescription} />
      <div className="flex justify-end gap-2">
        <Button onClick={close}>Cancel</Button>
        <Button variant="primary" disabled={!fillable(name, description)} onClick={() => save(name, description)}>
          Save
        </Button>
      </div>
    </SettingsBlock>
  );
}

function AddTag({ set, add }: { set: TagSet; add: (name: string, description: string) => Promise<boolean> }) {
  const form = useAddForm({ name: "", description: "" });
  const { name, description } = form.values;
  return (
    <SettingsBlock label="Add a tag">
      <TagFields set={set} name={name} description={description} setName={form.set("name")} setDescription={form.set("description")} />
      <div className="flex justify-end">
        <Button icon="plus" disabled={!fillable(name, description)} onClick={() => void form.send((typed) => add(typed.name, typed.description))}>
          Add tag
        </Button>
      </div>
    </SettingsBlock>
  );
}
