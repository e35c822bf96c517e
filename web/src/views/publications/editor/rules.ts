// The draft editor's rules that need no screen: what a save sends, the save mark, titles, channel
// names and the platforms' looks, and the part of a text a platform does not keep.
import type { Channel, NewPublication, Platform, Publication, PublicationChange, PublicationsStatus } from "../../../ipc/generated";
import type { DraftSeed } from "../../../domains/publications/seed";

/** What the editor shows and the member changes. */
export type Written = { content: string; channels: string[]; firstComment: string };

export function writtenOf(saved: Publication | null, seed: DraftSeed | null): Written {
  if (saved) return { content: saved.content, channels: [...saved.channels], firstComment: saved.firstComment ?? "" };
  return { content: seed?.content ?? "", channels: [], firstComment: "" };
}

const blank = (text: string) => text.trim().length === 0;

export function sameSet(a: readonly string[], b: readonly string[]): boolean {
  const left = new Set(a);
  const right = new Set(b);
  return left.size === right.size && [...left].every((x) => right.has(x));
}

/**
 * What a later save sends: only what changed, never a blank text nor an empty set of channels;
 * null when nothing did.
 */
export function changeOf(saved: Publication, written: Written): PublicationChange | null {
  const content = !blank(written.content) && written.content !== saved.content ? written.content : null;
  const channels = written.channels.length > 0 && !sameSet(written.channels, saved.channels) ? [...written.channels] : null;
  const comment = written.firstComment.trim();
  const firstComment = comment !== (saved.firstComment ?? "").trim() ? comment : null;
  if (content === null && channels === null && firstComment === null) return null;
  return { content, channels, firstComment, refIds: null, tagIds: null };
}

/** The first save: only with text and a channel. */
export function firstDraftOf(written: Written, seed: DraftSeed, tagIds: readonly string[], waiting: readonly string[]): NewPublication | null {
  if (blank(written.content) || written.channels.length === 0) return null;
  const comment = written.firstComment.trim();
  return {
    content: written.content,
    channels: [...written.channels],
    firstComment: comment.length > 0 ? comment : null,
    ideaId: seed.ideaId,
    refIds: [...seed.refIds],
    tagIds: [...tagIds],
    assetIds: [...waiting],
  };
}

/** Whether the written fields hold something the saved record does not. */
export function unsaved(saved: Publication | null, written: Written): boolean {
  return saved ? changeOf(saved, written) !== null : !blank(written.content) && written.channels.length > 0;
}

export type SaveMark = "Saving…" | "Saved" | "Pick a channel to save it" | "Write something to save it" | "Not saved yet";

export function saveMark(running: number, saved: boolean, written: Written): SaveMark {
  if (running > 0) return "Saving…";
  if (saved) return "Saved";
  if (written.channels.length === 0) return "Pick a channel to save it";
  if (blank(written.content)) return "Write something to save it";
  return "Not saved yet";
}

/** The breadcrumb: the text's first line that is not empty. */
export function titleOf(content: string): string {
  const line = content.split("\n").find((l) => l.trim().length > 0);
  return line ? line.trim() : "Untitled";
}

export type Look = "linkedin" | "short" | "picture" | "feed";

export const LOOKS: Record<Platform, Look> = {
  linkedin: "linkedin",
  twitter: "short",
  threads: "short",
  bluesky: "short",
  mastodon: "short",
  instagram: "picture",
  tiktok: "picture",
  youtube: "picture",
  pinterest: "picture",
  facebook: "feed",
  telegram: "feed",
};

export function channelName(channel: Channel): string {
  return channel.displayName || channel.username || channel.platformId;
}

export type ChannelGroup = { platform: Platform; channels: Channel[] };

/** The channels to preview on (all of them when none is chosen), by platform in the order first met. */
export function previewGroups(all: readonly Channel[], chosen: readonly string[]): ChannelGroup[] {
  const shown = chosen.length > 0 ? all.filter((c) => chosen.includes(c.platformId)) : [...all];
  const groups: ChannelGroup[] = [];
  for (const channel of shown) {
    const group = groups.find((g) => g.platform === channel.platform);
    if (group) group.channels.push(channel);
    else groups.push({ platform: channel.platform, channels: [channel] });
  }
  return groups;
}

/** The text split where the platform stops keeping it, counted in code points, not UTF-16 units. */
export function splitAtTakes(text: string, takes: number | null): { kept: string; excess: string } {
  if (takes === null) return { kept: text, excess: "" };
  const points = Array.from(text);
  if (points.length <= takes) return { kept: text, excess: "" };
  return { kept: points.slice(0, takes).join(""), excess: points.slice(takes).join("") };
}

export type StatusName = "Draft" | "Scheduled" | "Going out" | "Published" | "Partly published" | "Failed";

export const STATUS_NAMES: Record<PublicationsStatus, StatusName> = {
  draft: "Draft",
  scheduled: "Scheduled",
  pending: "Going out",
  processing: "Going out",
  published: "Published",
  "partially-published": "Partly published",
  failed: "Failed",
};

/** Drafts and scheduled posts open in the editor; any other opens read-only. */
export function editable(status: PublicationsStatus): boolean {
  return status === "draft" || status === "scheduled";
}

export const NEEDS_TEXT_AND_CHANNEL = "Write something and pick a channel first.";
export const WAIT_FOR_FILES = "Wait for the files to finish uploading.";

export type ScheduleButton =
  | { kind: "none" }
  | { kind: "reschedule"; hint: string; disabled: boolean }
  | { kind: "schedule"; hint: string; disabled: boolean };

/** The scheduling buttons of the top bar, and why one is disabled. */
export function scheduleButton(status: PublicationsStatus, written: Written, uploading: boolean): ScheduleButton {
  if (status === "scheduled") {
    return uploading ? { kind: "reschedule", hint: WAIT_FOR_FILES, disabled: true } : { kind: "reschedule", hint: "Pick another moment, or publish it now.", disabled: false };
  }
  if (status !== "draft") return { kind: "none" };
  if (blank(written.content) || written.channels.length === 0) return { kind: "schedule", hint: NEEDS_TEXT_AND_CHANNEL, disabled: true };
  if (uploading) return { kind: "schedule", hint: WAIT_FOR_FILES, disabled: true };
  return { kind: "schedule", hint: "Pick a moment to send it at, or publish it now.", disabled: false };
}
