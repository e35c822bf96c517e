export default function RefsPage() {
  return <div data-view="refs" />;
}
