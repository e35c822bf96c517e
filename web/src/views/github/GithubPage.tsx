import { Suspense, lazy, useEffect, useId, useRef, useState } from "react";
import { DndContext, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { Button, IconButton, TextButton } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { LoadFailure } from "../../components/feedback";
import { Field } from "../../components/fields";
import { InlineText } from "../../editor/InlineText";
import { Icon } from "../../components/icons";
import { SettingsBlock, SettingsRow, SettingsSection } from "../../components/layout";
import { Select } from "../../components/menus";
import { useOptimisticRows } from "../../components/rows";
import { TextField } from "../../editor";
import { useLoad } from "../../ipc/hooks";
import type { NewLayer, Repository } from "../../ipc/generated";
import { run } from "../../ipc/toasts";
import { plainSet } from "../../lib/storage";
import { SecretEditor } from "../../components/SecretEditor";
import { applyCodeSize, readCodeSize } from "../../lib/appearance";
import { useWindow } from "../../components/window";
import { visitsApi } from "../../api/visits";
import { githubApi } from "../../api/github";
import { CODE_SIZES, CONTEXT_MAX, DESCRIPTION_MAX, MAX_LAYERS, fullName, layerLimit, moved, repositoryOf, sentLayers } from "./github";

export default function GithubPage() {
  return (
    <>
      <TokenSection />
      <RepositoriesSection />
      <PullRequestsSection />
    </>
  );
}

const TOKEN_PAGE = "https://github.com/settings/personal-access-tokens";

function TokenSection() {
  const { status, reloadStatus } = useWindow();
  return (
    <SettingsSection title="Token">
      <SettingsBlock label="Personal access token">
        <p className="text-ui text-mute">
          A fine-grained token, read-only, on the repositories below: on{" "}
          <TextButton onClick={() => void run(() => visitsApi.openLink(TOKEN_PAGE))}>GitHub's website</TextButton>, Settings, Developer settings, Fine-grained
          tokens, with Contents, Issues, Metadata and Pull requests set to Read-only. It stays on Quorvel's server; the agent never sees it.
        </p>
        {status.state === "loading" && <Skeleton label="Loading settings" className="h-8" />}
        {status.state === "failed" && <LoadFailure what="the settings" />}
        {status.state === "ready" && (
          <SecretEditor
            label="GitHub personal access token"
            hint={status.data.githubTokenHint}
            placeholder="github_pat_11ABCDEFG0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV"
            save={(token) => githubApi.setGithubToken(token)}
            changed={reloadStatus}
          />
        )}
      </SettingsBlock>
    </SettingsSection>
  );
}

type Fields = { description: string; context: string };

/** What the repository is and what to know when reading it, as the add and edit blocks both ask. */
function RepositoryFields({ fields, onChange }: { fields: Fields; onChange: (fields: Fields) => void }) {
  const contextId = useId();
  return (
    <>
      <Field
        label="What the repository is"
        maxLength={DESCRIPTION_MAX}
        placeholder="What it is, e.g. The desktop app and its API"
        value={fields.description}
        onChange={(description) => onChange({ ...fields, description })}
      />
      <div className="flex flex-col gap-1">
        <label htmlFor={contextId} className="text-ui font-medium text-ink">
          What to know when reading it
        </label>
        <textarea
          id={contextId}
          rows={3}
          maxLength={CONTEXT_MAX}
          placeholder="What to know when reading it (optional), e.g. Features ship as pull requests merged into main; releases are tagged v2.3.0; skip chore and ci pull requests."
          value={fields.context}
          onChange={(e) => onChange({ ...fields, context: e.target.value })}
          className="w-full rounded-md border border-hairline bg-canvas-elevated px-2.5 py-1.5 text-body-md text-ink placeholder:text-faint focus:border-accent focus:outline-none focus:ring-1 focus:ring-focus"
        />
      </div>
    </>
  );
}

const noneIfEmpty = (text: string) => (text.trim().length === 0 ? null : text);

function RepositoriesSection() {
  const [repositories, reload] = useLoad(githubApi.repositories, "repositories", { topics: ["settings"] });
  return (
    <SettingsSection
      title="Repositories"
      help="The agent reads these when you ask about the product: what shipped last week, how a feature works, what to post about. It only reads; it never changes anything on GitHub."
    >
      {repositories.state === "loading" && <Skeleton label="Loading the repositories" className="m-3 h-12" />}
      {repositories.state === "failed" && <LoadFailure what="the repositories" />}
      {repositories.state === "ready" && <RepositoryList loaded={repositories.data} reload={reload} />}
    </SettingsSection>
  );
}

function RepositoryList({ loaded, reload }: { loaded: Repository[]; reload: () => Promise<void> }) {
  const rows = useOptimisticRows(loaded, fullName, reload);
  const [editing, setEditing] = useState<string | null>(null);
  const [typed, setTyped] = useState("");
  const [fields, setFields] = useState<Fields>({ description: "", context: "" });
  const canAdd = typed.trim().length > 0 && fields.description.trim().length > 0;

  const add = async () => {
    if (!canAdd) return;
    const sent = { typed, fields };
    setTyped("");
    setFields({ description: "", context: "" });
    const { owner, name } = repositoryOf(sent.typed);
    const shown: Repository = { id: `new:${owner}/${name}`, owner, name, description: sent.fields.description, context: noneIfEmpty(sent.fields.context), createdAt: 0, updatedAt: 0 };
    const ok = await rows.add(shown, () => githubApi.addRepository(sent.typed, sent.fields.description, sent.fields.context));
    if (!ok) {
      setTyped(sent.typed);
      setFields(sent.fields);
    }
  };

  return (
    <>
      {rows.rows.length === 0 && (
        <p className="px-4 py-3 text-ui text-mute">
          No repositories yet: add the one your product is made in, as owner/name, e.g. acme/app, the desktop app and its API.
        </p>
      )}
      {rows.rows.map((repo) => {
        const named = fullName(repo);
        if (editing === named) {
          return (
            <EditRepository
              key={named}
              repo={repo}
              onCancel={() => setEditing(null)}
              onSave={(next) => {
                setEditing(null);
                void rows.update(
                  named,
                  (r) => ({ ...r, description: next.description, context: noneIfEmpty(next.context) }),
                  () => githubApi.updateRepository(named, next.description, next.context),
                );
              }}
            />
          );
        }
        return (
          <div key={named} data-repository={named}>
            <SettingsRow label={named} help={repo.description}>
              <IconButton icon="edit" label={`Edit ${named}`} onClick={() => setEditing(named)} />
              <IconButton
                icon="trash"
                label={`Remove ${named}`}
                hint="The agent no longer reads it. Nothing changes on GitHub."
                onClick={() => void rows.hide(named, () => githubApi.removeRepository(named))}
              />
            </SettingsRow>
            {!rows.isAdded(named) && <Layers repository={named} />}
          </div>
        );
      })}
      <SettingsBlock label="Add a repository">
        <form
          aria-label="Add a repository"
          className="flex flex-col gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            void add();
          }}
        >
          <Field label="Repository" autoComplete="off" placeholder="owner/name, or its address on GitHub" value={typed} onChange={setTyped} />
          <RepositoryFields fields={fields} onChange={setFields} />
          <Button type="submit" className="self-start" disabled={!canAdd}>
            Add repository
          </Button>
        </form>
      </SettingsBlock>
    </>
  );
}

function EditRepository({ repo, onCancel, onSave }: { repo: Repository; onCancel: () => void; onSave: (fields: Fields) => void }) {
  const [fields, setFields] = useState<Fields>({ description: repo.description, context: repo.context ?? "" });
  return (
    <SettingsBlock label={`Edit ${fullName(repo)}`}>
      <div role="group" aria-label={`Edit ${fullName(repo)}`} className="flex flex-col gap-2">
        <RepositoryFields fields={fields} onChange={setFields} />
        <div className="flex gap-2">
          <Button variant="primary" disabled={fields.description.trim().length === 0} onClick={() => onSave(fields)}>
            Save
          </Button>
          <Button onClick={onCancel}>Cancel</Button>
        </div>
      </div>
    </SettingsBlock>
  );
}

/** A layer as listed: the key tells rows apart, a new one has no id until the reload. */
type LayerRow = NewLayer & { key: string };

function Layers({ repository }: { repository: string }) {
  const [layers, reload] = useLoad(() => githubApi.repositoryLayers(repository), ["layers", repository], { topics: ["settings"] });
  return (
    <SettingsBlock
      label="Layers"
      help="The order a pull request's changed files are read in, the base first. Each file goes to the layer its description fits; what fits none goes to Other, last."
    >
      {layers.state === "loading" && (
        <div className="flex flex-col gap-2">
          <Skeleton label="Loading the layers" className="h-6" />
          <Skeleton label="Loading the layers" className="h-6" />
        </div>
      )}
      {layers.state === "failed" && <LoadFailure what="the layers" />}
      {layers.state === "ready" && (
        <LayerList repository={repository} loaded={layers.data.map((l) => ({ ...l, key: l.id }))} reload={reload} />
      )}
    </SettingsBlock>
  );
}

function LayerList({ repository, loaded, reload }: { repository: string; loaded: LayerRow[]; reload: () => Promise<void> }) {
  const rows = useOptimisticRows(loaded, (l) => l.key, reload);
  const shown = rows.rows;
  const send = (next: LayerRow[]) => rows.change(() => next, () => githubApi.setRepositoryLayers(repository, sentLayers(next)));
  // Dragged with the pointer; on the handle, the up and down arrows move a layer one place.
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 4 } }));
  const [focusKey, setFocusKey] = useState<string | null>(null);
  const dragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    const from = shown.findIndex((l) => l.key === active.id);
    const to = shown.findIndex((l) => l.key === over.id);
    if (from < 0 || to < 0) return;
    void send(moved(shown, from, to));
  };
  const edit = (key: string, patch: Partial<NewLayer>) => send(shown.map((l) => (l.key === key ? { ...l, ...patch } : l)));
  return (
    <>
      {shown.length === 0 ? (
        <p className="text-ui text-mute">No layers yet: every changed file goes to Other. Add the base first, e.g. Schema: the SQL migrations.</p>
      ) : (
        <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={dragEnd}>
          <SortableContext items={shown.map((l) => l.key)} strategy={verticalListSortingStrategy}>
            <ol aria-label="Layers, in their order" className="flex flex-col gap-1">
              {shown.map((layer, index) => (
                <LayerItem
                  key={layer.key}
                  layer={layer}
                  place={index + 1}
                  focused={focusKey === layer.key}
                  step={(by) => {
                    const to = index + by;
                    if (to < 0 || to >= shown.length) return;
                    setFocusKey(layer.key);
                    void send(moved(shown, index, to));
                  }}
                  rename={(name) => edit(layer.key, { name })}
                  describe={(description) => edit(layer.key, { description })}
                  remove={() => void send(shown.filter((l) => l.key !== layer.key))}
                />
              ))}
            </ol>
          </SortableContext>
        </DndContext>
      )}
      <AddLayer count={shown.length} add={(layer) => void send([...shown, { id: null, key: `new:${Date.now()}`, ...layer }])} />
    </>
  );
}

function LayerItem({
  layer,
  place,
  focused,
  step,
  rename,
  describe,
  remove,
}: {
  layer: LayerRow;
  place: number;
  focused: boolean;
  step: (by: -1 | 1) => void;
  rename: (name: string) => Promise<boolean>;
  describe: (description: string) => Promise<boolean>;
  remove: () => void;
}) {
  const { attributes, listeners, setNodeRef, setActivatorNodeRef, transform, transition } = useSortable({ id: layer.key });
  const handle = useRef<HTMLButtonElement | null>(null);
  // A moved row's handle keeps the focus, so the arrows can go on moving it.
  useEffect(() => {
    if (focused && document.activeElement !== handle.current) handle.current?.focus();
  });
  return (
    <li ref={setNodeRef} style={{ transform: CSS.Transform.toString(transform), transition }} className="flex items-start gap-2 rounded-md bg-raised py-1">
      <button
        ref={(node) => {
          handle.current = node;
          setActivatorNodeRef(node);
        }}
        type="button"
        {...attributes}
        {...listeners}
        onKeyDown={(e) => {
          if (e.key !== "ArrowUp" && e.key !== "ArrowDown") return;
          e.preventDefault();
          step(e.key === "ArrowUp" ? -1 : 1);
        }}
        aria-label={`Move ${layer.name}`}
        className="mt-1.5 cursor-grab touch-none rounded text-mute focus-visible:ring-2 focus-visible:ring-accent"
      >
        <Icon name="grip" />
      </button>
      <span className="mt-1.5 w-5 text-end text-ui text-mute tabular-nums">{place}</span>
      <div className="flex min-w-0 flex-1 flex-col">
        <InlineText label={`${layer.name}'s name`} value={layer.name} save={rename} />
        <InlineText label={`${layer.name}'s description`} value={layer.description} format="markdown" save={describe} className="text-ui text-body" />
      </div>
      <IconButton icon="trash" label={`Remove ${layer.name}`} hint="Its files go to the layers left, or to Other." onClick={remove} />
    </li>
  );
}

function AddLayer({ count, add }: { count: number; add: (layer: { name: string; description: string }) => void }) {
  const [name, setName] = useState("");
  const [description, setDescription] = useState("");
  const limit = layerLimit(count, description);
  const ready = name.trim().length > 0 && description.trim().length > 0 && count < MAX_LAYERS && limit === null;
  return (
    <form
      aria-label="Add a layer"
      className="flex flex-col gap-2 pt-2"
      onSubmit={(e) => {
        e.preventDefault();
        if (!ready) return;
        add({ name: name.trim(), description: description.trim() });
        setName("");
        setDescription("");
      }}
    >
      <div className="text-ui font-medium text-ink">Add a layer</div>
      <Field label="The new layer's name" hideLabel placeholder="Name, e.g. UI" disabled={count >= MAX_LAYERS} value={name} onChange={setName} />
      <div className="rounded-md border border-hairline px-2.5 py-1.5 focus-within:border-accent">
        <TextField
          label="The new layer's description"
          format="markdown"
          placeholder="Which files it holds, e.g. the React components under web/src/components"
          value={description}
          onChange={setDescription}
        />
      </div>
      {limit !== null && <p className="text-ui text-warning">{limit}</p>}
      <Button type="submit" className="self-start" disabled={!ready}>
        Add layer
      </Button>
    </form>
  );
}

// The review's own lines draw the sample, colours and all; they load with the review's code.
const PatchPreview = lazy(() => import("../pulls/review/PatchPreview"));

const SAMPLE_PATCH = [
  "@@ -3,7 +3,8 @@",
  '     "target": "es2022",',
  '-    "module": "commonjs",',
  '+    "module": "esnext",',
  '+    "moduleResolution": "bundler",',
  '     "strict": true,',
].join("\n");

function PullRequestsSection() {
  const [size, setSize] = useState(readCodeSize);
  return (
    <SettingsSection title="Pull requests">
      <SettingsRow label="Code font size" help="How big a pull request's code is, in pixels.">
        <Select
          label="Code font size"
          value={String(size)}
          options={CODE_SIZES.map((n) => ({ value: String(n), label: `${n}px` }))}
          onChange={(value) => {
            const px = Number(value);
            setSize(px);
            plainSet("code-size", px);
            applyCodeSize(px);
          }}
        />
      </SettingsRow>
      <SettingsBlock>
        <Suspense fallback={<Skeleton label="Loading the preview" className="h-24" />}>
          <PatchPreview path="tsconfig.json" patch={SAMPLE_PATCH} label="Preview of the code size" />
        </Suspense>
      </SettingsBlock>
    </SettingsSection>
  );
}
