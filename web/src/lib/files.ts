// Server files reach the page only through the application's own scheme, which adds the token.

export function fileAddress(path: string, query?: Record<string, string | number>): string {
  const encoded = path.split("/").map(encodeURIComponent).join("/");
  const search = query
    ? `?${Object.entries(query).map(([k, v]) => `${encodeURIComponent(k)}=${encodeURIComponent(String(v))}`).join("&")}`
    : "";
  return `quorvel://localhost/${encoded}${search}`;
}

export function pictureAddress(userId: string, pictureAt: number | null): string | null {
  return pictureAt === null ? null : fileAddress(`pictures/${userId}`, { v: pictureAt });
}
