// Content › Assets: the org's media library, by when each file came in, with its preview.
import { useCallback, useState } from "react";
import { MoreSentinel } from "../../components/feedback";
import { Icon, type IconName } from "../../components/icons";
import { ActionsMenu } from "../../components/menus";
import type { Asset } from "../../ipc/generated";
import { usePaged } from "../../ipc/hooks";
import { done, run } from "../../ipc/toasts";
import type { Topic } from "../../ipc/topics";
import { fileAddress } from "../../lib/files";
import { fileSize, shortDate } from "../../lib/format";
import { ContentTagPicker, useContentTags } from "../../domains/tags/ContentTagPicker";
import { assetsApi } from "../../api/assets";
import { FilePreview } from "../../domains/assets/FilePreview";
import { GroupHeading, KindChoice, ListState, SearchBox, TagChoice, useRememberedKind, useRemoving, useSettled } from "../../domains/assets/LibraryBar";
import { DELETE_REASONS, emptyLibrary, groupByDate, type AssetsKindChoice } from "../../domains/assets/rules";

const TOPICS: readonly Topic[] = ["assets", "content-tags", "publications", "refs"];
const KINDS: readonly { value: AssetsKindChoice; label: string }[] = [
  { value: "all", label: "All" },
  { value: "image", label: "Images" },
  { value: "video", label: "Videos" },
  { value: "file", label: "Files" },
];
const PURPOSES: Record<Asset["purpose"], string> = { content: "Content", "design-system": "Design system", reference: "Reference" };
const assetId = (asset: Asset) => asset.id;

export default function AssetsPage() {
  const [kind, setKind] = useRememberedKind("assets-kind", KINDS.map((k) => k.value));
  const [tag, setTag] = useState<string | null>(null);
  const [typed, setTyped] = useState("");
  const search = useSettled(typed).trim();
  const [tags] = useContentTags();
  const [previewed, setPreviewed] = useState<Asset | null>(null);

  const load = useCallback(
    async (cursor: string | number | null) => {
      const page = await assetsApi.assets(
        { kind: kind === "all" ? null : kind, purpose: null, shipped: null, tag, search: search.length > 0 ? search : null },
        cursor === null ? null : String(cursor),
      );
      return { items: page.assets, next: page.next };
    },
    [kind, tag, search],
  );
  const [state, more, reload] = usePaged(load, ["assets", kind, tag, search], { id: assetId, topics: TOPICS });

  const [removed, removing] = useRemoving(reload);
  const remove = (asset: Asset) => removing(asset.id, () => assetsApi.removeAsset(asset.id));
  const download = (asset: Asset) =>
    void run(async () => {
      const path = await assetsApi.downloadAsset(asset.id);
      done(`Saved ${path.split(/[\\/]/).pop() ?? path} to Downloads.`);
    });

  return (
    <div data-view="assets" className="mx-auto flex w-full max-w-[56rem] flex-col gap-4 px-6 py-6 @max-[44em]/view:px-3">
      <div className="flex flex-wrap items-center gap-2">
        <KindChoice label="Kinds of assets" kinds={KINDS} value={kind} onChange={setKind} />
        <span className="flex-1" />
        <TagChoice tags={tags.state === "ready" ? tags.data : []} value={tag} onChange={setTag} />
        <SearchBox label="Search assets" value={typed} onChange={setTyped} />
      </div>
      <ListState state={state.state} what="your library" />
      {state.state === "ready" && (
        <AssetList
          assets={state.items.filter((asset) => !removed.has(asset.id))}
          empty={emptyLibrary(kind, tag !== null || search.length > 0)}
          onOpen={setPreviewed}
          onDownload={download}
          onRemove={(asset) => void remove(asset)}
        />
      )}
      {state.state === "ready" && state.next !== null && <MoreSentinel next={state.next} more={more} />}
      {previewed && <FilePreview file={previewed} onClose={() => setPreviewed(null)} />}
    </div>
  );
}

type RowActions = { onOpen: (asset: Asset) => void; onDownload: (asset: Asset) => void; onRemove: (asset: Asset) => void };

function AssetList({ assets, empty, ...actions }: { assets: Asset[]; empty: { title: string; text: string } } & RowActions) {
  if (assets.length === 0)
    return (
      <div className="flex flex-col items-center gap-1 px-6 py-16 text-center">
        <p className="text-body-md font-medium text-ink">{empty.title}</p>
        <p className="max-w-md text-ui text-mute">{empty.text}</p>
      </div>
    );
  return (
    <div className="flex flex-col">
      {groupByDate(assets, (asset) => asset.createdAt).map(({ group, items }) => (
        <section key={group} aria-label={group}>
          <GroupHeading name={group} count={items.length} />
          <ul>
            {items.map((asset) => (
              <AssetRow key={asset.id} asset={asset} {...actions} />
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}

export function typeIcon(mime: string): IconName {
  if (mime.startsWith("image/")) return "image";
  if (mime.startsWith("video/")) return "video";
  return "file";
}

function Thumb({ asset }: { asset: Asset }) {
  const [broken, setBroken] = useState(false);
  if (asset.kind === "image" && !broken)
    return <img src={fileAddress(asset.id)} alt={asset.alt ?? asset.name} onError={() => setBroken(true)} className="size-8 rounded object-cover" />;
  return (
    <span className="inline-flex size-8 items-center justify-center rounded bg-hairline-soft text-mute">
      <Icon name={asset.kind === "image" ? "image" : typeIcon(asset.mime)} />
    </span>
  );
}

function AssetRow({ asset, onOpen, onDownload, onRemove }: { asset: Asset } & RowActions) {
  return (
    <li
      data-asset={asset.id}
      className="group flex cursor-pointer items-center gap-3 rounded-md px-2 py-1.5 hover:bg-hairline-soft narrow-wrap"
      onClick={(event) => {
        if ((event.target as HTMLElement).closest("button, input, [role=menu], [role=listbox], [role=dialog]")) return;
        onOpen(asset);
      }}
    >
      <Thumb asset={asset} />
      <span className="min-w-0 flex-1 narrow-text">
        <span className="block truncate text-ui text-ink narrow-lines">{asset.name}</span>
        {asset.note && <span className="block truncate text-body-sm text-mute">{asset.note}</span>}
      </span>
      {asset.tags.length > 0 && (
        <span className="flex gap-1">
          {asset.tags.map((tag) => (
            <span key={tag.id} className="rounded-full bg-hairline-soft px-2 text-body-sm text-ink">{tag.name}</span>
          ))}
        </span>
      )}
      <span className="text-body-sm text-mute">{PURPOSES[asset.purpose]}</span>
      <span className="w-16 text-end text-body-sm text-mute tabular-nums">{fileSize(asset.bytes)}</span>
      <span className="w-14 text-end text-body-sm text-mute">{shortDate(asset.createdAt)}</span>
      <span className="flex items-center gap-1 opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
        <ContentTagPicker
          size="sm"
          chosen={asset.tags.map((tag) => tag.id)}
          onChange={(tagIds) => assetsApi.updateAsset(asset.id, { name: null, purpose: null, shipped: null, note: null, alt: null, tagIds })}
        />
        <ActionsMenu
          label={`${asset.name} actions`}
          actions={[
            { label: "Preview", icon: "eye", onClick: () => onOpen(asset) },
            { label: "Download", icon: "download", onClick: () => onDownload(asset) },
            {
              label: "Delete",
              icon: "trash",
              danger: true,
              disabled: asset.inUse ? DELETE_REASONS[asset.inUse] : undefined,
              onClick: () => onRemove(asset),
            },
          ]}
        />
      </span>
    </li>
  );
}
