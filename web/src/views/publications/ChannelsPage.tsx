export default function ChannelsPage() {
  return <div data-view="channels" />;
}
