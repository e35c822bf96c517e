import { createContext, useContext } from "react";
import type { LoadState } from "../ipc/hooks";
import type { Member, Standing, Status } from "../ipc/generated";
import type { ShowItem } from "../ipc/show";
import type { Navigation, Section } from "../lib/navigation";

export type Quote = { text: string; title: string; kind?: string; id?: string };

/** What every view reads without fetching it again. */
export type WindowValues = {
  account: Standing;
  reloadAccount: () => Promise<void>;
  members: Member[];
  status: LoadState<Status>;
  reloadStatus: () => Promise<void>;
  advanced: boolean;
  navigation: Navigation;
  go: (section: Section, page?: string | null, view?: string | null) => void;
  /** Opens the agent, optionally with a draft and a proposal. */
  openAgent: (draft?: { text?: string; proposal?: string; quote?: Quote }) => void;
  /** An item another part of the page asked to show, until its view takes it. */
  shown: ShowItem | null;
  takeShown: () => ShowItem | null;
};

export const WindowContext = createContext<WindowValues | null>(null);

export function useWindow(): WindowValues {
  const values = useContext(WindowContext);
  if (!values) throw new Error("useWindow outside the working screens");
  return values;
}
