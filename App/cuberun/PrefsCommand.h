#pragma once
// `cuberun prefs ...`: reads and edits the settings store of a data folder for testers and
// support, printing one "KEY TYPE VALUE" line per value.
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "Engine/Storage/SettingsStore.h"

namespace cuberun {

class PrefsCommand {
 public:
  // `args` follow the word "prefs". Answers the exit status (0 fine, 1 the store could not
  // be read or written, 2 a usage error, 3 `get`/`delete` of a missing key).
  static int Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);
  static std::string Usage();

  // "KEY TYPE VALUE" (floats round-trip exactly).
  static std::string FormatEntry(const engine::SettingsStore::Entry& entry);
};

}  // namespace cuberun
