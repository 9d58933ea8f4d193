/*
 * Tests the text forms the sheet readers give to cell values. Numbers are written in general form
 * with a decimal comma, and files' numbers are parsed with a decimal point. Serial dates of the
 * 1900 and 1904 systems and ISO dates and durations become day/month/year and 24-hour times.
 */
#include "sources/sheets/cell_text.h"

#include <gtest/gtest.h>

namespace av {
namespace {

TEST(CellTextTest, NumbersInGeneralFormWithDecimalComma) {
  struct Case {
    double value;
    const char* text;
  };
  // Very large or very small values switch to exponent form (1E+20, 1E-05), while 0.0001 stays
  // plain; negative zero prints as "0".
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {42, "42"},
      {-3.5, "-3,5"},
      {1234567.25, "1234567,25"},
      {0.1 + 0.2, "0,3"},  // 15 significant digits hide the binary noise
      {1e20, "1E+20"},
      {0.00001, "1E-05"},
      {0.0001, "0,0001"},
      {123456789012345, "123456789012345"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSheetNumber(c.value), c.text) << c.value;
}

TEST(CellTextTest, ParsesNumbersAsFilesWriteThem) {
  // Only point notation is read; a comma, empty text and "inf" give no value.
  EXPECT_EQ(ParseSheetNumber("1.5"), 1.5);
  EXPECT_EQ(ParseSheetNumber("-2E3"), -2000);
  EXPECT_EQ(ParseSheetNumber("+7"), 7);
  EXPECT_FALSE(ParseSheetNumber(""));
  EXPECT_FALSE(ParseSheetNumber("1,5"));
  EXPECT_FALSE(ParseSheetNumber("abc"));
  EXPECT_FALSE(ParseSheetNumber("inf"));
}

TEST(CellTextTest, SerialDatesOfThe1900And1904Systems) {
  struct Case {
    double serial;
    bool date1904;
    const char* text;
  };
  // The fraction is the time of day: a fraction alone shows only the time, and a time rounding to
  // midnight shows only the date. In the 1904 system serial 0 is the first day, and negative
  // serials print as plain numbers.
  const Case cases[] = {
      {45356, false, "05/03/2024"},
      {45356.4375, false, "05/03/2024 10:30:00"},
      {1, false, "01/01/1900"},
      {59, false, "28/02/1900"},
      {60, false, "29/02/1900"},  // the day the 1900 system invents
      {61, false, "01/03/1900"},
      {0.5, false, "12:00:00"},
      {45356.99999999, false, "06/03/2024"},  // rounds to the next midnight
      {0, true, "01/01/1904"},
      {43894, true, "05/03/2024"},
      {-1, false, "-1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatSheetSerialDate(c.serial, c.date1904), c.text) << c.serial;
}

TEST(CellTextTest, IsoDatesAndDurations) {
  // Seconds are rounded, and the carry can reach the next day. An impossible date or another
  // format gives no value.
  EXPECT_EQ(FormatIsoDateTime("2024-03-05"), "05/03/2024");
  EXPECT_EQ(FormatIsoDateTime("2024-03-05T00:00:00"), "05/03/2024");
  EXPECT_EQ(FormatIsoDateTime("2024-03-05T10:30:07.6"), "05/03/2024 10:30:08");
  EXPECT_EQ(FormatIsoDateTime("2024-12-31T23:59:59.7Z"), "01/01/2025");
  EXPECT_FALSE(FormatIsoDateTime("2024-02-30"));
  EXPECT_FALSE(FormatIsoDateTime("05.03.2024"));
  EXPECT_EQ(FormatIsoDuration("PT10H30M00S"), "10:30:00");
  EXPECT_EQ(FormatIsoDuration("PT01H02M03.5S"), "01:02:04");
  // Days in a duration count as 24 hours, so one day and two hours show as 26 hours.
  EXPECT_EQ(FormatIsoDuration("P1DT2H"), "26:00:00");
  EXPECT_FALSE(FormatIsoDuration("10:30"));
}

}  // namespace
}  // namespace av
