// Date texts as saved and as other builds or the server write them, and day counts on the
// local calendar.
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "Nimbo/Core/Utils/NBDateText.h"
#include "Nimbo/NimboTestSupport.h"

namespace nimbo_test {
namespace {

using Nimbo::NBDateText;

constexpr std::time_t kNineUtc = 1772355600;  // 2026-03-01 09:00:00 UTC

TEST(NBDateTextTest, ReadsTheInvariantTextAndIso8601WithAndWithoutZone) {
  // Texts without a zone are read as local time, so under UTC they must match the ones with "Z";
  // another zone would shift their expected values.
  const ScopedTimeZone utc("UTC");
  struct Case {
    const char* text;
    std::optional<std::time_t> expected;
  };
  // An offset is taken off to reach UTC: 10:00 at +01:00 and 03:30 at -0530 are both 09:00. A date
  // alone means midnight, hence the nine hours less. One-digit months pass in the slash form but
  // not in the ISO form, and impossible dates such as 30 February are refused, not rolled over
  // into March.
  const Case cases[] = {
      {"03/01/2026 09:00:00", kNineUtc},
      {"3/1/2026 9:00:00", kNineUtc},
      {"2026-03-01T09:00:00Z", kNineUtc},
      {"2026-03-01t09:00:00z", kNineUtc},
      {"2026-03-01 09:00:00", kNineUtc},
      {"2026-03-01T09:00:00.250Z", kNineUtc},
      {"2026-03-01T10:00:00+01:00", kNineUtc},
      {"2026-03-01T03:30:00-0530", kNineUtc},
      {"2026-03-01T11:00:00+02", kNineUtc},
      {"2026-03-01T09:00", kNineUtc},
      {"2026-03-01", kNineUtc - 9 * 3600},
      {"", std::nullopt},
      {"yesterday", std::nullopt},
      {"7 days", std::nullopt},
      {"13/01/2026 09:00:00", std::nullopt},
      {"02/30/2026 09:00:00", std::nullopt},
      {"03/01/2026 09:00:00 trailing", std::nullopt},
      {"2026-02-30T09:00:00Z", std::nullopt},
      {"2026-03-01T24:00:00Z", std::nullopt},
      {"2026-03-01T09:00:00+25:00", std::nullopt},
      {"2026-03-01T09:00:00.Z", std::nullopt},
      {"2026-3-1T09:00:00Z", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(NBDateText::Parse(c.text), c.expected);
  }
  EXPECT_EQ(NBDateText::FormatInvariant(kNineUtc), "03/01/2026 09:00:00");
}

// Paris: 29 March 2026 has 23 hours, 25 October 25 hours.
TEST(NBDateTextTest, DaysFollowTheLocalCalendarAcrossClockChanges) {
  const ScopedTimeZone paris("Europe/Paris");
  // Dereferences the result unchecked, so pass it only texts that parse. It reads them in the
  // Paris zone set above.
  const auto at = [](const char* text) { return *NBDateText::ParseInvariant(text); };
  struct Case {
    const char* from;
    const char* to;
    int days;
  };
  // Backward counts also drop the unfinished day: from 30 March 12:00 back to 28 March 12:30 is
  // -1, not -2.
  const Case cases[] = {
      {"03/28/2026 12:00:00", "03/30/2026 12:00:00", 2},
      {"03/28/2026 12:00:00", "03/30/2026 11:59:59", 1},
      {"10/24/2026 12:00:00", "10/26/2026 11:30:00", 1},
      {"10/24/2026 12:00:00", "10/26/2026 12:00:00", 2},
      {"03/30/2026 12:00:00", "03/28/2026 12:00:00", -2},  // a clock set back
      {"03/30/2026 12:00:00", "03/28/2026 12:30:00", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    EXPECT_EQ(NBDateText::WholeLocalDaysBetween(at(c.from), at(c.to)), c.days);
  }
  // The local time of day is kept. Adding 7 * 86400 seconds would land on 13:00 here, and on 11:00
  // in the October case below.
  EXPECT_EQ(NBDateText::FormatInvariant(NBDateText::AddLocalDays(at("03/23/2026 12:00:00"), 7)),
            "03/30/2026 12:00:00");
  EXPECT_EQ(NBDateText::FormatInvariant(NBDateText::AddLocalDays(at("10/20/2026 12:00:00"), 7)),
            "10/27/2026 12:00:00");
}

}  // namespace
}  // namespace nimbo_test
