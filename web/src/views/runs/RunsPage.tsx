export default function RunsPage() {
  return <div data-view="runs" />;
}
