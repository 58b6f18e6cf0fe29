#pragma once
// Coloured lines in the engine log (colour markup the log console understands).
#include <string>
#include <string_view>

#include "Engine/Core/Math.h"

namespace Nimbo {

class NBDebug {
 public:
  static void Log(std::string_view message, std::string_view colorName);
  static void Log(std::string_view message, const engine::Color& color);
  // Green "OK!" line, or an error line "NOK!" without markup.
  static void AssertionLog(std::string_view message, bool ok);

  // "RRGGBB" of the colour's channels (alpha ignored).
  static std::string ToHexRGB(const engine::Color& color);
};

}  // namespace Nimbo
