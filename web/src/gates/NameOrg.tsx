import { TextButton } from "../components/buttons";
import { useAction } from "../ipc/hooks";
import { accountApi } from "../api/account";
import { GateFrame } from "./GateFrame";
import { CreateOrgForm } from "./OrgForms";

export function NameOrgScreen({ email }: { email: string }) {
  const [busy, act] = useAction();
  return (
    <GateFrame title="Name your org" help="Quorvel works in an org: your team, its leads and its LinkedIn accounts. You'll be its admin.">
      <CreateOrgForm label="Org name" />
      <div className="border-t border-hairline pt-3 text-ui text-mute">
        Signed in as <bdi>{email}</bdi> ·{" "}
        <TextButton disabled={busy} onClick={() => void act(() => accountApi.signOut())}>
          Sign out
        </TextButton>
      </div>
    </GateFrame>
  );
}
