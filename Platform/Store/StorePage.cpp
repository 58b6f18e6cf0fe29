#include "Platform/Store/StorePage.h"

#include <memory>

#include "Engine/Device/Application.h"
#include "Engine/Log/Log.h"

namespace platform {

namespace {
// An application id is a reverse domain name; anything longer is not one worth printing whole.
constexpr std::size_t kMaxIdInLog = 120;
}  // namespace

StorePage::StorePage(engine::Engine& engine) : engine_(engine) {}

StorePage& StorePage::Current() {
  engine::Engine& engine = engine::Engine::Current();
  if (auto* page = engine.GetSystem<StorePage>()) return *page;
  return *engine.AddSystem(std::make_unique<StorePage>(engine));
}

std::string StorePage::PageUrl(std::string_view applicationId) {
  return "market://details?id=" + std::string(applicationId);
}

void StorePage::Open() {
  const std::string& id = engine_.application().identifier();
  requests_.push_back(id);
  engine::Log::Info("[StorePage] Store page of " + engine::LogExcerpt(id, kMaxIdInLog) +
                    " requested; there is no store here, nothing was opened");
}

}  // namespace platform
