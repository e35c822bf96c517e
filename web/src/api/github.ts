import { call } from "../ipc/call";
import {
  AddRepositoryAnswer,
  type NewLayer,
  RemoveRepositoryAnswer,
  RepositoriesAnswer,
  RepositoryContentAnswer,
  RepositoryLayersAnswer,
  SetGithubTokenAnswer,
  SetRepositoryLayersAnswer,
  UpdateRepositoryAnswer,
} from "../ipc/generated";

// The org's GitHub repositories, each named by a reference (owner/name, or its address on GitHub),
// their layers base first, a file at a commit, and the GitHub token, which never comes back. Every
// change announces `settings`.
export const githubApi = {
  repositories: () => call(RepositoriesAnswer, "repositories"),
  addRepository: (repository: string, description: string, context: string | null = null) =>
    call(AddRepositoryAnswer, "add_repository", { repository, description, context }),
  updateRepository: (repository: string, description: string, context: string | null = null) =>
    call(UpdateRepositoryAnswer, "update_repository", { repository, description, context }),
  removeRepository: (repository: string) => call(RemoveRepositoryAnswer, "remove_repository", { repository }),
  // An empty token removes the saved one.
  setGithubToken: (token: string) => call(SetGithubTokenAnswer, "set_github_token", { token }),
  repositoryLayers: (repository: string) => call(RepositoryLayersAnswer, "repository_layers", { repository }),
  // The whole new list: a layer sent with its id keeps it, one without is added, one left out is removed.
  setRepositoryLayers: (repository: string, layers: NewLayer[]) =>
    call(SetRepositoryLayersAnswer, "set_repository_layers", { repository, layers }),
  repositoryContent: (repositoryId: string, path: string, commit: string) =>
    call(RepositoryContentAnswer, "repository_content", { repositoryId, path, commit }),
};
