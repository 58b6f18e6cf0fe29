// The modules of this build, in creation order. A new module adds its line here and
// nowhere else in the framework.
#include <array>

#include "Nimbo/Core/NBCore.h"
#include "Nimbo/Core/NimboRoot.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfig.h"
#include "Nimbo/RemoteConfig/NBRemoteConfigManager.h"

namespace Nimbo {

namespace {

template <class TModule>
void Add(engine::GameObject& root) {
  root.AddComponent<TModule>();
}

constexpr std::array<NimboRoot::ModuleAdder, 3> kModules = {
    &Add<NBCore>,
    &Add<NBRemoteConfigManager>,
    &Add<NBBWRemoteConfig>,
};

}  // namespace

std::span<const NimboRoot::ModuleAdder> NimboRoot::Modules() { return kModules; }

}  // namespace Nimbo
