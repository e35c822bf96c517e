export default function InsightsPage() {
  return <div data-view="insights" />;
}
