import { z } from "zod";
import type { Sending } from "../ipc/bridge";
import { call, callRaw } from "../ipc/call";
import {
  AddAssetBytesAnswer,
  AddAssetUrlAnswer,
  AddChosenFileAnswer,
  AssetAnswer,
  AssetChange,
  AssetFilter,
  AssetLinkAnswer,
  AssetsAnswer,
  CancelUploadAnswer,
  ChooseFilesAnswer,
  DownloadAssetAnswer,
  PickAssetsAnswer,
  RemoveAssetAnswer,
  UpdateAssetAnswer,
  UploadAssetBytesAnswer,
} from "../ipc/generated";

type Purpose = "content" | "design-system" | "reference";

// The org's media library. Every change announces `assets`, which tells the page to list it again;
// a tracked upload reports `upload-progress` under the id the page gives it.
export const assetsApi = {
  assets: (filter: z.input<typeof AssetFilter>, from?: string | null) => call(AssetsAnswer, "assets", { filter, from }),
  asset: (id: string) => call(AssetAnswer, "asset", { id }),
  // The file goes in parts, each read as it is sent: the page never holds it whole, and the
  // application sends it on to the server as the parts arrive.
  uploadAssetBytes: (upload: string, file: File, purpose: Purpose, sending: Sending) =>
    callRaw(UploadAssetBytesAnswer, "upload_asset_bytes", file, { name: file.name, mime: file.type, purpose, upload }, { ...sending, alongside: true }),
  cancelUpload: (id: string) => call(CancelUploadAnswer, "cancel_upload", { id }),
  chooseFiles: (media: boolean) => call(ChooseFilesAnswer, "choose_files", { media }),
  addChosenFile: (token: string, purpose: Purpose) => call(AddChosenFileAnswer, "add_chosen_file", { token, purpose }),
  pickAssets: (purpose: Purpose, media: boolean) => call(PickAssetsAnswer, "pick_assets", { purpose, media }),
  addAssetBytes: (file: File, purpose: Purpose) =>
    callRaw(AddAssetBytesAnswer, "add_asset_bytes", file, { name: file.name, mime: file.type, purpose }, { alongside: true }),
  addAssetUrl: (url: string, purpose: Purpose) => call(AddAssetUrlAnswer, "add_asset_url", { url, purpose }),
  downloadAsset: (id: string) => call(DownloadAssetAnswer, "download_asset", { id }),
  updateAsset: (id: string, change: z.input<typeof AssetChange>) => call(UpdateAssetAnswer, "update_asset", { id, change }),
  removeAsset: (id: string) => call(RemoveAssetAnswer, "remove_asset", { id }),
  assetLink: (id: string) => call(AssetLinkAnswer, "asset_link", { id }),
};
