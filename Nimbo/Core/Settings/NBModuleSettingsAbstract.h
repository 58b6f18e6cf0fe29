#pragma once
// Class-wide access to one settings asset type, loaded from resource path T::PATH on first
// use. A missing asset reads as null and is looked for again on the next read.
#include <memory>
#include <mutex>
#include <string>

#include "Nimbo/Core/Settings/NBModuleSettings.h"
#include "Nimbo/Core/Settings/NBResources.h"
#include "Nimbo/Tools/Utils/JSONNode.h"

namespace Nimbo {

template <class T>
class NBModuleSettingsAbstract : public NBModuleSettings {
 public:
  static std::shared_ptr<T> settings() {
    std::lock_guard lock(_lock);
    if (!_instance) _instance = T().LoadResources();
    return _instance;
  }

  // Forgets the loaded asset so that the next read loads it again (tools and tests that
  // change the resource root).
  static void Unload() {
    std::lock_guard lock(_lock);
    _instance.reset();
  }

  virtual std::shared_ptr<T> LoadResources() {
    auto asset = NBResources::LoadJSON(T::PATH);
    if (!asset || !asset->IsObject()) return nullptr;
    auto loaded = std::make_shared<T>();
    loaded->Read(*asset);
    return loaded;
  }

 private:
  static inline std::shared_ptr<T> _instance;
  static inline std::mutex _lock;
};

}  // namespace Nimbo
