/*
 * Opens and closes a gun's addition packs as progress crosses evenly spaced thresholds, and marks
 * those thresholds on the upgrade slider. CheckGunAdditionOpening rebuilds the thresholds, then
 * passes every index to SetActiveGunAddition, which swaps the removed objects against the pack. A
 * pack opens part by part in a routine whose handle is kept per index, so a later call can stop
 * it.
 */
#include "Scripts/Runner/Gun.h"

#include <algorithm>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Transform.h"
#include "Engine/Log/LogFormat.h"
#include "Engine/UI/Slider.h"
#include "Scripts/UI/UIManager.h"

void Gun::Start() {
  GunBase::Start();
  UpdateGunAdditionUI();
}

void Gun::UpdateGunAdditionUI() {
  const std::size_t n = additionGunPackObjects.size();
  gunAdditionOpenIndexPoints.clear();
  for (std::size_t i = 1; i <= n; ++i) {
    // Dividing by n + 1 keeps every threshold strictly between 0 and 1: three packs give 0.25, 0.5
    // and 0.75.
    gunAdditionOpenIndexPoints.push_back(static_cast<float>(i) / static_cast<float>(n + 1));
  }
  // A scene without the upgrade display keeps the thresholds only.
  const UIManager* ui = UIManager::Instance();
  const engine::Slider* slider = ui ? ui->gunLevelSlider.get() : nullptr;
  if (slider == nullptr) return;
  const engine::Transform& bar = slider->transform();
  engine::Transform* signs = bar.Find("GunAdditionPointSigns");
  const engine::Transform* start = bar.Find("StartPoint");
  const engine::Transform* end = bar.Find("EndPoint");
  if (signs == nullptr || start == nullptr || end == nullptr) return;
  // All markers are hidden first, so that those left from a larger pack count do not stay visible.
  for (int c = 0; c < signs->childCount(); ++c) signs->GetChild(c)->gameObject().SetActive(false);
  const engine::Vector3 from = start->position(), to = end->position();
  // A display with fewer markers than packs marks the first thresholds only.
  const int shown = std::min(static_cast<int>(n), signs->childCount());
  for (int i = 0; i < shown; ++i) {
    engine::Transform* sign = signs->GetChild(i);
    sign->gameObject().SetActive(true);
    sign->SetPosition(from + (to - from) * gunAdditionOpenIndexPoints[static_cast<std::size_t>(i)]);
  }
}

void Gun::CheckGunAdditionOpening(float progress) {
  UpdateGunAdditionUI();
  for (std::size_t i = 0; i < gunAdditionOpenIndexPoints.size(); ++i) {
    const float t = gunAdditionOpenIndexPoints[i];
    // Called for closed packs too, so falling progress closes a pack again. With three packs,
    // progress 0.6 opens the first two and closes the third.
    SetActiveGunAddition(static_cast<int>(i), progress >= t);
    engine::Log::Info("AdditionPoint " + std::to_string(i) + " " + engine::LogFormat::Float(t));
  }
  engine::Log::Info("Progress " + engine::LogFormat::Float(progress));
}

void Gun::SetActiveGunAddition(int index, bool active) {
  if (index < 0 || index >= static_cast<int>(additionGunPackObjects.size())) return;
  // The removed list may be shorter than the pack list; a pack without a counterpart just opens on
  // its own.
  if (engine::GameObject* removed =
          index < static_cast<int>(removedGunObjects.size()) ? removedGunObjects[index].get() : nullptr) {
    removed->SetActive(!active);
    for (int c = 0; c < removed->transform().childCount(); ++c) {
      removed->transform().GetChild(c)->gameObject().SetActive(!active);
    }
  }
  engine::GameObject* pack = additionGunPackObjects[index].get();
  if (pack == nullptr) return;
  // Sized for all packs before any handle is stored, since growing the vector copies the slots and
  // a copied RoutineSlot starts without its handle.
  if (additionOpenings_.size() < additionGunPackObjects.size()) additionOpenings_.resize(additionGunPackObjects.size());
  RoutineSlot& opening = additionOpenings_[static_cast<std::size_t>(index)];
  // A pack closed while its parts are still appearing stays closed; one opened again goes
  // on from the parts already shown.
  StopCoroutine(opening.handle);
  opening.handle = {};
  // On an inactive gun the parts all appear at once through the loop below instead of one by one.
  if (active && gameObject().activeInHierarchy()) {
    opening.handle = StartCoroutine(IEOpenAddition(index));
    return;
  }
  for (int c = 0; c < pack->transform().childCount(); ++c) {
    pack->transform().GetChild(c)->gameObject().SetActive(active);
  }
}

engine::Routine Gun::IEOpenAddition(int index) {
  engine::Ref<engine::GameObject> pack = additionGunPackObjects[index];
  // The pack and its child count are checked again after each wait, as either may have changed
  // meanwhile.
  for (int c = 0; pack && c < pack->transform().childCount(); ++c) {
    engine::GameObject& part = pack->transform().GetChild(c)->gameObject();
    // Parts already visible cost no wait, which lets a restarted opening catch up immediately.
    if (!part.activeSelf()) {
      part.SetActive(true);
      engine::Log::Info("AdditionOpen");
      co_await engine::Wait(0.25f);
    }
  }
}
