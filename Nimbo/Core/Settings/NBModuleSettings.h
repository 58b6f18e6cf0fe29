#pragma once
// The base of every module's settings asset: module description, log colour, log switch.
#include "Engine/Core/Math.h"
#include "Nimbo/Core/NBModuleInfo.h"

namespace Nimbo {

class JSONNode;

class NBModuleSettings {
 public:
  NBModuleInfo moduleInfo;
  engine::Color LogColor = engine::Color(1.f, 1.f, 1.f, 1.f);
  bool logEnabled = true;

  virtual ~NBModuleSettings() = default;

  NBModuleInfo& ModuleInfo() { return moduleInfo; }
  const NBModuleInfo& ModuleInfo() const { return moduleInfo; }
  void SetModuleInfo(const NBModuleInfo& info) { moduleInfo = info; }
  engine::Color Color() const { return LogColor; }
  bool LogEnabled() const { return logEnabled; }

  // Fills the fields from the asset's JSON; fields the asset leaves out keep their defaults.
  virtual void Read(const JSONNode& asset);
};

}  // namespace Nimbo
