import { Button } from "../../components/buttons";
import { Skeleton } from "../../components/status";
import { ViewerDialog } from "../../components/dialogs";
import { LoadFailure } from "../../components/feedback";
import { Icon } from "../../components/icons";
import { useAction, useLoad } from "../../ipc/hooks";
import { done } from "../../ipc/toasts";
import { fileAddress } from "../../lib/files";
import { assetsApi } from "../../api/assets";
import { detailLine, moreCharacters, previewKind } from "./rules";
import { fetchTextStart } from "./text";
import VideoPlayer from "./VideoPlayer";

export type PreviewedFile = { id: string; name: string; mime: string; bytes: number; alt?: string | null };

/** "Download": saves the library file to the Downloads folder and says where. */
export function DownloadButton({ id, variant = "ghost" }: { id: string; variant?: "primary" | "ghost" }) {
  const [busy, start] = useAction();
  return (
    <Button
      icon="download"
      variant={variant}
      busy={busy}
      title="Saves it to your Downloads folder"
      onClick={() =>
        void start(async () => {
          const path = await assetsApi.downloadAsset(id);
          done(`Saved ${path.split(/[\\/]/).pop() ?? path} to Downloads.`);
        })
      }
    >
      Download
    </Button>
  );
}

/** A library file over the window, shown by its type. */
export function FilePreview({ file, onClose }: { file: PreviewedFile; onClose: () => void }) {
  const detail = detailLine(file.bytes, file.name);
  return (
    <ViewerDialog title={file.name} detail={detail} actions={<DownloadButton id={file.id} />} onClose={onClose}>
      <PreviewBody file={file} detail={detail} />
    </ViewerDialog>
  );
}

function PreviewBody({ file, detail }: { file: PreviewedFile; detail: string }) {
  const address = fileAddress(file.id);
  switch (previewKind(file.mime, file.name)) {
    case "image":
      return <img src={address} alt={file.alt ?? file.name} className="max-h-full max-w-full object-contain" />;
    case "video":
      return (
        <div className="w-full max-w-5xl p-6">
          <VideoPlayer assetId={file.id} label={file.name} look="framed" />
        </div>
      );
    case "audio":
      return <audio src={address} controls autoPlay aria-label={file.name} />;
    case "text":
      return <TextBody id={file.id} />;
    case "none":
      return <NoPreview file={file} detail={detail} />;
  }
}

function TextBody({ id }: { id: string }) {
  const [read] = useLoad(() => fetchTextStart(fileAddress(id)), id, { topics: [] });
  if (read.state === "loading") return <Skeleton label="Loading this file" className="m-6 h-64 w-full max-w-3xl" />;
  if (read.state === "failed")
    return (
      <div className="flex flex-col items-center">
        <p role="alert" className="text-ui text-ink">{read.error}</p>
        <LoadFailure what="this file" />
      </div>
    );
  const { text, rest } = read.data;
  return (
    <pre data-text-preview dir="auto" className="size-full overflow-auto p-6 font-mono text-body-sm whitespace-pre-wrap text-ink">
      {rest > 0 ? `${text}\n\n${moreCharacters(rest)}` : text}
    </pre>
  );
}

function NoPreview({ file, detail }: { file: PreviewedFile; detail: string }) {
  return (
    <div className="flex flex-col items-center gap-2 text-center">
      <span className="text-mute">
        <Icon name="file" size={32} />
      </span>
      <p className="text-section font-medium text-ink">No preview available</p>
      <p className="text-ui text-mute">{detail}</p>
      <DownloadButton id={file.id} variant="primary" />
    </div>
  );
}
