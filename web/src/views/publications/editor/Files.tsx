import { useRef, useState } from "react";
import { Button, IconButton } from "../../../components/buttons";
import { Icon } from "../../../components/icons";
import { MediaPicker } from "../../../editor";
import type { Medium } from "../../../ipc/generated";
import { useLoad } from "../../../ipc/hooks";
import { run } from "../../../ipc/toasts";
import { fileAddress } from "../../../lib/files";
import { assetsApi } from "../../../api/assets";
import { FilePreview, type PreviewedFile } from "../../../domains/assets/FilePreview";
import { contentLibrary } from "../../../domains/assets/library";
import { FAILURES, type UploadRow, type Uploads } from "./uploads";

/** What a saved medium is, once Zezarir has it ready. */
export function mediumKind(medium: Medium): string {
  if (!medium.ready) return "Processing";
  if (medium.kind === "image") return "Image";
  if (medium.kind === "video") return "Video";
  if (medium.kind === "document" && medium.mime === "application/pdf") return "PDF";
  return "File";
}

type Props = {
  media: readonly Medium[];
  waiting: readonly string[];
  rows: readonly UploadRow[];
  uploads: Uploads;
  owner: string;
  onPicked: (assetIds: string[]) => void;
  onRemoveMedium: (mediaId: string) => void;
  onRemoveWaiting: (assetId: string) => void;
};

/** The draft's files: saved media, files waiting for the first save, then uploads on their way. */
export function Files({ media, waiting, rows, uploads, owner, onPicked, onRemoveMedium, onRemoveWaiting }: Props) {
  const [anchor, setAnchor] = useState<DOMRect | null>(null);
  const [previewed, setPreviewed] = useState<PreviewedFile | null>(null);
  const preview = (assetId: string) =>
    void run(async () => {
      const found = await assetsApi.asset(assetId);
      if (found) setPreviewed(found);
    });
  const button = useRef<HTMLSpanElement>(null);
  const choose = () =>
    void run(async () => {
      const chosen = await assetsApi.chooseFiles(false);
      if (chosen.length > 0) uploads.addChosen(owner, chosen);
    });
  return (
    <section aria-label="Files" className="flex flex-col gap-2">
      <h3 className="text-ui font-medium text-ink">Files</h3>
      <ul className="flex flex-col gap-1">
        {media.map((medium) => {
          const name = medium.name ?? "A file";
          return (
            <li key={medium.id} className="flex items-center gap-2 text-ui">
              {medium.kind === "image" && medium.assetId ? (
                <img src={fileAddress(medium.assetId)} alt="" className="size-8 rounded object-cover" />
              ) : (
                <Icon name="file" />
              )}
              <span className="flex min-w-0 flex-1 flex-col">
                <FileName name={name} onOpen={medium.assetId ? () => preview(medium.assetId as string) : null} />
                <span className="text-body-sm text-mute">{mediumKind(medium)}</span>
              </span>
              <IconButton size="sm" icon="close" label={`Remove ${name}`} onClick={() => onRemoveMedium(medium.id)} />
            </li>
          );
        })}
        {waiting.map((assetId) => (
          <WaitingFile key={assetId} assetId={assetId} onOpen={() => preview(assetId)} onRemove={() => onRemoveWaiting(assetId)} />
        ))}
        {rows.map((row) => (
          <UploadLine key={row.id} row={row} uploads={uploads} />
        ))}
      </ul>
      <span ref={button} className="self-start">
        <Button icon="plus" onClick={() => setAnchor(button.current?.getBoundingClientRect() ?? null)}>
          Add files
        </Button>
      </span>
      {previewed && <FilePreview file={previewed} onClose={() => setPreviewed(null)} />}
      {anchor && (
        <MediaPicker
          library={contentLibrary}
          anchor={anchor}
          media={false}
          onClose={() => setAnchor(null)}
          onPick={(embeds) => {
            setAnchor(null);
            onPicked(embeds.map((e) => e.id));
          }}
          onUpload={choose}
        />
      )}
    </section>
  );
}

function FileName({ name, onOpen }: { name: string; onOpen: (() => void) | null }) {
  if (!onOpen) return <span className="truncate text-ink">{name}</span>;
  return (
    <button type="button" className="truncate text-start text-ink hover:underline" onClick={onOpen}>
      {name}
    </button>
  );
}

function WaitingFile({ assetId, onOpen, onRemove }: { assetId: string; onOpen: () => void; onRemove: () => void }) {
  const [asset] = useLoad(() => assetsApi.asset(assetId), assetId, { topics: ["assets"], quiet: true });
  const found = asset.state === "ready" ? asset.data : null;
  const gone = asset.state === "ready" && asset.data === null;
  const name = found?.name ?? "A file";
  return (
    <li className="flex items-center gap-2 text-ui">
      {found?.kind === "image" ? <img src={fileAddress(found.id)} alt="" className="size-8 rounded object-cover" /> : <Icon name="file" />}
      <span className="flex min-w-0 flex-1 flex-col">
        <FileName name={name} onOpen={found ? onOpen : null} />
        <span className="text-body-sm text-mute">{gone ? "Gone from the library" : "Goes in once the draft is saved"}</span>
      </span>
      <IconButton size="sm" icon="close" label={`Remove ${name}`} onClick={onRemove} />
    </li>
  );
}

const STAGE_TEXT = { waiting: "Waiting to upload", uploading: "Uploading", saving: "Saving to your library", attaching: "Adding to the post" } as const;

function UploadLine({ row, uploads }: { row: UploadRow; uploads: Uploads }) {
  const stage = row.stage;
  const failure = stage.stage === "failed" ? FAILURES[stage.reason] : null;
  return (
    <li data-upload={row.name} className="flex flex-col gap-1 text-ui">
      <div className="flex items-center gap-2">
        <Icon name={failure ? "alert" : "upload"} className={failure ? "text-error" : "text-mute"} />
        <span className="flex min-w-0 flex-1 flex-col">
          <span className="truncate text-ink">{row.name}</span>
          <span className={failure ? "text-body-sm text-error" : "text-body-sm text-mute"}>{failure ? failure.short : STAGE_TEXT[stage.stage as keyof typeof STAGE_TEXT]}</span>
        </span>
        {stage.stage !== "attaching" && stage.stage !== "failed" && <IconButton size="sm" icon="close" label={`Stop uploading ${row.name}`} onClick={() => uploads.remove(row.id)} />}
      </div>
      {stage.stage === "uploading" && (
        <progress aria-label={`Uploading ${row.name}`} max={Math.max(1, row.bytes)} value={stage.sent} className="h-1 w-full accent-accent" />
      )}
      {failure && (
        <div className="flex flex-col gap-1 ps-6">
          <p className="text-body-sm text-mute">{failure.long(row)}</p>
          <div className="flex gap-2">
            {failure.retry && <Button onClick={() => uploads.retry(row.id)}>Retry</Button>}
            <Button onClick={() => uploads.remove(row.id)}>Remove</Button>
          </div>
        </div>
      )}
    </li>
  );
}
