// Date texts as caches and saved settings hold them: every reader accepts or refuses any
// text without failing, and what it accepts takes part in the calendar arithmetic.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "Nimbo/Core/Utils/NBDateText.h"
#include "Nimbo/RemoteConfig/BWRemoteConfig/NBBWRemoteConfigAbstract.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  using Nimbo::NBDateText;
  (void)NBDateText::ParseInvariant(text);
  (void)NBDateText::ParseIso8601(text);
  const auto start = Nimbo::NBBWRemoteConfigAbstract::ParseStartTs(text);
  if (!start) return 0;

  const std::time_t now = 1'790'000'000;  // a fixed moment in 2026
  const int days = NBDateText::WholeLocalDaysBetween(*start, now);
  const std::time_t end = NBDateText::AddLocalDays(*start, 7);
  (void)days;
  (void)end;
  // The invariant text of an accepted date reads back.
  if (!NBDateText::ParseInvariant(NBDateText::FormatInvariant(*start))) __builtin_trap();
  return 0;
}
