// The input-script parser (replays, bots, tests) on any text. Whatever it accepts must
// format back to lines it reads as the same events, in the same order.
#include <cstdint>
#include <sstream>
#include <string>

#include "App/cuberun/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  cuberun::InputScriptError error;
  const auto script = cuberun::InputScript::Parse(in, error);
  if (!script) {
    if (error.line < 1) __builtin_trap();  // a malformed script names its line
    return 0;
  }
  std::string text;
  for (const auto& event : script->events()) text += cuberun::InputScript::FormatLine(event) + "\n";
  std::istringstream again(text);
  const auto reread = cuberun::InputScript::Parse(again, error);
  if (!reread || reread->events() != script->events()) __builtin_trap();
  return 0;
}
