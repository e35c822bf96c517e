import { z } from "zod";
import { call } from "../ipc/call";
import {
  AddPublicationMediumAnswer,
  AddZezarirKeyAnswer,
  ChannelsAnswer,
  CheckPublicationAnswer,
  CheckPublicationArguments,
  DeletePublicationAnswer,
  DeleteZezarirKeyAnswer,
  DraftPublicationAnswer,
  DraftPublicationArguments,
  PublicationAnswer,
  PublicationsAnswer,
  PublicationsArguments,
  PublishNowAnswer,
  RemovePublicationMediumAnswer,
  SchedulePublicationAnswer,
  SetChannelOwnerAnswer,
  SetChannelOwnerArguments,
  SetZezarirAccountOwnerAnswer,
  SetZezarirPlatformAnswer,
  SyncZezarirKeyAnswer,
  UnschedulePublicationAnswer,
  UpdatePublicationAnswer,
  UpdatePublicationArguments,
  UpdateZezarirKeyAnswer,
  UpdateZezarirKeyArguments,
  ZezarirAccountsAnswer,
  ZezarirAccountsArguments,
  ZezarirConnectionsAnswer,
  ZezarirKeysAnswer,
} from "../ipc/generated";

type Args<T extends z.ZodType> = z.input<T>;
type Owner = Args<typeof SetChannelOwnerArguments>["owner"];

// The org's publications, the channels they go out on, and the publishing service's accounts and keys.
// Each write announces its topics (`publications`, `channels`, `settings`), which tell the page to read again.
export const publicationsApi = {
  publications: (
    status: Args<typeof PublicationsArguments>["status"],
    span?: Args<typeof PublicationsArguments>["span"],
    from?: string | null,
  ) => call(PublicationsAnswer, "publications", { status, span, from }),
  publication: (id: string) => call(PublicationAnswer, "publication", { id }),
  draftPublication: (draft: Args<typeof DraftPublicationArguments>["draft"]) =>
    call(DraftPublicationAnswer, "draft_publication", { draft }),
  updatePublication: (id: string, change: Args<typeof UpdatePublicationArguments>["change"]) =>
    call(UpdatePublicationAnswer, "update_publication", { id, change }),
  deletePublication: (id: string) => call(DeletePublicationAnswer, "delete_publication", { id }),
  addPublicationMedium: (id: string, assetId: string) =>
    call(AddPublicationMediumAnswer, "add_publication_medium", { id, assetId }),
  removePublicationMedium: (id: string, mediaId: string) =>
    call(RemovePublicationMediumAnswer, "remove_publication_medium", { id, mediaId }),
  schedulePublication: (id: string, at: number) => call(SchedulePublicationAnswer, "schedule_publication", { id, at }),
  unschedulePublication: (id: string) => call(UnschedulePublicationAnswer, "unschedule_publication", { id }),
  publishNow: (id: string) => call(PublishNowAnswer, "publish_now", { id }),
  checkPublication: (asked: Args<typeof CheckPublicationArguments>["asked"]) =>
    call(CheckPublicationAnswer, "check_publication", { asked }),

  channels: () => call(ChannelsAnswer, "channels", {}),
  setChannelOwner: (channel: string, owner: Owner) => call(SetChannelOwnerAnswer, "set_channel_owner", { channel, owner }),

  zezarirConnections: () => call(ZezarirConnectionsAnswer, "zezarir_connections", {}),
  zezarirAccounts: (filter: Args<typeof ZezarirAccountsArguments>["filter"]) =>
    call(ZezarirAccountsAnswer, "zezarir_accounts", { filter }),
  setZezarirAccountOwner: (id: string, owner: Owner) =>
    call(SetZezarirAccountOwnerAnswer, "set_zezarir_account_owner", { id, owner }),
  setZezarirPlatform: (platformId: string) => call(SetZezarirPlatformAnswer, "set_zezarir_platform", { platformId }),
  zezarirKeys: () => call(ZezarirKeysAnswer, "zezarir_keys", {}),
  addZezarirKey: (name: string, key: string) => call(AddZezarirKeyAnswer, "add_zezarir_key", { name, key }),
  updateZezarirKey: (id: string, change: Args<typeof UpdateZezarirKeyArguments>["change"]) =>
    call(UpdateZezarirKeyAnswer, "update_zezarir_key", { id, change }),
  deleteZezarirKey: (id: string) => call(DeleteZezarirKeyAnswer, "delete_zezarir_key", { id }),
  syncZezarirKey: (id: string) => call(SyncZezarirKeyAnswer, "sync_zezarir_key", { id }),
};
