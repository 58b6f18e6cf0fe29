#pragma once
// Dates as the service layer saves and reads them, and day counts on the local calendar
// (so a day across a daylight-saving change is still one day).
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace Nimbo {

class NBDateText {
 public:
  // "MM/dd/yyyy HH:mm:ss" in local time: the invariant-culture text of a date.
  static std::string FormatInvariant(std::time_t when);
  static std::optional<std::time_t> ParseInvariant(std::string_view text);
  // ISO 8601 date and time ("2026-03-28T10:00:00", "T" or a blank, optional fraction of a
  // second), local without a zone, else "Z" or an offset ("+01:00", "+0100", "-05").
  static std::optional<std::time_t> ParseIso8601(std::string_view text);
  // Every form the service layer may meet: the invariant text first, then ISO 8601.
  static std::optional<std::time_t> Parse(std::string_view text);

  // Whole days from `from` to `to` on the local calendar: midnight to midnight counts,
  // then one less when `to` is earlier in its day than `from`. Toward zero when negative.
  static int WholeLocalDaysBetween(std::time_t from, std::time_t to);
  // The same local time of day `days` calendar days later.
  static std::time_t AddLocalDays(std::time_t when, int days);
};

}  // namespace Nimbo
