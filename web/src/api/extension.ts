import { call } from "../ipc/call";
import { DownloadExtensionAnswer, ExtensionVersionsAnswer } from "../ipc/generated";

// The browser extension this copy carries: its versions, and its folder written out for Chrome.
export const extensionApi = {
  versions: () => call(ExtensionVersionsAnswer, "extension_versions"),
  download: () => call(DownloadExtensionAnswer, "download_extension"),
};
