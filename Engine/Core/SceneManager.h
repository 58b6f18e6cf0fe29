#pragma once
// Scenes by build index (0 = boot, 1..55 = levels), each made by a registered builder.
// Loading destroys every object except templates and those marked DontDestroyOnLoad, with
// their routines and tweens, then runs the builder; Awake/OnEnable of everything the
// builder created run after it returns, in creation order.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class AsyncOperation {
 public:
  // 0 .. 0.9 while loading, 1 once the scene is active.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  int buildIndex() const { return buildIndex_; }

 private:
  friend class Engine;
  int buildIndex_ = -1;
  int framesLeft_ = 0;
  float progress_ = 0.f;
  bool done_ = false;
};

class SceneManager {
 public:
  static void RegisterScene(int buildIndex, std::string name, std::function<void()> builder);
  // Takes effect at the end of this frame. An unknown index is logged and ignored.
  static void LoadScene(int buildIndex);
  // Loads over a few frames; the caller polls the operation once per frame. nullptr for
  // an unknown index.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  // -1 before the first load.
  static int GetActiveSceneBuildIndex();
  static std::string GetActiveSceneName();
  // One more than the highest registered build index.
  static int sceneCountInBuildSettings();
};

}  // namespace engine
