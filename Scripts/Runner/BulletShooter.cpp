/*
 * Turns one incoming bullet into a volley: the caught bullet leaves from the first usable port,
 * and bullets drawn from the pool leave from the others. Start fills the port list from the
 * children of porstTr, and Shoot depends on that list. Catching and the scale pulse each have
 * their own flag, lowered on use and raised again by a timed routine, so the two cool down
 * independently.
 */
#include "Scripts/Runner/BulletShooter.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Tween.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/Physics.h"
#include "Scripts/Runner/Bullet.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Utils/GenericObjectPool.h"

void BulletShooter::Awake() {
  if (!boxCollider) boxCollider = GetComponent<engine::BoxCollider>();
}

void BulletShooter::Start() {
  shootPorts.clear();
  if (!porstTr) return;
  for (int i = 0; i < porstTr->childCount(); ++i) shootPorts.emplace_back(porstTr->GetChild(i));
}

void BulletShooter::Shoot(Bullet* bullet) {
  if (bullet == nullptr) return;
  // A bullet arriving during the cooldown is not split; it goes straight back to the pool.
  if (canShoot) {
    ReEmit(*bullet);
  } else {
    bullet->ReturnToPool();
  }
  if (canHitAnim) Pulse();
}

void BulletShooter::ReEmit(Bullet& bullet) {
  // These values are copied before the loop because the first launch reuses this very bullet.
  const float speed = bullet.speedVector.magnitude();
  const float damage = bullet.damageBullet;
  const float range = bullet.fireRangeBullet;
  const auto material = bullet.currentMaterial();
  GenericObjectPool* pool = bullet.objectPooler.get();
  if (pool == nullptr) {
    if (GeneralControl* control = GeneralControl::Instance()) pool = control->objectPooler.get();
  }
  bool reused = false;
  for (const auto& port : shootPorts) {
    if (!port) continue;
    Bullet* out = nullptr;
    if (!reused) {
      out = &bullet;
      reused = true;
    } else if (engine::GameObject* go = pool ? pool->GetPooled(nullptr) : nullptr) {
      out = go->GetComponent<Bullet>();
      go->SetActive(true);
      if (out) out->objectPooler = pool;
      // Born inside the shooter: it must not be caught again on its way out.
      if (auto* c = go->GetComponent<engine::Collider>(); c && boxCollider) engine::Physics::IgnoreCollision(*c, *boxCollider);
    }
    // A port is skipped when the pool has nothing to give. With three ports and one pooled bullet
    // left, two bullets leave.
    if (out == nullptr) continue;
    out->transform().SetPosition(port->position());
    // The range counts again from the port.
    out->Go(port->forward().normalized() * speed, damage, range, material);
  }
  // A shooter without ports has nowhere to send the bullet.
  if (!reused) bullet.ReturnToPool();
  canShoot = false;
  StartCoroutine(IECooldown());
}

void BulletShooter::Pulse() {
  canHitAnim = false;
  engine::Transform& t = transform();
  // Read while no other pulse can start, so a rapid second hit does not take a half-grown scale as
  // the rest size.
  firstScaleBeforeHit = t.localScale();
  using Axis = engine::Tween& (*)(engine::Transform&, float, float);
  constexpr Axis axes[] = {&engine::Tweens::ScaleX, &engine::Tweens::ScaleY, &engine::Tweens::ScaleZ};
  const float rest[] = {firstScaleBeforeHit.x, firstScaleBeforeHit.y, firstScaleBeforeHit.z};
  for (int i = 0; i < 3; ++i) {
    const Axis axis = axes[i];
    const float to = rest[i];
    axis(t, to + kPulseGrowth, kPulseHalfTime).OnComplete([this, axis, to] { axis(transform(), to, kPulseHalfTime); });
  }
  StartCoroutine(IEPulseCooldown());
}

engine::Routine BulletShooter::IECooldown() {
  co_await engine::Wait(kShootCooldown);
  canShoot = true;
}

engine::Routine BulletShooter::IEPulseCooldown() {
  // Two halves of 0.1 s, growing and shrinking, make the 0.2 s before the next pulse.
  co_await engine::Wait(2.f * kPulseHalfTime);
  canHitAnim = true;
}
