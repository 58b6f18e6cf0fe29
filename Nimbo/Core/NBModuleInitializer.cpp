#include "Nimbo/Core/NBModuleInitializer.h"

namespace Nimbo {

void NBModuleInitializer::AddModule(NBModule* module) {
  if (!module) return;
  _nbModules.push_back(module);
  module->SetManualInit();
}

void NBModuleInitializer::ForceInit() {
  // Each pass ends before the next begins, so every module has registered with its parent
  // before any of them maps its subtree, and every subtree is mapped before anything starts.
  for (NBModule* m : _nbModules) {
    m->UnlockManualInit();
    m->Awake();
  }
  for (NBModule* m : _nbModules) m->Start();
  for (NBModule* m : _nbModules) m->Initialize();
}

}  // namespace Nimbo
