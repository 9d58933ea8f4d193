/*
 * Converts spreadsheet values to display text. Numbers go through to_chars with a comma as decimal
 * separator. Excel serial dates and ISO 8601 dates become DD/MM/YYYY HH:MM:SS by first being
 * reduced to seconds since 1970 for FormatEpochSeconds. Pure times and durations go through
 * FormatClock, which lets hours exceed 23. ReadDigits and ReadDecimal advance a shared position
 * through the ISO text, and ReadDecimal hands its digits to ParseSheetNumber.
 */
#include "sources/sheets/cell_text.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace av {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Only the last two decimal digits are written, so callers pass values below 100.
std::string TwoDigits(unsigned value) {
  char text[3] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10), 0};
  return text;
}

// DD/MM/YYYY, then " HH:MM:SS" unless the time is midnight. `seconds` counts
// from 01/01/1970 00:00:00; years outside 1..9999 give nullopt.
std::optional<std::string> FormatEpochSeconds(std::int64_t seconds) {
  using namespace std::chrono;
  // Floor division, so times before 1970 keep a non-negative time of day: -1 second gives days -1
  // and in_day 86399, which is 31/12/1969 23:59:59.
  std::int64_t days =
      seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
  std::int64_t in_day = seconds - days * kSecondsPerDay;
  year_month_day date{sys_days{std::chrono::days{days}}};
  int year = static_cast<int>(date.year());
  if (year < 1 || year > 9999) return std::nullopt;
  char text[32];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(date.day()),
                static_cast<unsigned>(date.month()), year);
  std::string result = text;
  if (in_day != 0) {
    result += ' ';
    result += TwoDigits(static_cast<unsigned>(in_day / 3600)) + ':' +
              TwoDigits(static_cast<unsigned>(in_day / 60 % 60)) + ':' +
              TwoDigits(static_cast<unsigned>(in_day % 60));
  }
  return result;
}

// Hours are not wrapped at 24: 90061 seconds give "25:01:01", and from 100 hours on the full
// number is written.
std::string FormatClock(std::int64_t seconds) {
  std::int64_t hours = seconds / 3600;
  return (hours < 100 ? TwoDigits(static_cast<unsigned>(hours)) : std::to_string(hours)) + ':' +
         TwoDigits(static_cast<unsigned>(seconds / 60 % 60)) + ':' +
         TwoDigits(static_cast<unsigned>(seconds % 60));
}

// Reads exactly `count` digits at `pos`.
bool ReadDigits(std::string_view text, std::size_t& pos, std::size_t count, int& value) {
  if (pos + count > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  pos += count;
  return true;
}

// Digits with an optional fraction ("30", "07.25"); at least one digit.
bool ReadDecimal(std::string_view text, std::size_t& pos, double& value) {
  std::size_t start = pos;
  while (pos < text.size() && ((text[pos] >= '0' && text[pos] <= '9') || text[pos] == '.')) ++pos;
  if (pos == start) return false;
  // The scan also takes several dots ("1.2.3"); ParseSheetNumber then rejects such text, so the
  // caller fails.
  auto parsed = ParseSheetNumber(text.substr(start, pos - start));
  if (!parsed) return false;
  value = *parsed;
  return true;
}

}  // namespace

std::string FormatSheetNumber(double value) {
  if (!std::isfinite(value)) return "";
  if (value == 0) return "0";
  char buffer[64];
  // Precision 15 in general format drops trailing zeros and switches to exponent form by
  // magnitude: 1.5e20 gives "1.5e+20", rewritten below to "1,5E+20".
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  for (char& c : text) {
    if (c == '.') c = ',';
    if (c == 'e') c = 'E';
  }
  return text;
}

std::optional<double> ParseSheetNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // std::from_chars rejects a leading '+', so one is removed here; a '-' is left for from_chars to
  // read.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be consumed. "inf" and "nan", which from_chars accepts, are
  // refused by the finiteness check.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::string FormatSheetSerialDate(double serial, bool date1904) {
  if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return FormatSheetNumber(serial);
  auto whole_seconds = static_cast<std::int64_t>(std::llround(serial * kSecondsPerDay));
  // 0.75 gives 64800 seconds, below one day, so the result is "18:00:00" without a date. In the
  // 1904 system the same value gives "01/01/1904 18:00:00".
  if (!date1904 && whole_seconds < kSecondsPerDay) return FormatClock(whole_seconds);
  std::int64_t days = whole_seconds / kSecondsPerDay;
  std::int64_t in_day = whole_seconds % kSecondsPerDay;
  using namespace std::chrono;
  sys_days base = date1904 ? sys_days{1904y / January / 1} : sys_days{1899y / December / 30};
  // From day 61 on, the 30/12/1899 base is right (61 gives 01/03/1900). Below it the base moves
  // one day later, so 1 gives 01/01/1900 and 59 gives 28/02/1900.
  if (!date1904 && days < 61) {
    // The 1900 system counts a 29/02/1900 that never was; before it the days
    // are one off.
    if (days == 60) return "29/02/1900" + (in_day ? " " + FormatClock(in_day) : std::string());
    base = sys_days{1899y / December / 31};
  }
  std::int64_t epoch_days = base.time_since_epoch().count() + days;
  auto text = FormatEpochSeconds(epoch_days * kSecondsPerDay + in_day);
  return text ? *text : FormatSheetNumber(serial);
}

std::optional<std::string> FormatIsoDateTime(std::string_view iso) {
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0;
  if (!ReadDigits(iso, pos, 4, year) || pos >= iso.size() || iso[pos++] != '-' ||
      !ReadDigits(iso, pos, 2, month) || pos >= iso.size() || iso[pos++] != '-' ||
      !ReadDigits(iso, pos, 2, day))
    return std::nullopt;
  using namespace std::chrono;
  year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                      std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return std::nullopt;
  std::int64_t seconds = 0;
  if (pos < iso.size() && (iso[pos] == 'T' || iso[pos] == ' ')) {
    ++pos;
    int hour = 0, minute = 0;
    double second = 0;
    if (!ReadDigits(iso, pos, 2, hour) || pos >= iso.size() || iso[pos++] != ':' ||
        !ReadDigits(iso, pos, 2, minute))
      return std::nullopt;
    if (pos < iso.size() && iso[pos] == ':') {
      ++pos;
      if (!ReadDecimal(iso, pos, second)) return std::nullopt;
    }
    // Hour 24 is let through and rolls into the next day: "2024-03-05T24:00" gives 86400 seconds
    // and so "06/03/2024" without a time.
    if (hour > 24 || minute > 59 || second >= 61) return std::nullopt;
    // Fractional seconds are rounded half away from zero, so ":00.5" adds one second.
    seconds = hour * 3600 + minute * 60 + std::llround(second);
  }
  // A time zone suffix (Z, +01:00) is ignored: the sheet shows local time.
  if (pos < iso.size() && iso[pos] != 'Z' && iso[pos] != '+' && iso[pos] != '-')
    return std::nullopt;
  std::int64_t days = sys_days{date}.time_since_epoch().count();
  return FormatEpochSeconds(days * kSecondsPerDay + seconds);
}

std::optional<std::string> FormatIsoDuration(std::string_view iso) {
  std::size_t pos = 0;
  if (pos < iso.size() && iso[pos] == '-') return std::nullopt;
  if (pos >= iso.size() || iso[pos++] != 'P') return std::nullopt;
  double total = 0;
  bool in_time = false;
  bool any = false;
  while (pos < iso.size()) {
    // After 'T' only H, M and S are accepted, and D only before it, so "PT1D" and "P1H" fail.
    if (iso[pos] == 'T') {
      in_time = true;
      ++pos;
      continue;
    }
    double value = 0;
    if (!ReadDecimal(iso, pos, value) || pos >= iso.size()) return std::nullopt;
    char unit = iso[pos++];
    if (unit == 'D' && !in_time) {
      total += value * kSecondsPerDay;
    } else if (unit == 'H' && in_time) {
      total += value * 3600;
    } else if (unit == 'M' && in_time) {
      total += value * 60;
    } else if (unit == 'S' && in_time) {
      total += value;
    } else {
      return std::nullopt;
    }
    any = true;
  }
  // "PT" has no number and gives nullopt, as does a total above 1e9 seconds.
  if (!any || total > 1e9) return std::nullopt;
  // "P1DT2H30M" sums 86400 + 7200 + 1800 = 95400 seconds, which FormatClock writes as "26:30:00".
  return FormatClock(std::llround(total));
}

}  // namespace av
