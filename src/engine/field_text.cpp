/*
 * Converts between date-time and boolean values and their texts. Date-times are counted from a
 * proleptic Gregorian day number from 1970, which EncodeDateTime and DecodeDateTime shift by
 * kEpoch and split into calendar parts. TryTextToDateTime splits a text into a date token and a
 * time token, reads each through ReadParts and joins them the way EncodeDateTime does;
 * DateTimeToText goes the other way through DecodeDateTime. The date separator is read from
 * CurrentNumberFormat on every call, so a changed format applies at once.
 */
#include "engine/field_text.h"

#include <cmath>
#include <cstdint>

#include "common/code_page.h"
#include "common/number_format.h"

namespace av {
namespace {

// Milliseconds in a day: a fraction of 0.25 is 21600000 ms, 06:00.
constexpr std::int64_t kMsPerDay = 86400000;

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's
// days_from_civil), and back.
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Counts years from March, so a leap day falls at the end of the counted year; January and
  // February belong to the year before.
  y -= m <= 2;
  // Floor division, so years below 0 fall into the era below instead of rounding toward zero.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy =
      (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // The counted months run from March, so the last two are January and February of the next
  // calendar year.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// 30 December 1899, day 0 of a date-time.
constexpr std::int64_t kEpoch = DaysFromCivil(1899, 12, 30);

// Callers must pass a month from 1 to 12, because kDays is indexed by month - 1.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Pads with zeros to at least `digits` characters and never cuts a number: 7 with 2 digits gives
// "07".
void AppendNumber(std::string& out, int value, int digits) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < digits) out.append(digits - text.size(), '0');
  out += text;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Only spaces and tabs are stripped.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Reads up to three numbers separated by `separator`; false on anything else.
bool ReadParts(std::string_view text, char separator, int (&parts)[3], int& count) {
  count = 0;
  std::size_t i = 0;
  while (true) {
    // A separator after the third number asks for a fourth part, which fails: "1.2.2024.5" is
    // rejected.
    if (count == 3) return false;
    int value = 0;
    std::size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      // At most four digits per part, which also keeps `value` far from int overflow.
      if (++digits > 4) return false;
      value = value * 10 + (text[i++] - '0');
    }
    // An empty part fails, so doubled or trailing separators fail too: "1..2" and "1.2." are
    // rejected.
    if (digits == 0) return false;
    parts[count++] = value;
    if (i == text.size()) return true;
    if (text[i++] != separator) return false;
  }
}

bool ReadDate(std::string_view text, double& out) {
  int parts[3];
  int count;
  if (!ReadParts(text, CurrentNumberFormat().date_separator, parts, count) || count != 3) {
    return false;
  }
  // The parts are day, month and year in that order; a year below 100 is widened, so 24 gives 2024
  // and 77 gives 1977.
  int year = parts[2];
  if (year < 100) year += year < 50 ? 2000 : 1900;
  return EncodeDateTime(year, parts[1], parts[0], 0, 0, 0, 0, out);
}

bool ReadTime(std::string_view text, double& out) {
  int parts[3] = {0, 0, 0};
  int count;
  // Seconds may be left out and stay 0: "9:05" gives (9 * 3600 + 5 * 60) * 1000 / 86400000, about
  // 0.3785.
  if (!ReadParts(text, ':', parts, count) || count < 2) return false;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  out = static_cast<double>((parts[0] * 3600 + parts[1] * 60 + parts[2]) * 1000) / kMsPerDay;
  return true;
}

}  // namespace

bool EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                    double& out) {
  // The month is checked before DaysInMonth runs, and the short-circuit order guarantees this.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return false;
  }
  const auto days = static_cast<double>(DaysFromCivil(year, month, day) - kEpoch);
  const double time =
      static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / kMsPerDay;
  // Before the epoch the time is subtracted, because the fraction still counts forward from the
  // day's start: day -1 at 06:00 gives -1.25.
  out = days < 0 ? days - time : days + time;
  return true;
}

void DecodeDateTime(double value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& millisecond) {
  if (!std::isfinite(value)) value = 0;
  auto days = static_cast<std::int64_t>(std::trunc(value));
  // The fraction is taken as an absolute value, so -1.25 gives day -1 and 21600000 ms.
  auto ms = static_cast<std::int64_t>(
      std::llround(std::fabs(value - std::trunc(value)) * static_cast<double>(kMsPerDay)));
  // Rounding can reach a whole day: 0.99999999999 rounds to 86400000 ms, which becomes 00:00 with
  // the day moved one further from zero.
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += value < 0 ? -1 : 1;
  }
  CivilFromDays(days + kEpoch, year, month, day);
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  millisecond = static_cast<int>(ms % 1000);
}

std::string DateTimeToText(double value, FieldType type) {
  int year, month, day, hour, minute, second, ms;
  DecodeDateTime(value, year, month, day, hour, minute, second, ms);
  std::string out;
  const char sep = CurrentNumberFormat().date_separator;
  if (type != FieldType::kTime) {
    AppendNumber(out, day, 2);
    out += sep;
    AppendNumber(out, month, 2);
    out += sep;
    AppendNumber(out, year, 4);
  }
  const bool with_time =
      type == FieldType::kTime || (type != FieldType::kDate && (hour | minute | second) != 0);
  if (with_time) {
    if (!out.empty()) out += ' ';
    AppendNumber(out, hour, 2);
    out += ':';
    AppendNumber(out, minute, 2);
    out += ':';
    AppendNumber(out, second, 2);
  }
  return out;
}

bool TryTextToDateTime(std::string_view text, double& out) {
  text = Trim(text);
  if (text.empty()) return false;
  std::size_t blank = 0;
  while (blank < text.size() && !IsBlank(text[blank])) ++blank;
  if (blank == text.size()) {
    // A single token with a colon is a time of day, from 0 up to below 1; any other token is read
    // as a date at midnight.
    return text.find(':') != std::string_view::npos ? ReadTime(text, out) : ReadDate(text, out);
  }
  double date;
  double time;
  // "5.3.2024 9:30" reads the date from the first blank-free token and the time from the trimmed
  // rest.
  if (!ReadDate(text.substr(0, blank), date) || !ReadTime(Trim(text.substr(blank)), time)) {
    return false;
  }
  out = date < 0 ? date - time : date + time;
  return true;
}

bool TryTextToBool(std::string_view text, bool& out) {
  if (text.empty() || AnsiSameText(text, "False")) {
    out = false;
    return true;
  }
  if (AnsiSameText(text, "True")) {
    out = true;
    return true;
  }
  std::int64_t number;
  // Otherwise an integer text decides: "0" is false and "2" is true.
  if (!TryTextToInt(text, number)) return false;
  out = number != 0;
  return true;
}

}  // namespace av
