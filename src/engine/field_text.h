// Text forms of date-time and boolean field values, shared by TField and
// Locate. Dates use the program's date separator (number_format.h), never the
// C locale. Date-times count days since 30 December 1899; the fraction is
// the time of day (for days before that date, the time counts forward from
// the day's start all the same: -1.25 is 29 December 1899, 06:00).
//
// Pure; callable from any thread.
#pragma once

#include <string>
#include <string_view>

#include "engine/field_types.h"

namespace av {

// ftDate: "dd.mm.yyyy"; ftTime: "hh:nn:ss"; otherwise the date, and " " and
// the time unless it is midnight.
std::string DateTimeToText(double value, FieldType type);

// "d.m.yyyy" (a two-digit year means 1950-2049), "h:n" or "h:n:s", or a
// date, blanks and a time; blanks around are ignored. False for anything
// else, including impossible dates and times.
bool TryTextToDateTime(std::string_view text, double& out);

// The date-time of a calendar day and time of day; false when the day does
// not exist.
bool EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                    double& out);
// The calendar day and time of day of a date-time (milliseconds rounded).
void DecodeDateTime(double value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& millisecond);

// "True" or "False" ignoring case, or an integer (non-zero is true); the
// empty text is false. False for anything else.
bool TryTextToBool(std::string_view text, bool& out);

}  // namespace av
