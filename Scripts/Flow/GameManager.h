/*
 * Counts money in memory and writes it to the saved keys later: UpdateMoney sets moneyDirty,
 * Update flushes once SaveInterval has passed, and pause, quit and destroy flush what is still
 * pending. GameEnd stops the counting, flushes immediately and shows the success or fail panel a
 * second later from a coroutine. Awake has to run before other objects subscribe, because it
 * clears both static events.
 */
#pragma once
// The game session of one level scene: money (with its buffered writes), the level start and
// end, the shared effect pools and the no-connection panel.
#include "Engine/Core/Behaviour.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Routine.h"
#include "Scripts/Utils/GenericObjectPool.h"
#include "Scripts/Utils/SceneSingleton.h"

namespace engine {
class Feedback;
class Text;
}


class GameManager : public engine::Behaviour, public SceneSingleton<GameManager> {
 public:
  static constexpr float SaveInterval = 2.5f;

  engine::Ref<engine::GameObject> canvas;
  engine::Ref<engine::GameObject> canvasWorld;
  engine::Ref<engine::GameObject> successPanel;
  engine::Ref<engine::GameObject> failPanel;
  engine::Ref<engine::GameObject> cubeUp3StarObjPrefab;
  engine::Ref<engine::GameObject> cubeUp4StarObjPrefab;
  engine::Ref<engine::GameObject> closedBoxBarPrefab;
  engine::Ref<engine::GameObject> wallBarObjPrefab;
  engine::Ref<engine::GameObject> mergeCubeEffect1Prefab;
  engine::Ref<engine::GameObject> mergeCubeEffect2Prefab;
  engine::Ref<engine::GameObject> stackEffect;
  engine::Ref<engine::GameObject> hitObstaclePunishmentTextObjPrefab;
  // Static, so subscriptions outlive a scene until the next Awake clears them; one made before
  // that Awake is lost.
  inline static engine::OwnedEvent<GameManager> onUpdateMoney;
  inline static engine::OwnedEvent<GameManager> onLevelFinished;
  // The screen pulse of a merge.
  engine::Ref<engine::Feedback> lensDistortionMMEffect;
  // GameEnd sets this first; from then on UpdateMoney returns at once and late gains do not count.
  bool levelEnd = false;
  bool levelSuccess = false;
  bool levelFail = false;
  bool hasWatchedRewardedAd = false;
  float allMoney = 0.f;
  float levelScore = 0.f;
  float allScore = 0.f;
  engine::Ref<engine::Text> allMoneyText;
  bool moneyDirty = false;
  float lastSaveTime = 0.f;

  GameManager() = default;
  GameManager(const GameManager&) = default;
  ~GameManager() override = default;

  GenericObjectPool* MergeEffect1Pool() const { return mergeEffect1Pool.get(); }
  GenericObjectPool* MergeEffect2Pool() const { return mergeEffect2Pool.get(); }

  // Negative amounts lower allMoney only: +50 followed by -20 adds 30 to allMoney but 50 to
  // levelScore and allScore.
  void UpdateMoney(float moneyAmount);
  void GameEnd(bool hasWon);
  // Null when the level has no penalty-text template.
  engine::GameObject* GetPunishmentTextFromPool(engine::Transform* parent);
  void ReturnPunishmentTextToPool(engine::GameObject* obj);
  void CheckInternetConnection();
  // Leaves moneyDirty and lastSaveTime alone; Update resets both after its call.
  void FlushMoneyToPlayerPrefs();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void GameStart();
  engine::Routine IELevelSuccess();
  engine::Routine IELevelFail();
  // Gives null for a null template, so a scene without that prefab simply has no such pool.
  GenericObjectPool* CreatePool(const char* name, engine::GameObject* templ, int prewarm);

  engine::Ref<GenericObjectPool> punishmentTextPool;
  engine::Ref<GenericObjectPool> mergeEffect1Pool;
  engine::Ref<GenericObjectPool> mergeEffect2Pool;
};
