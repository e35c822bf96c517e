export default function ProjectsPage() {
  return <div data-view="projects" />;
}
