export default function PublishedPage() {
  return <div data-view="published" />;
}
