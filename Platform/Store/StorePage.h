#pragma once
// The application store's page of this app. There is no store on the desktop, so a request
// is logged with the application id and recorded for tests and tools; nothing is opened or
// sent. One per engine, made on first use, gone with it.
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Engine.h"

namespace platform {

class StorePage final : public engine::EngineSystem {
 public:
  explicit StorePage(engine::Engine& engine);

  // The running engine's store page.
  static StorePage& Current();
  // The address of an application's page in the store of the device.
  static std::string PageUrl(std::string_view applicationId);

  // Asks for the page of the running application (its identifier at the time of the call).
  void Open();
  // The application ids asked for, oldest first.
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  engine::Engine& engine_;
  std::vector<std::string> requests_;
};

}  // namespace platform
