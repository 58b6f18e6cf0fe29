/*
 * Forwards scene calls to the running engine and holds no state itself. Registering and loading go
 * through Engine::Current(), while the queries use CurrentOrNull() and answer -1, an empty name or
 * 0 when no engine runs.
 */
#include "Engine/Core/SceneManager.h"

#include "Engine/Core/Engine.h"
#include "Engine/Core/EngineInternals.h"

namespace engine {

void SceneManager::RegisterScene(int buildIndex, std::string name, std::function<void()> builder) {
  EngineInternals::RegisterScene(Engine::Current(), buildIndex, std::move(name), std::move(builder));
}

void SceneManager::LoadScene(int buildIndex) { EngineInternals::RequestSceneLoad(Engine::Current(), buildIndex, nullptr); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncOperation>();
  // The request gets the operation to report progress through; if it is refused, the operation is
  // dropped and the caller gets nullptr.
  if (!EngineInternals::RequestSceneLoad(Engine::Current(), buildIndex, op)) return nullptr;
  return op;
}

int SceneManager::GetActiveSceneBuildIndex() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->activeSceneIndex() : -1;
}

std::string SceneManager::GetActiveSceneName() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->activeSceneName() : std::string();
}

int SceneManager::sceneCountInBuildSettings() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->sceneCount() : 0;
}

}  // namespace engine
