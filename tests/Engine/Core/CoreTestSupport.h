#pragma once
// Shared fixtures of the engine core tests: a headless engine and a behaviour that writes
// "<label>.<Hook>" for every hook it receives into a shared journal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Behaviour.h"
#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Core/Time.h"

namespace engine::test {

using Journal = std::vector<std::string>;

class Recorder : public Behaviour {
 public:
  Recorder() = default;
  Recorder(std::shared_ptr<Journal> journal, std::string label)
      : label_(std::move(label)), journal_(std::move(journal)) {}

  std::string label_;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  void Note(const std::string& what) {
    if (journal_) journal_->push_back(label_ + "." + what);
  }

 private:
  std::shared_ptr<Journal> journal_;
};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEchoToStderr(false); }
  void TearDown() override { Log::SetEchoToStderr(true); }

  Recorder* AddRecorder(GameObject* go, const std::string& label) {
    return go->AddComponent<Recorder>(journal, label);
  }
  // Entries with this hook name only, in order.
  std::vector<std::string> Only(const std::string& hook) const {
    std::vector<std::string> out;
    for (const auto& e : *journal) {
      if (e.size() > hook.size() && e.compare(e.size() - hook.size(), hook.size(), hook) == 0 &&
          e[e.size() - hook.size() - 1] == '.') {
        out.push_back(e);
      }
    }
    return out;
  }

  // The journal without FixedUpdate entries (how many fixed steps a frame has is not the
  // point of most tests).
  std::vector<std::string> WithoutFixed() const {
    std::vector<std::string> out;
    for (const auto& e : *journal) {
      if (e.find(".FixedUpdate") == std::string::npos) out.push_back(e);
    }
    return out;
  }

  HeadlessDriver driver;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

}  // namespace engine::test
