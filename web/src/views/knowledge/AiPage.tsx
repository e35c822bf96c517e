import { AiWritingSettings } from "../settings/AiWritingSettings";

// Settings › AI. The knowledge folder and the AI engine sections come after these.
export default function AiPage() {
  return <AiWritingSettings />;
}
