#pragma once
// `cuberun prefs ...`: reads and edits the settings store of a data folder for testers and
// support, printing one "KEY TYPE VALUE" line per value. Saved arrays (the game's Base64
// byte blocks) read and write as their elements.
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "Engine/Storage/SettingsStore.h"

namespace cuberun {

class PrefsCommand {
 public:
  // Exit statuses.
  static constexpr int kOk = 0;
  static constexpr int kStoreFailed = 1;  // the store could not be read or written
  static constexpr int kUsage = 2;        // a usage error; nothing was changed
  static constexpr int kMissingKey = 3;   // `get`/`delete` of a key that holds nothing

  // `args` follow the word "prefs". Answers one of the exit statuses above.
  static int Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
  static std::string Usage();

  // "KEY TYPE VALUE" (floats round-trip exactly); a string holding a saved array reads
  // "KEY intarray 1 2", "KEY floatarray 0.5", "KEY vec3array 1,0.5,-2 0,0,0".
  static std::string FormatEntry(const engine::SettingsStore::Entry& entry);
};

}  // namespace cuberun
