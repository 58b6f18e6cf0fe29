#pragma once
// Shared set-up of the service-layer tests: the shipped resource root, a temporary
// resource root for test assets, a clean value store, and frame pumping until a condition.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Engine/Core/HeadlessDriver.h"
#include "tests/Support/TempFolder.h"

namespace nimbo_test {

// The repository's Content/Resources (the shipped settings assets).
std::filesystem::path ShippedResources();

// A fresh folder with Nimbo/<name>.json assets written by the test; removed on destruction.
class TempResources {
 public:
  TempResources();

  void Write(const std::string& resourcePath, const std::string& json) const;
  const std::filesystem::path& root() const { return folder_.path(); }

 private:
  test_support::TempFolder folder_;
};

// Points the service layer at `root`, forgets loaded settings and registered values.
void ResetNimbo(const std::filesystem::path& resourceRoot);

// Local time follows `zone` (a tz database name) until this goes.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

// Steps frames (polling HTTP in between) until `done` holds; false after `maxFrames`.
bool StepUntil(engine::HeadlessDriver& driver, const std::function<bool()>& done,
               int maxFrames = 600);

}  // namespace nimbo_test
