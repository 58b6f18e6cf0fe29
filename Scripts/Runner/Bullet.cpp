#include "Scripts/Runner/Bullet.h"

#include <array>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/TrailRenderer.h"
#include "Scripts/Cubes/CubeSpawner.h"
#include "Scripts/Gates/Gate.h"
#include "Scripts/Runner/BulletShooter.h"
#include "Scripts/Sections/GeneralControl.h"
#include "Scripts/Track/Chest.h"
#include "Scripts/Track/Man.h"
#include "Scripts/Track/Obstacle.h"
#include "Scripts/Utils/GenericObjectPool.h"

namespace {

constexpr float kMinSpeed = 0.00001f;

// A box on the collider or a parent: shot, or collected when it is an open final box.
bool HitCubeSpawner(Bullet& bullet, engine::Collider& other) {
  CubeSpawner* box = other.GetComponentInParent<CubeSpawner>();
  if (box == nullptr) return false;
  if (!box->isFinalCubeSpawner || box->isClosedCube) {
    box->OnHitByBullet(bullet.damageBullet);
  } else {
    box->StackCube();
  }
  return true;
}

// A target found on the collider or a parent takes the damage; without one the contact is
// ignored and the bullet flies on.
template <class Target>
Bullet::Contact HitTarget(Bullet& bullet, engine::Collider& other) {
  Target* target = other.GetComponentInParent<Target>();
  if (target == nullptr) return Bullet::Contact::FliesOn;
  target->OnHitObstacle(bullet.damageBullet);
  return Bullet::Contact::Consumed;
}

// A gate counts the damage towards its value (or its wall); the bullet stops there.
Bullet::Contact HitGate(Bullet& bullet, engine::Collider& other) {
  Gate* gate = other.GetComponentInParent<Gate>();
  if (gate == nullptr) return Bullet::Contact::FliesOn;
  gate->UpdateValue(bullet.damageBullet);
  return Bullet::Contact::Consumed;
}

// A chest counts the damage down; the bullet flies on into what lies behind it.
Bullet::Contact HitChest(Bullet& bullet, engine::Collider& other) {
  if (Chest* chest = other.GetComponentInParent<Chest>()) chest->OnHitChest(bullet.damageBullet);
  return Bullet::Contact::FliesOn;
}

Bullet::Contact HitBulletShooter(Bullet& bullet, engine::Collider& other) {
  BulletShooter* shooter = other.GetComponentInParent<BulletShooter>();
  if (shooter == nullptr) return Bullet::Contact::FliesOn;
  shooter->Shoot(&bullet);
  return Bullet::Contact::TakenOver;
}

// The rules by tag, after the cube-box rule (which goes by component, not tag). A tag with
// no row lets the bullet fly on.
constexpr std::array kContactRules{
    Bullet::ContactRule{"obstacle", &HitTarget<Obstacle>},
    Bullet::ContactRule{"man", &HitTarget<Man>},
    Bullet::ContactRule{"gate", &HitGate},
    Bullet::ContactRule{"chest", &HitChest},
    Bullet::ContactRule{"bulletShooter", &HitBulletShooter},
};

}  // namespace

void Bullet::Awake() {
  meshRenderer = GetComponent<engine::MeshRenderer>();
  rb = GetComponent<engine::Rigidbody>();
  if (!trail) trail = GetComponent<engine::TrailRenderer>();
}

void Bullet::Go(engine::Vector3 speedVector1, float damage, float fireRange,
                std::shared_ptr<engine::Material> bulletMat) {
  speedVector = speedVector1;
  isMove = true;
  const float speed = speedVector.magnitude();
  transform().SetForward(speed > kMinSpeed ? speedVector / speed : engine::Vector3::zero);

  fireRangeBullet = fireRange;
  StopCoroutine(lastRoutine.handle);
  lastRoutine.handle = StartCoroutine(IELifetime(fireRange));

  damageBullet = damage;
  // The shared pool; a scene without one keeps the pool the bullet came from.
  if (GeneralControl* control = GeneralControl::Instance(); control && control->objectPooler) {
    objectPooler = control->objectPooler;
  }
  if (meshRenderer && bulletMat) meshRenderer->SetSharedMaterial(std::move(bulletMat));

  if (rb) {
    rb->SetVelocity(speedVector);
    rb->SetPosition(transform().position());
  }
}

std::shared_ptr<engine::Material> Bullet::currentMaterial() const {
  return meshRenderer ? meshRenderer->sharedMaterial() : nullptr;
}

engine::Routine Bullet::IELifetime(float fireRange) {
  const float speed = speedVector.magnitude();
  // A bullet launched without speed would never reach its range: it goes back at once.
  co_await engine::Wait(speed > kMinSpeed ? fireRange / speed : 0.f);
  // A later launch has restarted the range; its own routine returns the bullet.
  if (fireRangeBullet == fireRange) ReturnToPool();
}

void Bullet::Update() {
  // A dynamic body flies on its velocity; every other bullet moves itself.
  if (!isMove || (rb && !rb->isKinematic())) return;
  engine::Transform& t = transform();
  t.SetPosition(t.position() + speedVector * engine::Time::deltaTime());
}

void Bullet::OnDisable() {
  if (rb) rb->SetVelocity(engine::Vector3::zero);
}

void Bullet::ReturnToPool() {
  // Already parked: a second return would queue it twice and hand it to two guns.
  if (!gameObject().activeSelf()) return;
  StopCoroutine(lastRoutine.handle);
  lastRoutine.handle = {};
  isMove = false;
  if (objectPooler) {
    objectPooler->ReturnToPool(&gameObject());
  } else {
    gameObject().SetActive(false);
  }
}

void Bullet::OnTriggerEnter(engine::Collider& other) {
  // A bullet parked by an earlier contact of this same step hits nothing more.
  if (!gameObject().activeInHierarchy()) return;
  if (HitCubeSpawner(*this, other)) {
    ReturnToPool();
    return;
  }
  Contact result = Contact::FliesOn;
  for (const ContactRule& rule : kContactRules) {
    if (!other.CompareTag(rule.tag)) continue;
    result = rule.apply(*this, other);
    break;
  }
  if (result == Contact::Consumed) ReturnToPool();
}
