export default function SchedulesPage() {
  return <div data-view="schedules" />;
}
