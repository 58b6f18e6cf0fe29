/*
 * Converts between time values and text, and counts days on the local calendar. The parsers move a
 * position through the text with small helpers that advance only on success, collect the fields,
 * and check their ranges before any conversion. Text without a zone goes through mktime as local
 * time; text with one is computed directly in UTC.
 */
#include "Nimbo/Core/Utils/NBDateText.h"

#include <cctype>
#include <charconv>
#include <chrono>

namespace Nimbo {

namespace {

// Exactly `n` digits at `pos`, advancing it.
bool Digits(std::string_view text, std::size_t& pos, std::size_t n, int& out) {
  // On failure neither pos nor out has changed, so a caller can try again with another length.
  if (pos + n > text.size()) return false;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  std::from_chars(text.data() + pos, text.data() + pos + n, out);
  pos += n;
  return true;
}

// Steps over c if it is next. Callers may ignore the result when the character is optional.
bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

struct Fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

bool Valid(const Fields& f) {
  using namespace std::chrono;
  // These constructors accept impossible dates such as 30 February; ok() is what refuses them. The
  // fields come from digits alone, so only the upper limits of the time need a check. Second 60 is
  // let through for leap seconds.
  const year_month_day date{year(f.year), month(static_cast<unsigned>(f.month)),
                            day(static_cast<unsigned>(f.day))};
  return f.year >= 1970 && f.year <= 9999 && date.ok() && f.hour <= 23 && f.minute <= 59 &&
         f.second <= 60;
}

std::optional<std::time_t> LocalTime(const Fields& f) {
  // mktime would quietly roll 30 February over into March, so the fields are checked first.
  if (!Valid(f)) return std::nullopt;
  std::tm local{};
  local.tm_year = f.year - 1900;
  local.tm_mon = f.month - 1;
  local.tm_mday = f.day;
  local.tm_hour = f.hour;
  local.tm_min = f.minute;
  local.tm_sec = f.second;
  // A negative value lets mktime work out whether daylight-saving time applies on that date.
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return t;
}

// Days since 1970-01-01, with no time zone involved: 1970-01-02 gives 1. The date must already be
// valid.
long long DaysFromCivil(const Fields& f) {
  using namespace std::chrono;
  const sys_days d = year_month_day{year(f.year), month(static_cast<unsigned>(f.month)),
                                    day(static_cast<unsigned>(f.day))};
  return d.time_since_epoch().count();
}

long long UtcSeconds(const Fields& f) {
  return DaysFromCivil(f) * 86400LL + f.hour * 3600LL + f.minute * 60LL + f.second;
}

Fields LocalFields(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

int SecondOfDay(const Fields& f) { return f.hour * 3600 + f.minute * 60 + f.second; }

}  // namespace

// The text names no zone, so ParseInvariant reads it back in whatever zone is local at that time.
std::string NBDateText::FormatInvariant(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local);
  return buf;
}

std::optional<std::time_t> NBDateText::ParseInvariant(std::string_view text) {
  // One or two digits for month, day and the time fields, as lenient readers of this
  // format accept; four for the year.
  Fields f;
  std::size_t pos = 0;
  const auto field = [&](int& out) {
    // Two digits are tried before one: in "3/7/2026 9:05:00" the first attempt meets "3/", fails
    // without moving, and the second takes the 3.
    return Digits(text, pos, 2, out) || Digits(text, pos, 1, out);
  };
  if (!field(f.month) || !Expect(text, pos, '/') || !field(f.day) || !Expect(text, pos, '/') ||
      !Digits(text, pos, 4, f.year) || !Expect(text, pos, ' ') || !field(f.hour) ||
      !Expect(text, pos, ':') || !field(f.minute) || !Expect(text, pos, ':') || !field(f.second) ||
      pos != text.size()) {
    return std::nullopt;
  }
  return LocalTime(f);
}

std::optional<std::time_t> NBDateText::ParseIso8601(std::string_view text) {
  Fields f;
  std::size_t pos = 0;
  if (!Digits(text, pos, 4, f.year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, f.month) ||
      !Expect(text, pos, '-') || !Digits(text, pos, 2, f.day)) {
    return std::nullopt;
  }
  if (pos == text.size()) return LocalTime(f);  // a date alone: its local midnight
  if (text[pos] != 'T' && text[pos] != 't' && text[pos] != ' ') return std::nullopt;
  ++pos;
  if (!Digits(text, pos, 2, f.hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, f.minute)) {
    return std::nullopt;
  }
  // Seconds may be left out. A fraction is allowed only after them, and is checked for digits and
  // then dropped.
  if (Expect(text, pos, ':')) {
    if (!Digits(text, pos, 2, f.second)) return std::nullopt;
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
      ++pos;
      const std::size_t start = pos;
      while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
      if (pos == start) return std::nullopt;
    }
  }
  if (pos == text.size()) return LocalTime(f);
  // The zoned path does not go through LocalTime, so it needs its own range check before
  // UtcSeconds.
  if (!Valid(f)) return std::nullopt;
  long long offset = 0;
  if (text[pos] == 'Z' || text[pos] == 'z') {
    ++pos;
  } else if (text[pos] == '+' || text[pos] == '-') {
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    int hours = 0, minutes = 0;
    if (!Digits(text, pos, 2, hours)) return std::nullopt;
    if (pos < text.size()) {
      // The result is ignored because the colon is optional, but once anything follows the hours,
      // two minute digits are required.
      Expect(text, pos, ':');
      if (!Digits(text, pos, 2, minutes)) return std::nullopt;
    }
    if (hours > 23 || minutes > 59) return std::nullopt;
    offset = sign * (hours * 3600LL + minutes * 60LL);
  } else {
    return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;
  // An offset ahead of UTC is taken away: 10:00 at "+01:00" has an offset of 3600 and gives 09:00
  // UTC.
  return static_cast<std::time_t>(UtcSeconds(f) - offset);
}

std::optional<std::time_t> NBDateText::Parse(std::string_view text) {
  // No text fits both forms, since one needs a slash after at most two digits and the other starts
  // with four.
  if (auto t = ParseInvariant(text)) return t;
  return ParseIso8601(text);
}

int NBDateText::WholeLocalDaysBetween(std::time_t from, std::time_t to) {
  const Fields a = LocalFields(from);
  const Fields b = LocalFields(to);
  long long days = DaysFromCivil(b) - DaysFromCivil(a);
  // From the 28th at 18:00 to the 30th at 09:00 the dates differ by 2, but 32400 is less than
  // 64800, so the result is 1. The reverse gives -2, raised to -1 below.
  if (days > 0 && SecondOfDay(b) < SecondOfDay(a)) --days;
  if (days < 0 && SecondOfDay(b) > SecondOfDay(a)) ++days;
  return static_cast<int>(days);
}

std::time_t NBDateText::AddLocalDays(std::time_t when, int days) {
  std::tm local{};
  localtime_r(&when, &local);
  // The day may run past the month's end; mktime normalises it, so 31 March plus 1 becomes 1
  // April. Negative counts go back in the same way.
  local.tm_mday += days;
  // Keeping the old flag could shift the hour when a daylight-saving change lies between.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace Nimbo
