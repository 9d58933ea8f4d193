/*
 * Turns doubles into text and back, using a separator pair fixed at start-up in one process-wide
 * NumberFormat slot. Formatting goes through Decompose, which reduces a double to at most 15
 * significant decimal digits held in a Decimal. FormatPattern then rounds that decimal form and
 * lays it out along a Delphi-style pattern, while FloatToText chooses fixed or scientific text.
 * Parsing checks the text's shape itself and rewrites it with '.' so that std::from_chars does the
 * conversion without any locale. InitNumberFormat reads the INI text through ReadNumberFormat and
 * stores the result with SetNumberFormat, ahead of the readers that call CurrentNumberFormat.
 */
#include "common/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/ini_file.h"
#include "platform/env.h"

namespace av {
namespace {

// Significant digits kept of a double: enough for every price, and the digits
// beyond are noise of the binary form (2.675 is stored as 2.674999999999999822...,
// yet must round to 2.68 as a person expects).
constexpr int kSignificantDigits = 15;

// The slot is a function-local static, so it holds the Euro defaults from first use on even if
// InitNumberFormat never runs. SetNumberFormat overwrites it in place, so references returned by
// CurrentNumberFormat see the new values.
NumberFormat& FormatSlot() {
  static NumberFormat format;
  return format;
}

// A finite value as decimal digits: value = 0.digits * 10^point, no trailing
// zeros in digits; zero has no digits.
struct Decimal {
  // Holds ASCII digit characters, with one spare byte beyond the 15 that Decompose writes.
  char digits[kSignificantDigits + 1] = {};
  int count = 0;
  int point = 0;
  bool negative = false;

  // Positions outside the stored digits read as '0', so callers can index before the first digit
  // or past the last one. For example, 0.015 has digits "15" and point -1, so its first decimal,
  // DigitAt(point + 0) = DigitAt(-1), reads '0'.
  char DigitAt(int index) const { return index >= 0 && index < count ? digits[index] : '0'; }

  void StripTrailingZeros() {
    while (count > 0 && digits[count - 1] == '0') --count;
    // A value without digits is zero, and zero keeps no sign, so a negative value that rounds away
    // (-0.001 to two places) is written without a minus.
    if (count == 0) {
      point = 0;
      negative = false;
    }
  }

  // Rounds to `decimals` places after the point, halves away from zero.
  void Round(int decimals) {
    // keep is the number of stored digits before the cut. For 2.675 (digits "2675", point 1) at
    // two decimals keep is 3, digits[3] is '5', so "267" rounds up to "268".
    const int keep = point + decimals;
    if (keep >= count) return;
    // Here the first stored digit lies more than one place below the last kept decimal, so the
    // value is under half a unit and becomes zero. For example, 0.0004 to two places has point -3
    // and keep -1.
    if (keep < 0) {
      count = 0;
      StripTrailingZeros();
      return;
    }
    // Only the first dropped digit decides, and since digits hold the magnitude, halves go away
    // from zero whatever the sign.
    const bool up = digits[keep] >= '5';
    count = keep;
    if (up) {
      // The carry walks left over nines. 9.996 to two places keeps "999", all of them turn to '0',
      // and the fallback makes "1" with point 2, which is 10. 0.006 keeps no digit (keep 0) and
      // becomes "1" with point -1, which is 0.01.
      int i = count - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        // Every kept digit was 9 (or none was kept): the carry adds a digit.
        digits[0] = '1';
        count = 1;
        ++point;
      }
    }
    // A carry can leave trailing zeros: "1295" cut to three digits becomes "130" and is stored as
    // "13".
    StripTrailingZeros();
  }
};

Decimal Decompose(double value) {
  Decimal d;
  // Zero, including -0, returns the empty Decimal and so never shows a minus sign.
  if (value == 0) return d;
  // The buffer has room for the longest scientific form: sign, 15 digits, point, 'e', exponent
  // sign and three exponent digits.
  char buffer[48];
  // Scientific with 14 decimals gives exactly 15 correctly rounded digits.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::scientific, kSignificantDigits - 1);
  const char* p = buffer;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  // Collects the mantissa digits and skips the point, so "2.67500000000000e+00" gives
  // "267500000000000" before StripTrailingZeros.
  for (; p < result.ptr && *p != 'e'; ++p) {
    if (*p != '.') d.digits[d.count++] = *p;
  }
  ++p;  // 'e'
  const bool negative_exponent = *p == '-';
  ++p;  // the exponent's sign is always written
  int exponent = 0;
  std::from_chars(p, result.ptr, exponent);
  // The scientific form has one digit before its point, so point is the exponent plus one. For
  // example, 1.5e-7 gives point -6, which is 0.15 * 10^-6.
  d.point = (negative_exponent ? -exponent : exponent) + 1;
  d.StripTrailingZeros();
  return d;
}

// Both FormatFloat and FloatToText call this first, so Decompose only ever sees finite values.
std::optional<std::string> NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  return std::nullopt;
}

// What FormatFloat needs to know of a pattern before writing anything.
struct PatternInfo {
  int int_places = 0;  // "0" and "#" before the decimal point
  int min_int = 0;     // integer digits always written (from the first "0" on)
  int dec_places = 0;  // "0" and "#" after the decimal point
  int min_dec = 0;     // decimal digits always written (up to the last "0")
  bool thousands = false;
};

// Quoted text is skipped, so digits inside quotes stay literal, and a ',' anywhere turns
// separators on. For "#,##0.00" the scan gives 4 integer places, min_int 1, 2 decimal places,
// min_dec 2, and thousands on.
PatternInfo ScanPattern(std::string_view pattern) {
  PatternInfo info;
  int first_int_zero = -1;
  bool after_point = false;
  char quote = 0;
  for (const char c : pattern) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    switch (c) {
      case '"':
      case '\'':
        quote = c;
        break;
      case '0':
      case '#':
        if (after_point) {
          ++info.dec_places;
          if (c == '0') info.min_dec = info.dec_places;
        } else {
          if (c == '0' && first_int_zero < 0) first_int_zero = info.int_places;
          ++info.int_places;
        }
        break;
      case '.':
        after_point = true;
        break;
      case ',':
        info.thousands = true;
        break;
      default:
        break;
    }
  }
  // min_int counts the places from the first '0' to the point, so "#0#" forces two integer digits.
  if (first_int_zero >= 0) info.min_int = info.int_places - first_int_zero;
  return info;
}

// Scans the pattern first and rounds to its decimal places. It then builds the integer digits as
// text so that a second walk over the pattern can align them from the right against the integer
// places.
std::string FormatPattern(std::string_view pattern, double value, const NumberFormat& fmt) {
  const PatternInfo info = ScanPattern(pattern);
  Decimal number = Decompose(value);
  number.Round(info.dec_places);

  // Integer digits, padded to the forced count.
  std::string integer;
  // A point of zero or below means the value is under 1 and has no integer digits.
  const int int_digits = std::max(number.point, 0);
  // Forced places are padded with leading zeros, so "000" with 5 gives "005".
  if (info.min_int > int_digits)
    integer.assign(static_cast<std::size_t>(info.min_int - int_digits), '0');
  for (int i = 0; i < int_digits; ++i) integer += number.DigitAt(i);
  const int int_length = static_cast<int>(integer.size());

  // Decimal digits: trailing zeros only as far as "0" places demand them.
  int dec_length = info.dec_places;
  // Trailing decimal zeros beyond the last '0' place are dropped. With "0.##", 1.5 keeps one
  // decimal and 2.0 keeps none, in which case no separator is written.
  while (dec_length > info.min_dec && number.DigitAt(number.point + dec_length - 1) == '0') {
    --dec_length;
  }

  std::string out;
  // Reserves room for the pattern's literal text, the digits, one separator per three integer
  // digits, and the sign and decimal separator.
  out.reserve(pattern.size() + static_cast<std::size_t>(int_length + int_length / 3 + dec_length) +
              2);
  // A pattern without digit places writes only its literal text, so the minus sign is left out
  // too.
  const bool has_digits = info.int_places + info.dec_places > 0;
  if (number.negative && has_digits) out += '-';

  // Writes integer digit `index`, followed by a thousands separator whenever separators are on and
  // a nonzero multiple of three digits remains to its right; "1234" becomes "1.234".
  auto put_int_digit = [&](int index) {
    out += integer[static_cast<std::size_t>(index)];
    const int right = int_length - index - 1;
    if (info.thousands && right > 0 && right % 3 == 0) out += fmt.thousand_separator;
  };
  // Integer digits beyond the pattern's places are written at its first place.
  auto put_leading_digits = [&]() {
    // Writes the digits that outnumber the integer places. For example, "0.00" with 1234.5 writes
    // "123" here and "4" at its only place.
    for (int i = 0; i < int_length - info.int_places; ++i) put_int_digit(i);
  };

  int int_place = 0;
  int dec_place = 0;
  bool after_point = false;
  char quote = 0;
  for (const char c : pattern) {
    // Quoted characters are copied, but the quote marks themselves are not.
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        out += c;
      }
      continue;
    }
    switch (c) {
      case '"':
      case '\'':
        quote = c;
        break;
      case '0':
      case '#':
        if (!after_point) {
          if (int_place == 0) put_leading_digits();
          // from_right numbers the integer places from the right, starting at 1, and maps each
          // place to the digit at the same distance from the right of integer. Places left of the
          // available digits write nothing.
          const int from_right = info.int_places - int_place;
          if (from_right <= int_length) put_int_digit(int_length - from_right);
          ++int_place;
        } else {
          // A pattern without integer places, such as ".00", writes the integer digits at its
          // first decimal place, so 12.5 gives "12,50".
          if (dec_place == 0 && info.int_places == 0) put_leading_digits();
          if (dec_place < dec_length) {
            // The separator goes out only with the first written decimal, so a dec_length of 0
            // shows no separator.
            if (dec_place == 0) out += fmt.decimal_separator;
            out += number.DigitAt(number.point + dec_place);
          }
          ++dec_place;
        }
        break;
      case '.':
        after_point = true;
        break;
      case ',':
        // Separator positions come from the digit count, not from where the commas stand in the
        // pattern.
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

// There are three layouts, chosen by the point (shown here with ','). Digits "15" with point -1
// give "0,015", digits "12" with point 4 give "1200", and digits "12345" with point 2 give
// "12,345".
std::string FixedText(const Decimal& d, char decimal_separator) {
  std::string out;
  if (d.negative) out += '-';
  if (d.point <= 0) {
    out += '0';
    out += decimal_separator;
    out.append(static_cast<std::size_t>(-d.point), '0');
    out.append(d.digits, static_cast<std::size_t>(d.count));
  } else if (d.point >= d.count) {
    out.append(d.digits, static_cast<std::size_t>(d.count));
    out.append(static_cast<std::size_t>(d.point - d.count), '0');
  } else {
    out.append(d.digits, static_cast<std::size_t>(d.point));
    out += decimal_separator;
    out.append(d.digits + d.point, static_cast<std::size_t>(d.count - d.point));
  }
  return out;
}

// Writes one digit, then the rest after the separator, then 'E' and point - 1. For example, digits
// "123" with point 18 give "1,23E17".
std::string ScientificText(const Decimal& d, char decimal_separator) {
  std::string out;
  if (d.negative) out += '-';
  out += d.digits[0];
  if (d.count > 1) {
    out += decimal_separator;
    out.append(d.digits + 1, static_cast<std::size_t>(d.count - 1));
  }
  out += 'E';
  out += IntToText(d.point - 1);
  return out;
}

// Only ' ' counts as a blank here, and an all-blank text becomes empty.
std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Returns -1 for any character that is not a hex digit, and TryTextToInt treats that as failure.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Windows strips one pair of matching quotes around a profile string.
std::string_view StripProfileQuotes(std::string_view raw) {
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
    return raw.substr(1, raw.size() - 2);
  }
  return raw;
}

// A missing key gives default_value. A present value goes through IniFile::ReadIntegerValue, with
// 1 or 0 as its fallback, and counts as true when non-zero.
bool ReadProfileBool(const IniFile& ini, std::string_view section, std::string_view key,
                     bool default_value) {
  const auto raw = ini.Read(section, key);
  if (!raw) return default_value;
  return IniFile::ReadIntegerValue(StripProfileQuotes(*raw), default_value ? 1 : 0) != 0;
}

}  // namespace

const NumberFormat& CurrentNumberFormat() {
  return FormatSlot();
}

void SetNumberFormat(const NumberFormat& format) {
  FormatSlot() = format;
}

// VALUE is applied before NULL, so a non-zero NULL clears the currency even when VALUE sets one.
// EURO defaults to true, so only an explicit zero switches to the point and the apostrophe.
NumberFormat ReadNumberFormat(std::string_view alteuro_ini_text) {
  const IniFile ini = IniFile::Parse(alteuro_ini_text);
  NumberFormat format;  // decimal ",", thousands ".", currency " €", 2 decimals, date "."

  if (const auto value = ini.Read("EUCHAR", "VALUE")) {
    const std::string_view currency = StripProfileQuotes(*value);
    if (!currency.empty()) format.currency = std::string(currency);
  }
  if (ReadProfileBool(ini, "EUCHAR", "NULL", false)) format.currency.clear();

  if (!ReadProfileBool(ini, "COUNTRY", "EURO", true)) {
    format.decimal_separator = '.';
    format.thousand_separator = '\'';
  }
  return format;
}

void InitNumberFormat(const std::string& program_folder) {
  NumberFormat format;
  try {
    const std::string text =
        platform::Env::Current().ReadFile(program_folder + std::string(kNumberFormatFileName));
    format = ReadNumberFormat(text);
  } catch (const std::exception&) {
    // Without a readable file the Euro defaults are what every installation expects.
    format = NumberFormat();
  }
  // The format is stored in one step after the try, so a partly read format is never current.
  SetNumberFormat(format);
}

std::string FormatFloat(std::string_view pattern, double value, const NumberFormat& fmt) {
  if (auto text = NonFiniteText(value)) return *text;
  // An empty pattern gives the shortest text rather than an empty string.
  if (pattern.empty()) return FloatToText(value, fmt);
  return FormatPattern(pattern, value, fmt);
}

std::string FloatToText(double value, const NumberFormat& fmt) {
  if (auto text = NonFiniteText(value)) return *text;
  const Decimal d = Decompose(value);
  // Zero has no digits and is written "0", without separator or sign.
  if (d.count == 0) return "0";
  const int exponent = d.point - 1;
  // Decimal exponents from -5 to 14 stay fixed: 1e14 gives "100000000000000" and 0.00001 gives
  // "0,00001", while 1e15 gives "1E15".
  if (exponent >= -5 && exponent < kSignificantDigits) return FixedText(d, fmt.decimal_separator);
  return ScientificText(d, fmt.decimal_separator);
}

std::string FormatCurrency(double value, const NumberFormat& fmt) {
  // With zero currency_decimals only the integer part is kept, so 2.5 becomes "3" before the
  // currency text.
  std::string pattern = "#,##0";
  if (fmt.currency_decimals > 0) {
    pattern += '.';
    pattern.append(static_cast<std::size_t>(fmt.currency_decimals), '0');
  }
  return FormatFloat(pattern, value, fmt) + fmt.currency;
}

std::string IntToText(std::int64_t value) {
  // 24 bytes hold the 20 characters of the most negative 64-bit value.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool TryTextToFloat(std::string_view text, double& out, const NumberFormat& fmt) {
  text = TrimSpaces(text);
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool negative = false;
  // The sign is taken off here because std::from_chars accepts no leading '+'; it is applied to
  // the result at the end.
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // The number without its sign, rewritten with "." for std::from_chars.
  // Short texts (every real price) stay on the stack.
  char stack_buffer[64];
  std::string heap_buffer;
  char* buffer = stack_buffer;
  // The rewritten text uses at most one byte per remaining input byte, so n - i bytes always
  // suffice.
  if (n - i > sizeof stack_buffer) {
    heap_buffer.resize(n - i);
    buffer = heap_buffer.data();
  }
  std::size_t length = 0;

  int digits = 0;
  int leading_zeros = 0;   // zeros before the first significant digit
  int integer_digits = 0;  // digits before the separator
  bool separator = false;
  bool significant = false;
  // Copies the digits, and the first decimal separator as '.', while counting what the range check
  // below needs. A second separator or any other character ends the mantissa.
  for (; i < n; ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      ++digits;
      if (!separator) ++integer_digits;
      if (c != '0') significant = true;
      if (!significant) ++leading_zeros;
    } else if (c == fmt.decimal_separator && !separator) {
      separator = true;
    } else {
      break;
    }
    buffer[length++] = IsDigit(c) ? c : '.';
  }
  // A text such as "," or "e5" has no mantissa digit and fails.
  if (digits == 0) return false;

  long long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    buffer[length++] = text[i++];
    if (i < n && (text[i] == '+' || text[i] == '-')) buffer[length++] = text[i++];
    const bool negative_exponent = buffer[length - 1] == '-';
    int exponent_digits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++exponent_digits) {
      buffer[length++] = text[i];
      // Accumulation stops growing at 100000, so a long run of exponent digits cannot overflow;
      // beyond that point only the sign of the magnitude below matters.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponent_digits == 0) return false;
    if (negative_exponent) exponent = -exponent;
  }
  // Anything left after the number, such as a thousands separator or a letter, fails the whole
  // text.
  if (i != n) return false;

  double value = 0;
  const auto result = std::from_chars(buffer, buffer + length, value);
  // from_chars reports out of range for both overflow and underflow and leaves value unchanged, so
  // the two cases are told apart here.
  if (result.ec == std::errc::result_out_of_range) {
    // Too small for a double reads as zero; too large fails. The first
    // significant digit's position tells which.
    const long long magnitude = static_cast<long long>(integer_digits) - leading_zeros + exponent;
    if (significant && magnitude > 0) return false;
    value = 0;
  } else if (result.ec != std::errc() || result.ptr != buffer + length) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

// Any failure, including an empty or all-blank text, gives default_value.
double TextToFloatDef(std::string_view text, double default_value, const NumberFormat& fmt) {
  double value = 0;
  return TryTextToFloat(text, value, fmt) ? value : default_value;
}

bool TryTextToInt(std::string_view text, std::int64_t& out) {
  text = TrimSpaces(text);
  std::size_t i = 0;
  bool negative = false;
  // Hex may follow the sign, so "-$FF" and "-0xff" both give -255, while "$" or "0x" with nothing
  // after fails.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return false;

  // Accumulated as a magnitude so that the most negative value fits.
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 63
               : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = base == 16 ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return false;
    // Rejects a digit when magnitude * base + digit would pass limit, rearranged so that nothing
    // overflows. With base 10 and limit 2^63 - 1, 922337203685477580 followed by 8 fails, while
    // followed by 7 it passes.
    if (magnitude >
        (limit - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) {
      return false;
    }
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  // The negation is done in unsigned arithmetic, which wraps modulo 2^64, so a magnitude of 2^63
  // becomes the most negative 64-bit value.
  out = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

}  // namespace av
