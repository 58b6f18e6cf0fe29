// One frame at the game's smallest fixed step (7.5 ms) of a busy scene: 300 dynamic cubes
// settling on a plane and 200 fast kinematic bullets crossing trigger gates, through the
// engine (sync, step, write-back, contact dispatch) and, for comparison, a bare Bullet
// world stepping the same bodies in the same run. Prints the ratio engine / bare at the
// end (the goal is at most 1.3).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/SphereCollider.h"

namespace {

using namespace engine;

constexpr float kStep = 0.0075f;
constexpr int kCubes = 300;
constexpr int kBullets = 200;
constexpr int kGates = 20;
constexpr float kBulletSpeed = 60.f;

Vector3 CubePosition(int i) {
  return {static_cast<float>(i % 20) * 1.2f - 12.f, 0.5f + static_cast<float>(i / 100) * 1.1f,
          static_cast<float>((i / 20) % 5) * 1.2f};
}
Vector3 BulletStart(int i) {
  return {static_cast<float>(i % 20) * 0.8f - 8.f, 3.f + static_cast<float>(i / 20) * 0.3f, -30.f};
}

struct GateCounter : Behaviour {
  int hits = 0;
  void OnTriggerEnter(Collider&) override { ++hits; }
};

// The bullets fly to z = +30 and wrap round, so every frame has gates being crossed.
struct BulletMover : Behaviour {
  float z0 = -30.f;
  void FixedUpdate() override {
    Vector3 p = transform().position();
    p.z += kBulletSpeed * Time::deltaTime();
    if (p.z > 30.f) p.z = z0;
    transform().SetPosition(p);
  }
};

void BM_EngineFrame(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  HeadlessDriver driver;
  Time::SetFixedDeltaTime(kStep);
  GameObject* ground = GameObject::Create("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>(Vector3{100, 1, 100});
  for (int i = 0; i < kCubes; ++i) {
    GameObject* go = GameObject::Create("Cube");
    go->transform().SetPosition(CubePosition(i));
    go->AddComponent<BoxCollider>();
    go->AddComponent<Rigidbody>();
  }
  for (int g = 0; g < kGates; ++g) {
    GameObject* gate = GameObject::Create("Gate");
    gate->transform().SetPosition({0, 4.5f, -20.f + static_cast<float>(g) * 2.5f});
    gate->AddComponent<BoxCollider>(Vector3{20, 4, 0.5f})->SetIsTrigger(true);
    gate->AddComponent<GateCounter>();
  }
  for (int i = 0; i < kBullets; ++i) {
    GameObject* go = GameObject::Create("Bullet");
    go->transform().SetPosition(BulletStart(i));
    go->AddComponent<SphereCollider>(0.15f);
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    go->AddComponent<BulletMover>();
  }
  driver.Step(1, kStep);
  for (auto _ : state) driver.Step(1, kStep);
  int gateHits = 0;
  for (GateCounter* g : driver.engine().FindObjectsOfType<GateCounter>()) gateHits += g->hits;
  state.counters["gateEnters"] = gateHits;
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same bodies in a plain Bullet world: kinematic bullets moved by hand each step and
// the trigger overlaps read from the manifolds, no engine around it.
void BM_BareBulletFrame(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  auto groundShape = std::make_unique<btBoxShape>(btVector3(50, 0.5f, 50));
  auto ground = std::make_unique<btRigidBody>(0.f, nullptr, groundShape.get());
  ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
  world.addRigidBody(static_cast<btRigidBody*>(ground.get()));
  shapes.push_back(std::move(groundShape));
  objects.push_back(std::move(ground));

  for (int i = 0; i < kCubes; ++i) {
    auto shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    shape->calculateLocalInertia(1.f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, shape.get(), inertia);
    auto body = std::make_unique<btRigidBody>(info);
    Vector3 p = CubePosition(i);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    world.addRigidBody(body.get());
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(body));
  }
  for (int g = 0; g < kGates; ++g) {
    auto shape = std::make_unique<btBoxShape>(btVector3(10, 2, 0.25f));
    auto gate = std::make_unique<btCollisionObject>();
    gate->setCollisionShape(shape.get());
    gate->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_STATIC_OBJECT);
    gate->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                        btVector3(0, 4.5f, -20.f + static_cast<float>(g) * 2.5f)));
    // Bullet's default filter drops static-kinematic pairs; let the gates see the bullets.
    world.addCollisionObject(gate.get(), btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(gate));
  }
  std::vector<btRigidBody*> bullets;
  for (int i = 0; i < kBullets; ++i) {
    auto shape = std::make_unique<btSphereShape>(0.15f);
    auto body = std::make_unique<btRigidBody>(0.f, nullptr, shape.get());
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    Vector3 p = BulletStart(i);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
    world.addRigidBody(body.get(), btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
    body->setActivationState(DISABLE_DEACTIVATION);
    bullets.push_back(body.get());
    shapes.push_back(std::move(shape));
    objects.push_back(std::move(body));
  }
  int touching = 0;
  auto frame = [&] {
    for (btRigidBody* b : bullets) {
      btTransform t = b->getWorldTransform();
      btVector3 p = t.getOrigin();
      p.setZ(p.z() + kBulletSpeed * kStep);
      if (p.z() > 30.f) p.setZ(-30.f);
      t.setOrigin(p);
      b->setWorldTransform(t);
    }
    world.stepSimulation(kStep, 0, kStep);
    touching = 0;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      touching += dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0;
    }
  };
  frame();
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(touching);
  }
  for (auto& o : objects) {
    if (auto* rb = btRigidBody::upcast(o.get())) {
      world.removeRigidBody(rb);
    } else {
      world.removeCollisionObject(o.get());
    }
  }
}
BENCHMARK(BM_BareBulletFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The console report plus the per-frame times, kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.iterations > 0) perFrame[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> perFrame;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto e = reporter.perFrame.find("BM_EngineFrame");
  auto b = reporter.perFrame.find("BM_BareBulletFrame");
  if (e != reporter.perFrame.end() && b != reporter.perFrame.end() && b->second > 0) {
    std::printf("engine frame / bare Bullet frame = %.3f (goal <= 1.3)\n", e->second / b->second);
  }
  benchmark::Shutdown();
  return 0;
}
