#pragma once
// The typed layer of a service-layer module: its settings asset type, its callbacks type
// and the singleton `Instance`. Everything else a module does lives in NBModuleBase.
#include <memory>
#include <type_traits>

#include "Nimbo/Core/NBModuleBase.h"
#include "Nimbo/Core/NBModuleCallbacks.h"
#include "Nimbo/Core/NBSubscription.h"
#include "Nimbo/Core/Settings/NBModuleSettings.h"
#include "Nimbo/Core/Utils/NBSingleton.h"

namespace Nimbo {

template <class TModule, class TCallbacks, class TSettings>
class NBModuleAbstract : public NBSingleton<TModule, NBModuleBase> {
  static_assert(std::is_base_of_v<NBModuleCallbacks, TCallbacks>);
  static_assert(std::is_base_of_v<NBModuleSettings, TSettings>);

 public:
  // The module's settings asset, normally TSettings::settings().
  virtual std::shared_ptr<TSettings> Settings() const = 0;

  // Subscribers keep what Subscribe returns (see NBSubscription): the callbacks then live
  // as long as their subscriptions, even when this module goes first.
  TCallbacks& Callbacks() { return *_callbacks; }
  template <class Owner, class... Args, class Handler>
  NBSubscription<Args...> Subscribe(engine::OwnedEvent<Owner, Args...>& event, Handler&& handler) {
    return Nimbo::Subscribe(_callbacks, event, std::forward<Handler>(handler));
  }

 protected:
  NBModuleAbstract() = default;
  NBModuleAbstract(const NBModuleAbstract& other)
      : NBSingleton<TModule, NBModuleBase>(other),
        _callbacks(std::make_shared<TCallbacks>(*other._callbacks)) {}

  std::shared_ptr<NBModuleSettings> ModuleSettings() const final { return Settings(); }
  NBModuleCallbacks& ModuleCallbacks() final { return *_callbacks; }

 private:
  std::shared_ptr<TCallbacks> _callbacks = std::make_shared<TCallbacks>();
};

}  // namespace Nimbo
