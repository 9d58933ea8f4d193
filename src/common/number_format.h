// The process-wide number format and the one formatter and parser of numbers
// that the whole system uses. Prices travel to the host as text, so the
// decimal separator is part of the contract with the host: it is fixed once at
// start-up (comma by default, point for Swiss installations via
// "ALTEURO.INI") and never taken from the user's regional settings or the
// C/C++ locale.
//
// InitNumberFormat / SetNumberFormat: main thread at start-up, before any
// other thread starts (tests: while no other thread runs). Everything else is
// pure or only reads the fixed format and may be called from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace av {

// The currency text always follows the amount (it holds its own separating
// space), and a negative amount is written "-amount" + currency text; both
// are the same for every installation, so they are fixed in FormatCurrency
// rather than kept here.
struct NumberFormat {
  char decimal_separator = ',';
  char thousand_separator = '.';
  std::string currency = " \x80";  // " €" in Windows-1252
  int currency_decimals = 2;
  char date_separator = '.';
};

inline constexpr std::string_view kNumberFormatFileName = "ALTEURO.INI";

const NumberFormat& CurrentNumberFormat();
void SetNumberFormat(const NumberFormat& format);

// The format described by an "ALTEURO.INI" text: section EUCHAR, key VALUE (a
// currency text replacing " €" when not empty) and key NULL (non-zero: no
// currency text); section COUNTRY, key EURO (0: decimal point and "'" as
// thousands separator). Missing or unreadable values keep the Euro defaults.
NumberFormat ReadNumberFormat(std::string_view alteuro_ini_text);
// Reads program_folder + "ALTEURO.INI" and makes it the current format. A
// missing or unreadable file keeps the Euro defaults; nothing is reported.
void InitNumberFormat(const std::string& program_folder);

// Delphi-style FormatFloat. Pattern characters: "0" a digit that is always
// written, "#" a digit written only when significant, "." the place of the
// decimal separator (written only when a decimal digit follows), "," anywhere
// means thousands separators between groups of three integer digits; text in
// double or single quotes and every other character is copied as it is. A
// minus sign, when needed, starts the result. The value is rounded to the
// pattern's decimal places, halves away from zero, judged on its
// 15-significant-digit decimal form; a negative value that rounds to zero has
// no minus sign. Not supported because nothing here needs them: sections for
// negative and zero values (";" is copied like other text) and exponent
// placeholders ("E+"). An empty pattern gives FloatToText. NaN and infinities
// give "NAN", "INF" and "-INF".
std::string FormatFloat(std::string_view pattern, double value,
                        const NumberFormat& fmt = CurrentNumberFormat());

// Delphi FloatToStr: up to 15 significant digits without trailing zeros;
// fixed notation for decimal exponents -5 to 14, otherwise scientific as
// "1,5E-7", "1E20". NaN and infinities give "NAN", "INF" and "-INF".
std::string FloatToText(double value, const NumberFormat& fmt = CurrentNumberFormat());

// The amount with thousands separators and fmt.currency_decimals decimals,
// then the currency text: "1.234,50 €", "-0,50 €".
std::string FormatCurrency(double value, const NumberFormat& fmt = CurrentNumberFormat());

std::string IntToText(std::int64_t value);

// Delphi TextToFloat: blanks around the number, an optional sign, digits with
// at most one fmt.decimal_separator (at least one digit), an optional
// exponent "E"/"e" with optional sign and at least one digit. Nothing else: no
// thousands separators, no other decimal separator. A value beyond the double
// range fails; one too small for it reads as 0.
bool TryTextToFloat(std::string_view text, double& out,
                    const NumberFormat& fmt = CurrentNumberFormat());
double TextToFloatDef(std::string_view text, double default_value,
                      const NumberFormat& fmt = CurrentNumberFormat());

// Delphi StrToInt: blanks around it, an optional sign, then decimal digits or
// hexadecimal digits after "$" or "0x"/"0X". Fails on anything else and on
// values outside the 64-bit range.
bool TryTextToInt(std::string_view text, std::int64_t& out);

}  // namespace av
