// Which desktop the window runs on, read from the web view's user agent: Windows when it names
// Windows, Linux when it names Linux or X11, else macOS.

export type Platform = "windows" | "mac" | "linux";

export function platformOf(userAgent: string = typeof navigator === "undefined" ? "" : navigator.userAgent): Platform {
  if (/Windows/.test(userAgent)) return "windows";
  if (/Linux|X11/.test(userAgent)) return "linux";
  return "mac";
}

/** What the platform calls the program that shows folders. */
export function fileManagerName(platform: Platform = platformOf()): string {
  if (platform === "mac") return "Finder";
  if (platform === "windows") return "File Explorer";
  return "the file manager";
}
