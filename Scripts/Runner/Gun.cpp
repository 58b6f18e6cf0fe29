#include "Scripts/Runner/Gun.h"

#include <algorithm>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Transform.h"
#include "Engine/Log/LogFormat.h"

void Gun::UpdateGunAdditionPoints() {
  const std::size_t n = additionGunPackObjects.size();
  gunAdditionOpenIndexPoints.clear();
  for (std::size_t i = 1; i <= n; ++i) {
    gunAdditionOpenIndexPoints.push_back(static_cast<float>(i) / static_cast<float>(n + 1));
  }
}

void Gun::CheckGunAdditionOpening(float progress) {
  UpdateGunAdditionPoints();
  for (std::size_t i = 0; i < gunAdditionOpenIndexPoints.size(); ++i) {
    const float t = gunAdditionOpenIndexPoints[i];
    SetActiveGunAddition(static_cast<int>(i), progress >= t);
    engine::Log::Info("AdditionPoint " + std::to_string(i) + " " + engine::LogFormat::Float(t));
  }
  engine::Log::Info("Progress " + engine::LogFormat::Float(progress));
}

void Gun::SetActiveGunAddition(int index, bool active) {
  if (index < 0 || index >= static_cast<int>(additionGunPackObjects.size())) return;
  if (engine::GameObject* removed =
          index < static_cast<int>(removedGunObjects.size()) ? removedGunObjects[index].get() : nullptr) {
    removed->SetActive(!active);
    for (int c = 0; c < removed->transform().childCount(); ++c) {
      removed->transform().GetChild(c)->gameObject().SetActive(!active);
    }
  }
  engine::GameObject* pack = additionGunPackObjects[index].get();
  if (pack == nullptr) return;
  if (active && gameObject().activeInHierarchy()) {
    StartCoroutine(IEOpenAddition(index));
    return;
  }
  for (int c = 0; c < pack->transform().childCount(); ++c) {
    pack->transform().GetChild(c)->gameObject().SetActive(active);
  }
}

engine::Routine Gun::IEOpenAddition(int index) {
  engine::Ref<engine::GameObject> pack = additionGunPackObjects[index];
  for (int c = 0; pack && c < pack->transform().childCount(); ++c) {
    engine::GameObject& part = pack->transform().GetChild(c)->gameObject();
    if (!part.activeSelf()) {
      part.SetActive(true);
      engine::Log::Info("AdditionOpen");
      co_await engine::Wait(0.25f);
    }
  }
}
