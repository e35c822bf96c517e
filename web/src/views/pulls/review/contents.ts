import { githubApi } from "../../../api/github";

// Whole files are fetched once per commit and path for drawings, colouring and moved annotations.
const files = new Map<string, Promise<string | null>>();

/** A file's text at a commit, or null when the commit has no such file; a failed fetch is tried again next time. */
export function fileAt(repositoryId: string, path: string, commit: string): Promise<string | null> {
  const key = `${repositoryId}\u0000${commit}\u0000${path}`;
  let known = files.get(key);
  if (!known) {
    known = githubApi.repositoryContent(repositoryId, path, commit).then((content) => content.text);
    known.catch(() => files.delete(key));
    files.set(key, known);
  }
  return known;
}
