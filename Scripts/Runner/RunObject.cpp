#include "Scripts/Runner/RunObject.h"

#include <algorithm>
#include <string>

#include "Engine/Core/GameObject.h"
#include "Engine/Log/Log.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/BoxCollider.h"
#include "Scripts/Runner/Gun.h"
#include "Scripts/Sections/GeneralControl.h"

void RunObject::Awake() {
  Claim();
  if (!collider) collider = GetComponent<engine::BoxCollider>();
}

void RunObject::OnDestroy() { Release(); }

void RunObject::Update() {
  if (!canMove) return;
  engine::Transform& tr = transform();
  engine::Vector3 p = tr.position();
  p.x += moveVector.x;
  p.z += moveVector.z * speedFactor;
  if (limitPoint1 && limitPoint2) p.x = std::clamp(p.x, limitPoint2->position().x, limitPoint1->position().x);
  tr.SetPosition(p);
}

void RunObject::GunsFireEnabled(bool active) {
  for (auto& gun : guns) {
    if (gun) gun->FireEnabled(active);
  }
}

void RunObject::SetGunCount(int gunCount1, bool inStart) {
  engine::Log::Info("SetGunCountFunc");
  const int entries = static_cast<int>(guns.size());
  if (gunCount1 <= 0 || gunCount1 == entries) return;
  auto first = std::find_if(guns.begin(), guns.end(), [](const engine::Ref<Gun>& g) { return bool(g); });
  if (first == guns.end()) {
    engine::Log::Warning("SetGunCount: no valid gun in list (count=" + std::to_string(entries) +
                         ", target=" + std::to_string(gunCount1) + ")");
    std::erase_if(guns, [](const engine::Ref<Gun>& g) { return !g; });
    return;
  }
  Gun* templ = first->get();
  if (!collider) collider = GetComponent<engine::BoxCollider>();
  engine::Log::Info("GunCount " + std::to_string(entries));
  engine::Log::Info("gunCount1 " + std::to_string(gunCount1));

  std::vector<Gun*> copies;
  for (int i = 0; i < gunCount1; ++i) {
    engine::GameObject* copy = engine::Instantiate(&templ->gameObject());
    Gun* gun = copy->GetComponent<Gun>();
    gun->SetShootType(templ->shootType);
    copies.push_back(gun);
  }
  for (auto& gun : guns) {
    if (gun) engine::Destroy(&gun->gameObject());
  }
  guns.clear();

  const engine::Vector3 centre = transform().position();
  const float n = static_cast<float>(gunCount1);
  for (int i = 0; i < gunCount1; ++i) {
    engine::Transform& t = copies[i]->transform();
    t.SetParent(&transform());
    t.SetLocalRotation(engine::Quaternion::identity);
    t.SetLocalScale(engine::Vector3::one);
    t.SetPosition(centre + engine::Vector3{kGunSpacing * static_cast<float>(i) - 0.375f * (n - 1.f), 0.f, 0.f});
    copies[i]->FireEnabled(!inStart);
    guns.emplace_back(copies[i]);
  }
  if (collider) {
    engine::Vector3 size = collider->size();
    size.x = kColliderWidthPerGun * n;
    collider->SetSize(size);
  }
  if (GeneralControl* control = GeneralControl::Instance()) control->runGun = copies.front();
}
