export default function DraftsPage() {
  return <div data-view="drafts" />;
}
