// The upload manager the whole page shares, on the asset commands, hearing `upload-progress`.
import { listen } from "../../../ipc/bridge";
import { assetsApi } from "../../../api/assets";
import { publicationsApi } from "../../../api/publications";
import { UNSAVED_PREFIX } from "./queue";
import { Uploads, UploadProgress } from "./uploads";

let shared: Uploads | null = null;

export function theUploads(): Uploads {
  if (shared) return shared;
  const uploads = new Uploads(
    {
      upload: (id, file, sending) => assetsApi.uploadAssetBytes(id, file, "content", sending),
      addChosen: (token) => assetsApi.addChosenFile(token, "content"),
      cancel: (id) => assetsApi.cancelUpload(id),
      newId: () => crypto.randomUUID(),
    },
    // A saved draft whose page was closed still gets its file; an unsaved one is gone with its page.
    async (owner, asset) => {
      if (!owner.startsWith(UNSAVED_PREFIX)) await publicationsApi.addPublicationMedium(owner, asset.id);
    },
  );
  listen("upload-progress", (payload) => {
    const parsed = UploadProgress.safeParse(payload);
    if (parsed.success) uploads.progress(parsed.data);
  });
  shared = uploads;
  return uploads;
}
