/*
 * Wraps messages in colour tags and sends them to the engine log.
 */
#include "Nimbo/Core/Utils/NBDebug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Engine/Log/Log.h"

namespace Nimbo {

namespace {
int Channel(float v) {
  // Clamping keeps the result within two hex digits, so the six digits and terminator fit
  // ToHexRGB's buffer. 0.5 gives 127.5, rounded to 128, or "80".
  return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
}  // namespace

// Alpha is left out, and the caller adds the "#".
std::string NBDebug::ToHexRGB(const engine::Color& color) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", Channel(color.r), Channel(color.g),
                Channel(color.b));
  return buf;
}

void NBDebug::Log(std::string_view message, std::string_view colorName) {
  std::string line;
  line.reserve(message.size() + colorName.size() + 16);
  line.append("<color=").append(colorName).append(">").append(message).append("</color>");
  engine::Log::Info(line);
}

void NBDebug::Log(std::string_view message, const engine::Color& color) {
  Log(message, "#" + ToHexRGB(color));
}

// A failed check is only logged as an error; execution goes on.
void NBDebug::AssertionLog(std::string_view message, bool ok) {
  if (ok) {
    engine::Log::Info("<color=green>" + std::string(message) + " : OK!</color>\n");
  } else {
    engine::Log::Error(std::string(message) + " : NOK!");
  }
}

}  // namespace Nimbo
