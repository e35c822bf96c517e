export default function ScheduledPage() {
  return <div data-view="scheduled" />;
}
