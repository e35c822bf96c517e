export default function StrategyPage() {
  return <div data-view="strategy" />;
}
