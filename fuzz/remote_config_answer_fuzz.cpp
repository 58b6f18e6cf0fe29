// A publisher answer and a remote-configuration cache file of any content: the answer is
// judged a list of entries or not, every A/B test is judged readable or not, and the cache
// file is read (or reported and replaced) without failing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "Engine/Core/HeadlessDriver.h"
#include "Engine/Storage/FileUtil.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/Cache.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfigAbstract.h"
#include "Nimbo/Tools/Utils/JSONNode.h"

namespace {

using Provider = Nimbo::NBBWRemoteConfigAbstract;

// One engine for the whole run: the cache lives in its data folder, in memory where the
// system offers it (every cache write syncs the file).
engine::HeadlessDriver& Driver() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path shm = "/dev/shm";
    auto path = (std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
                "remote_config_answer_fuzz";
    std::filesystem::create_directories(path);
    return path;
  }();
  static engine::HeadlessDriver driver(folder);
  return driver;
}

void JudgeEntries(const Nimbo::JSONNode& container) {
  for (const Nimbo::JSONNode& entry : container.Values()) {
    if (Provider::IsAbTest(entry)) {
      (void)Provider::AbTestFault(entry, /*withStart=*/true);
    } else if (Provider::IsConfig(entry)) {
      (void)Provider::GetNodeValue(entry, Provider::KEY_NAME);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Driver();

  // As an answer of the server.
  if (const auto answer = Nimbo::JSONNode::TryParse(text)) {
    if (!Provider::AnswerFault(*answer)) JudgeEntries(*answer);
  }

  // As the cache file on the device.
  engine::FileUtil::WriteTextAtomic(Nimbo::Cache::CachePath(), text);
  const Nimbo::JSONNode root = Nimbo::Cache::GetRoot();
  if (!root.IsObject()) __builtin_trap();
  JudgeEntries(root);
  return 0;
}
