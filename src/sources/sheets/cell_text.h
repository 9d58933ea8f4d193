// How a cell value becomes text in a converted workbook: numbers in general
// form with "," as decimal separator and no thousands separator, dates and
// times as DD/MM/YYYY HH:MM:SS (the time left out at midnight), booleans as
// "True" / "False". Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace av {

// Up to 15 significant digits (what a spreadsheet stores reliably), no
// trailing zeros, exponent form ("1,5E+20") only for very large or small
// magnitudes; -0 gives "0".
std::string FormatSheetNumber(double value);

// A number as written in the file ("1.5", "1e3"); nullopt when it is none.
std::optional<double> ParseSheetNumber(std::string_view text);

// An Excel serial date (days since 30/12/1899 in the 1900 system, with its
// fictitious 29/02/1900, or since 01/01/1904 when `date1904`). A value below
// 1 in the 1900 system is a pure time and gives "HH:MM:SS". Out of range
// (negative or beyond year 9999) gives the number in general form.
std::string FormatSheetSerialDate(double serial, bool date1904);

// An ISO 8601 date or date-time ("2024-03-05", "2024-03-05T10:30:00.5")
// as DD/MM/YYYY[ HH:MM:SS]; nullopt when the text is not one.
std::optional<std::string> FormatIsoDateTime(std::string_view iso);

// An ISO 8601 duration as OpenDocument writes times ("PT10H30M00S") as
// HH:MM:SS; nullopt when the text is not one.
std::optional<std::string> FormatIsoDuration(std::string_view iso);

inline const char* FormatSheetBool(bool value) {
  return value ? "True" : "False";
}

}  // namespace av
