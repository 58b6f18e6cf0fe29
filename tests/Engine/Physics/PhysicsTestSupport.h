/*
 * Gives the physics tests a fixture that owns a headless engine and a journal of contact events.
 * The builders create objects, Record attaches a ContactRecorder that shares the journal, and
 * Steps runs frames in which callbacks append lines for Count or a direct comparison to read. The
 * driver exists only between SetUp and TearDown, so a derived SetUp must call this one before it
 * uses the engine.
 */
#pragma once
// Shared fixtures of the physics tests: a headless engine stepped one fixed step per frame,
// object builders and a behaviour that writes every contact callback into a journal.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/BoxCollider.h"
#include "Engine/Physics/CapsuleCollider.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/SphereCollider.h"

namespace engine::test {

using ContactJournal = std::vector<std::string>;

// Writes "<object> <Hook> <other object>" for each contact callback.
class ContactRecorder : public Behaviour {
 public:
  // Leaves the journal null: Note then writes nothing but still calls onEvent.
  ContactRecorder() = default;
  explicit ContactRecorder(std::shared_ptr<ContactJournal> journal) : journal_(std::move(journal)) {}

  // Runs after the entry is written (to act from inside a callback).
  std::function<void(const std::string& hook, GameObject& other)> onEvent;
  Collision lastCollision;

  void OnCollisionEnter(const Collision& c) override {
    // Stored before Note, so an onEvent handler already finds the new collision here.
    lastCollision = c;
    Note("CollisionEnter", *c.gameObject);
  }
  void OnCollisionExit(const Collision& c) override { Note("CollisionExit", *c.gameObject); }
  void OnTriggerEnter(Collider& other) override { Note("TriggerEnter", other.gameObject()); }
  void OnTriggerExit(Collider& other) override { Note("TriggerExit", other.gameObject()); }

 private:
  void Note(const std::string& hook, GameObject& other) {
    if (journal_) journal_->push_back(gameObject().name + " " + hook + " " + other.name);
    // Must stay last: the handler may destroy other, whose name is read above.
    if (onEvent) onEvent(hook, other);
  }
  std::shared_ptr<ContactJournal> journal_;
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEchoToStderr(false);
    driver = std::make_unique<HeadlessDriver>();
    // A derived fixture can set another step after this call, since Steps reads the value afresh
    // for each frame.
    Time::SetFixedDeltaTime(0.02f);
  }
  void TearDown() override {
    // The engine goes while the journal is still alive and the log still quiet.
    driver.reset();
    Log::SetEchoToStderr(true);
  }

  PhysicsWorld& world() { return PhysicsWorld::Of(driver->engine()); }
  // Frames of exactly one fixed step each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) driver->Step(1, Time::fixedDeltaTime());
  }

  GameObject* Make(const std::string& name, Vector3 position) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(position);
    return go;
  }
  GameObject* StaticBox(const std::string& name, Vector3 position, Vector3 size, int layer = 0) {
    GameObject* go = Make(name, position);
    go->layer = layer;
    go->AddComponent<BoxCollider>(size);
    return go;
  }
  GameObject* DynamicBox(const std::string& name, Vector3 position, Vector3 size = Vector3::one) {
    GameObject* go = Make(name, position);
    go->AddComponent<BoxCollider>(size);
    go->AddComponent<Rigidbody>();
    return go;
  }
  GameObject* DynamicSphere(const std::string& name, Vector3 position, float radius = 0.5f) {
    GameObject* go = Make(name, position);
    go->AddComponent<SphereCollider>(radius);
    go->AddComponent<Rigidbody>();
    return go;
  }
  ContactRecorder* Record(GameObject* go) { return go->AddComponent<ContactRecorder>(journal); }
  // Matches whole lines, so "Zone TriggerExit Body" does not count the body's own line, "Body
  // TriggerExit Zone".
  int Count(const std::string& entry) const {
    int n = 0;
    for (const auto& e : *journal) n += e == entry ? 1 : 0;
    return n;
  }

  std::unique_ptr<HeadlessDriver> driver;
  // Shared with each recorder, so a callback during teardown still has a journal to write to.
  std::shared_ptr<ContactJournal> journal = std::make_shared<ContactJournal>();
};

}  // namespace engine::test
