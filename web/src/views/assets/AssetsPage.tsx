export default function AssetsPage() {
  return <div data-view="assets" />;
}
