export default function CompaniesPage() {
  return <div data-view="companies" />;
}
