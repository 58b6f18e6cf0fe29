// The saved-array decoder (PlayerPrefsX) on stored texts it did not write: a damaged or
// edited settings store. Each input is read twice, once as the stored text itself and once
// as the Base64 of raw block bytes (which reaches the block checks with any layout), as an
// int array and as a Vector3 array. A decoded int array must save and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Engine.h"
#include "Engine/Log/Log.h"
#include "Engine/Crypto/Crypto.h"
#include "Engine/Storage/SettingsStore.h"
#include "Scripts/Progress/PlayerPrefsX.h"

namespace {

constexpr std::string_view kKey = "fuzzedArray";

std::filesystem::path& DataFolder() {
  static std::filesystem::path folder;
  return folder;
}

// One engine for the whole run; its data folder is removed when the fuzzer exits.
engine::Engine& FuzzEngine() {
  static engine::Engine* engine = [] {
    engine::Log::SetEchoToStderr(false);  // every corrupt input logs an error line
    std::string pattern = (std::filesystem::temp_directory_path() / "saved_array_fuzz.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    DataFolder() = pattern;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(DataFolder(), ec);
    });
    engine::EngineConfig config;
    config.dataFolder = DataFolder();
    return new engine::Engine(config);  // lives until exit, as the store must
  }();
  return *engine;
}

void ReadBoth(engine::SettingsStore& store, std::string_view stored) {
  store.SetString(kKey, stored);
  const std::vector<int> ints = PlayerPrefsX::GetIntArray(kKey);
  (void)PlayerPrefsX::GetVector3Array(kKey);
  if (ints.empty()) return;
  PlayerPrefsX::SetIntArray(kKey, ints);
  if (PlayerPrefsX::GetIntArray(kKey) != ints) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::SettingsStore& store = FuzzEngine().settings();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadBoth(store, bytes);
  ReadBoth(store, engine::Crypto::Base64Encode(bytes));
  return 0;
}
