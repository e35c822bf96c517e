import { KnowledgeSettings } from "../knowledge/KnowledgeSettings";

export default function AiPage() {
  return (
    <>
      {/* The AI writing, importance and tags sections come first. */}
      <KnowledgeSettings />
    </>
  );
}
