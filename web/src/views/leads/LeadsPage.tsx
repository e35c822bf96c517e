export default function LeadsPage() {
  return <div data-view="leads" />;
}
