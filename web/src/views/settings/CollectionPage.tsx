import { Switch } from "../../components/choices";
import { SettingsBlock, SettingsRow, SettingsSection, WithStatus } from "../../components/layout";
import { useSetting } from "../../ipc/hooks";
import { NumberForm } from "../../components/NumberForm";
import { SecretEditor } from "../../components/SecretEditor";
import { useWindow } from "../../components/window";
import type { Status } from "../../api/status";
import { settingsApi } from "../../api/settings";
import { budgetHelp, runHelp } from "./collection";

const APIFY_HELP =
  "Each run checks your leads one by one, the most active and important first, until its budget is spent; the rest go first in the next run. A lead with nothing new costs $0.001, each new post $0.002. Runs shows how far each run got.";
const TOKEN_HELP =
  "Find it in Apify's console under Settings, then API & Integrations. Runs are billed to that Apify account, within the budget below.";

export default function CollectionPage() {
  return <WithStatus>{(status) => <Collection status={status} />}</WithStatus>;
}

function Collection({ status }: { status: Status }) {
  const { reloadStatus } = useWindow();
  const [budget, setBudget] = useSetting(status.runBudgetCents, settingsApi.setRunBudget, reloadStatus);
  const [autoRun, setAutoRun] = useSetting(status.autoRun, settingsApi.setAutoRun, reloadStatus);
  const [posts, setPosts] = useSetting(status.postsPerLead, settingsApi.setPostsPerLead, reloadStatus);
  const [comments, setComments] = useSetting(status.collectComments, settingsApi.setCollectComments, reloadStatus);
  return (
    <>
      <SettingsSection title="Apify" help={APIFY_HELP}>
        <SettingsBlock label="API token" help={TOKEN_HELP}>
          <SecretEditor label="Apify API token" hint={status.apifyTokenHint} placeholder="apify_api_AbCdEf0123456789AbCdEf0123456789AbCd" save={settingsApi.setApifyToken} changed={reloadStatus} />
        </SettingsBlock>
        <SettingsRow label="Budget per run" help={budgetHelp(budget, status.schedule.length)}>
          <NumberForm label="Budget per run" value={budget} min={0.1} max={50} decimals={2} prefix="$" save={setBudget} />
        </SettingsRow>
      </SettingsSection>
      <SettingsSection title="Runs">
        <SettingsRow label="Run at the scheduled times" help={runHelp(status.schedule)}>
          <Switch label="Run at the scheduled times" checked={autoRun} onChange={(on) => void setAutoRun(on)} />
        </SettingsRow>
        <SettingsRow label="Posts per lead" help="Each run collects at most this many of a lead's latest posts, leaving older ones out. Fewer stretch the budget to more leads.">
          <NumberForm label="Posts per lead" value={posts} min={1} max={30} save={setPosts} />
        </SettingsRow>
        <SettingsRow
          label="Collect comments"
          help="What your leads write under other people's posts. Off by default: each lead's comments are a second check, costing as much as its posts, and most leads rarely comment."
        >
          <Switch label="Collect comments" checked={comments} onChange={(on) => void setComments(on)} />
        </SettingsRow>
      </SettingsSection>
    </>
  );
}
