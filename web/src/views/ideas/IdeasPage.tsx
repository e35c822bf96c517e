export default function IdeasPage() {
  return <div data-view="ideas" />;
}
