#pragma once
// Starts a chosen set of modules by hand: each one added is locked (with its subtree) until
// ForceInit runs their creation steps, then their start steps, then Initialize.
#include <vector>

#include "Nimbo/Core/NBModule.h"

namespace Nimbo {

class NBModuleInitializer {
 public:
  void AddModule(NBModule* module);
  void ForceInit();
  void Clear() { _nbModules.clear(); }

 private:
  std::vector<NBModule*> _nbModules;
};

}  // namespace Nimbo
