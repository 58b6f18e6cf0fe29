#pragma once
// What a module of the initialization tree exposes to its parent, its children and the
// start-up helpers.
#include <span>
#include <string>
#include <vector>

#include "Nimbo/Core/InitializationStatus.h"
#include "Nimbo/Core/NBModuleInfo.h"

namespace engine {
class Behaviour;
}

namespace Nimbo {

class NBModule {
 public:
  virtual ~NBModule() = default;

  virtual NBModuleInfo ModuleInfo() const = 0;
  // This module's own result and that of every child.
  virtual bool IsInitialized() const = 0;
  virtual bool IsChildCompleted() const = 0;
  virtual Nimbo::InitializationStatus InitializationStatus() const = 0;
  virtual std::vector<NBModule*> SubModules() const = 0;
  virtual float TotalSubModules() const = 0;
  virtual float TotalSubModulesCompleted() const = 0;
  // The creation step and the start step (the engine's Awake and Start).
  virtual void Awake() = 0;
  virtual void Start() = 0;
  virtual void Log(std::span<const std::string> lines) = 0;
  virtual void LogError(std::span<const std::string> lines) = 0;
  virtual void LogWarning(std::span<const std::string> lines) = 0;
  virtual bool MustBeInitialized() = 0;
  virtual void CheckModuleInitialization() = 0;
  virtual void Initialize() = 0;
  virtual void AddChild(NBModule* child) = 0;
  virtual void InitWithoutTimer() = 0;
  virtual void SetMaxInitTime(float seconds) = 0;
  virtual void SetManualInit() = 0;
  virtual void UnlockManualInit() = 0;

  // The scene component that carries the module (children are held by weak reference).
  virtual engine::Behaviour* AsBehaviour() = 0;
};

}  // namespace Nimbo
