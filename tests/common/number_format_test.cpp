/*
 * Checks number formatting and parsing against a NumberFormat holding the separators, the currency
 * text and its decimals. The format is either passed in or taken from a process-wide current
 * format. FormatFloat applies a pattern, FormatCurrency and FloatToText give fixed forms, and
 * TryTextToFloat, TextToFloatDef and TryTextToInt read text back. ReadNumberFormat builds a format
 * from ALTEURO.INI text, starting from the Euro defaults, and InitNumberFormat reads that file
 * from a folder and makes the result current. For that reason the tests touching the global format
 * use a fixture that resets it.
 */
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/env.h"
#include "support/fault_env.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

// A default NumberFormat, with decimal comma and thousands point as ExpectEuroDefaults checks.
const NumberFormat kEuro{};

// The format ReadNumberFormat yields for EURO=0: a decimal point and an apostrophe for thousands,
// with everything else at its default.
NumberFormat Swiss() {
  NumberFormat f;
  f.decimal_separator = '.';
  f.thousand_separator = '\'';
  return f;
}

// Tests that change the process-wide format put the default back.
class NumberFormatGlobalTest : public ::testing::Test {
 protected:
  // Resetting in SetUp as well means each test starts from the defaults, even if something earlier
  // left another format current.
  void SetUp() override { SetNumberFormat(NumberFormat()); }
  void TearDown() override { SetNumberFormat(NumberFormat()); }
};

// Checks the default values of the five fields the tests rely on.
void ExpectEuroDefaults(const NumberFormat& f) {
  EXPECT_EQ(f.decimal_separator, ',');
  EXPECT_EQ(f.thousand_separator, '.');
  EXPECT_EQ(f.currency, " \x80");
  EXPECT_EQ(f.currency_decimals, 2);
  EXPECT_EQ(f.date_separator, '.');
}

// --- FormatFloat -------------------------------------------------------------

struct FormatCase {
  const char* pattern;
  double value;
  const char* expected;
};

TEST(FormatFloatTest, EuroTable) {
  // "0" forces a digit and "#" shows one only when needed. The pattern's "." marks where the
  // decimal separator goes, and a "," anywhere groups digits with the format's thousand separator.
  // With "#.##" the value 0 gives an empty string, because no digit is forced.
  const FormatCase cases[] = {
      // The price pattern: no digit before the separator below 1, no grouping.
      {"#.00", 12.5, "12,50"},
      {"#.00", 0.5, ",50"},
      {"#.00", 0, ",00"},
      {"#.00", -0.0, ",00"},
      {"#.00", -0.5, "-,50"},
      {"#.00", 1234.5, "1234,50"},
      {"#.00", 7, "7,00"},
      // Halves away from zero, judged on 15 significant digits: 12.345, 2.675,
      // 1.005 and 0.125 all lie a little below the half in binary.
      {"#.00", 12.345, "12,35"},
      {"#.00", 2.675, "2,68"},
      {"#.00", 1.005, "1,01"},
      {"#.00", 0.125, ",13"},
      {"#.00", -2.675, "-2,68"},
      {"#.00", 0.124999, ",12"},
      {"#.00", 0.995, "1,00"},
      {"#.00", 999.995, "1000,00"},
      {"#.00", 0.1 + 0.2, ",30"},
      {"#.00", 19.99 * 3, "59,97"},
      // A negative value that rounds to zero has no sign.
      {"#.00", -0.004, ",00"},
      {"#.00", -0.005, "-,01"},
      // Big numbers: digits beyond the 15th are zeros.
      {"#.00", 123456789.125, "123456789,13"},
      {"#.00", 1234567890123.456, "1234567890123,46"},
      {"#.00", 1e15, "1000000000000000,00"},
      {"#.00", 1e20, "100000000000000000000,00"},
      {"#.00", 12345678901234567890.0, "12345678901234600000,00"},
      // Forced integer digit.
      {"#0.00", 0.5, "0,50"},
      {"#0.00", 0, "0,00"},
      {"0.00", -0.001, "0,00"},
      {"000", 7, "007"},
      {"00.0", 3.14159, "03,1"},
      // "," anywhere switches on grouping.
      {"0,", 1234567, "1.234.567"},
      {"0,", 0, "0"},
      {"0,", 999, "999"},
      {"0,", 1000, "1.000"},
      {"0,", -1234567, "-1.234.567"},
      {"0,", 1234.5, "1.235"},
      {"0,", -0.4, "0"},
      {"#,##0.00", 1234567.891, "1.234.567,89"},
      {"#,##0.00", 999999.999, "1.000.000,00"},
      {"#,##0.00", -1234.5, "-1.234,50"},
      {"#,##0.00", 12, "12,00"},
      // The status texts: other characters are copied.
      {"#0.00, Sek", 1.5, "1,50 Sek"},
      {"#0.00, Sek", 12.3456, "12,35 Sek"},
      {"#0.00, Sek", 1234.5, "1.234,50 Sek"},
      {"<b>#0, </b>Kategorien", 1234, "<b>1.234 </b>Kategorien"},
      {"<b>#0, </b>Kategorien", 7, "<b>7 </b>Kategorien"},
      {"<b>#0, </b>Kategorien", 0, "<b>0 </b>Kategorien"},
      // The minus sign starts the result, before any text.
      {"<b>0</b>", -5, "-<b>5</b>"},
      // Optional decimals.
      {"0.##", 12.5, "12,5"},
      {"0.##", 12, "12"},
      {"0.##", 12.999, "13"},
      {"#.##", 0, ""},
      {"0.0#", 3, "3,0"},
      {"0.0#", 3.1, "3,1"},
      {"0.0#", 3.14159, "3,14"},
      // Without integer places the integer digits go before the first decimal.
      {".00", 12.5, "12,50"},
      // Quoted text is copied without the quotes, pattern characters included.
      {"\"Preis: \"0.00", 5, "Preis: 5,00"},
      {"'#'0", 5, "#5"},
      {"0' (0,0.0)'", 5, "5 (0,0.0)"},
      // An empty pattern is the general float text.
      {"", 0.1, "0,1"},
      {"", 1e20, "1E20"},
      // Not finite.
      {"#.00", std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {"#.00", std::numeric_limits<double>::infinity(), "INF"},
      {"#.00", -std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatFloat(c.pattern, c.value, kEuro), c.expected)
        << "pattern \"" << c.pattern << "\", value " << c.value;
  }
}

TEST(FormatFloatTest, SwissTable) {
  const NumberFormat swiss = Swiss();
  // These are the same patterns as in the Euro table. The pattern's "." and "," keep their
  // meaning, but the output uses the Swiss "." and "'".
  const FormatCase cases[] = {
      {"#.00", 12.5, "12.50"},
      {"#.00", 0.5, ".50"},
      {"#.00", 1234.5, "1234.50"},
      {"0,", 1234567, "1'234'567"},
      {"#,##0.00", -1234567.891, "-1'234'567.89"},
      {"#0.00, Sek", 1.5, "1.50 Sek"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatFloat(c.pattern, c.value, swiss), c.expected)
        << "pattern \"" << c.pattern << "\", value " << c.value;
  }
}

TEST(FormatFloatTest, CurrencyText) {
  // Currency text is grouped, always has an integer digit and has currency_decimals places, with
  // the currency string appended as stored; the leading blank belongs to the default text. A
  // negative amount that rounds to zero has no sign.
  EXPECT_EQ(FormatCurrency(1234.5, kEuro), "1.234,50 \x80");
  EXPECT_EQ(FormatCurrency(0.5, kEuro), "0,50 \x80");
  EXPECT_EQ(FormatCurrency(-0.5, kEuro), "-0,50 \x80");
  EXPECT_EQ(FormatCurrency(-0.001, kEuro), "0,00 \x80");
  EXPECT_EQ(FormatCurrency(1234567.125, Swiss()), "1'234'567.13 \x80");

  NumberFormat plain = kEuro;
  plain.currency = "EUR";
  plain.currency_decimals = 0;
  // With 0 decimals, 1234.5 rounds up to 1.235, and "EUR" follows with no blank because none is
  // stored. An empty currency leaves just the number.
  EXPECT_EQ(FormatCurrency(1234.5, plain), "1.235EUR");
  plain.currency.clear();
  EXPECT_EQ(FormatCurrency(-7, plain), "-7");
}

// --- FloatToText -------------------------------------------------------------

TEST(FloatToTextTest, Table) {
  struct Case {
    double value;
    const char* expected;
  };
  // Values print with up to 15 significant digits, without trailing zeros or grouping. Fixed
  // notation holds while there are at most 15 integer digits and the exponent is not below -5.
  // Otherwise E notation is used, with the decimal separator in the mantissa and no plus sign or
  // leading zeros in the exponent. 9999999999999999 has 16 nines, which round at 15 digits to
  // 1E16, and negative zero prints as "0".
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {0.1, "0,1"},
      {0.1 + 0.2, "0,3"},
      {12.5, "12,5"},
      {1.25, "1,25"},
      {-1234.5678, "-1234,5678"},
      {1.0 / 3, "0,333333333333333"},
      {2.0 / 3, "0,666666666666667"},
      {100, "100"},
      // Fixed up to 15 digits before the point.
      {1e14, "100000000000000"},
      {123456789012345, "123456789012345"},
      {999999999999999, "999999999999999"},
      {1e15, "1E15"},
      {1234567890123456789.0, "1,23456789012346E18"},
      {9999999999999999.0, "1E16"},
      {-2.5e15, "-2,5E15"},
      {1e20, "1E20"},
      {1e100, "1E100"},
      // Fixed down to an exponent of -5.
      {0.000123, "0,000123"},
      {1e-5, "0,00001"},
      {-1.5e-5, "-0,000015"},
      {1e-6, "1E-6"},
      {1.5e-7, "1,5E-7"},
      {-1.5e-7, "-1,5E-7"},
      {DBL_MAX, "1,79769313486232E308"},
      {4.9406564584124654e-324, "4,94065645841247E-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToText(c.value, kEuro), c.expected) << "value " << c.value;
  }
  EXPECT_EQ(FloatToText(1.25, Swiss()), "1.25");
  EXPECT_EQ(FloatToText(1.5e-7, Swiss()), "1.5E-7");
}

TEST(FloatToTextTest, IntToText) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-42), "-42");
  EXPECT_EQ(IntToText(1234567), "1234567");
  // No grouping is applied, and the most negative 64-bit value prints in full.
  EXPECT_EQ(IntToText(INT64_MIN), "-9223372036854775808");
}

// --- parsing -----------------------------------------------------------------

TEST(TextToFloatTest, AcceptedTable) {
  struct Case {
    const char* text;
    double expected;
  };
  // Accepted are blanks around the number, a leading sign, a missing integer or fraction part, and
  // an exponent with e or E and an optional sign. A result too small to represent becomes 0 rather
  // than an error, and a zero mantissa allows any exponent.
  const Case cases[] = {
      {"12,5", 12.5},
      {" 12,5 ", 12.5},
      {"-12,5", -12.5},
      {"+3", 3},
      {"0", 0},
      {"007", 7},
      {",5", 0.5},
      {"5,", 5},
      {"1,25", 1.25},
      {"1,5E3", 1500},
      {"1,5e-3", 0.0015},
      {"1E+2", 100},
      {"-2,5E15", -2.5e15},
      {"0,333333333333333", 0.333333333333333},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"1E-400", 0},
      {"0,0000001E-400", 0},
      {"0E999999", 0},
  };
  for (const Case& c : cases) {
    double value = -1;
    EXPECT_TRUE(TryTextToFloat(c.text, value, kEuro)) << "text \"" << c.text << "\"";
    EXPECT_EQ(value, c.expected) << "text \"" << c.text << "\"";
  }
}

TEST(TextToFloatTest, RejectedTable) {
  // Refused are the thousand separator, the other format's decimal separator, hex, INF and NAN,
  // overflow, blanks inside the number and exponents with a fraction.
  const char* const cases[] = {
      "",      "   ",    "12.5", "1.234,5", "1,2,3", "abc",    "12a", "1E",  "1E+",
      "-",     "+",      ",",    "E5",      "1 2",   "0x10",   "$10", "--1", "+-1",
      "1E400", "-1E400", "INF",  "NAN",     "1e5,5", "1,5 E3", "- 1",
  };
  for (const char* text : cases) {
    double value = -1;
    EXPECT_FALSE(TryTextToFloat(text, value, kEuro)) << "text \"" << text << "\"";
    // A rejected text must leave the output variable at its earlier value.
    EXPECT_EQ(value, -1) << "text \"" << text << "\" changed the output";
  }
}

TEST(TextToFloatTest, FollowsTheDecimalSeparator) {
  double value = 0;
  EXPECT_TRUE(TryTextToFloat("12.5", value, Swiss()));
  EXPECT_EQ(value, 12.5);
  EXPECT_FALSE(TryTextToFloat("12,5", value, Swiss()));
  EXPECT_FALSE(TryTextToFloat("1'234.5", value, Swiss()));
  // TextToFloatDef gives the default whenever the text does not parse under the given format.
  EXPECT_EQ(TextToFloatDef("12,5", 7, Swiss()), 7);
  EXPECT_EQ(TextToFloatDef("12,5", 7, kEuro), 12.5);
  EXPECT_EQ(TextToFloatDef("x", -1, kEuro), -1);
}

TEST(TextToFloatTest, FormattedTextReadsBack) {
  for (const double value : {0.1, 1.0 / 3, 12.5, -1234.5678, 1e-7, 2.5e15, 1e20, -1e300}) {
    for (const NumberFormat& fmt : {kEuro, Swiss()}) {
      double back = 0;
      // FloatToText output must parse back under the same format, for both separators and for
      // exponent forms too.
      ASSERT_TRUE(TryTextToFloat(FloatToText(value, fmt), back, fmt)) << value;
      // 15 significant digits: equal up to the 16th digit.
      EXPECT_NEAR(back, value, std::abs(value) * 1e-15) << value;
    }
  }
}

TEST(TextToIntTest, Table) {
  struct Case {
    const char* text;
    bool ok;
    std::int64_t expected;
  };
  // The range is 64 bits, with the same prefixes and sign placement as ReadIntegerValue. "$-1" is
  // refused because the sign must come before the prefix, and "$8000000000000000" overflows
  // instead of wrapping.
  const Case cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {" 42 ", true, 42},
      {"+42", true, 42},
      {"-42", true, -42},
      {"$ff", true, 255},
      {"0x7fffffffffffffff", true, INT64_MAX},
      {"-$10", true, -16},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"$8000000000000000", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"0x", false, 0},
      {"1,0", false, 0},
      {"1e3", false, 0},
      {"$-1", false, 0},
  };
  for (const Case& c : cases) {
    std::int64_t value = -77;
    EXPECT_EQ(TryTextToInt(c.text, value), c.ok) << "text \"" << c.text << "\"";
    // On failure the output keeps -77.
    EXPECT_EQ(value, c.ok ? c.expected : -77) << "text \"" << c.text << "\"";
  }
}

// --- ALTEURO.INI ---------------------------------------------------------------

TEST(ReadNumberFormatTest, EmptyOrGarbageKeepsEuroDefaults) {
  ExpectEuroDefaults(ReadNumberFormat(""));
  // The embedded NUL needs the explicit length. "[COUNTRY" lacks "]", so the EURO=0 after it does
  // not belong to COUNTRY.
  const char garbage[] = "\0\xFF\xFE garbage\n[[[\n=\n]]\r\x1A[COUNTRY\nEURO=0";
  ExpectEuroDefaults(ReadNumberFormat(std::string(garbage, sizeof garbage - 1)));
  // The right keys in the wrong or an unknown section change nothing.
  ExpectEuroDefaults(ReadNumberFormat("[OTHER]\r\nEURO=0\r\nVALUE=X\r\nNULL=1\r\n"));
  // Keys in the wrong section have no effect either.
  ExpectEuroDefaults(ReadNumberFormat("[EUCHAR]\r\nEURO=0\r\n[COUNTRY]\r\nVALUE=X\r\nNULL=1\r\n"));
}

TEST(ReadNumberFormatTest, CountryEuro) {
  struct Case {
    const char* text;
    bool swiss;
  };
  // EURO is read as an integer, and only the value 0 switches to decimal point and apostrophe.
  // "0", quoted "0", "0x0" and "-0" all count, so the quotes are removed before the number is
  // read. Any other number, an empty or unreadable value, or a commented line keeps the Euro
  // separators.
  const Case cases[] = {
      {"[COUNTRY]\r\nEURO=0\r\n", true},
      {"[country]\neuro = 0\n", true},
      {"[COUNTRY]\r\nEURO=\"0\"\r\n", true},
      {"[COUNTRY]\r\nEURO=0x0\r\n", true},
      {"[COUNTRY]\r\nEURO=-0\r\n", true},
      {"[COUNTRY]\r\nEURO=1\r\n", false},
      {"[COUNTRY]\r\nEURO=5\r\n", false},
      {"[COUNTRY]\r\nEURO=-1\r\n", false},
      // Unreadable or empty: the default, true.
      {"[COUNTRY]\r\nEURO=\r\n", false},
      {"[COUNTRY]\r\nEURO=nein\r\n", false},
      {"[COUNTRY]\r\nEURO=0.0\r\n", false},
      {"[COUNTRY]\r\n;EURO=0\r\n", false},
  };
  for (const Case& c : cases) {
    const NumberFormat f = ReadNumberFormat(c.text);
    EXPECT_EQ(f.decimal_separator, c.swiss ? '.' : ',') << c.text;
    EXPECT_EQ(f.thousand_separator, c.swiss ? '\'' : '.') << c.text;
    // Nothing else changes with the country.
    EXPECT_EQ(f.currency, " \x80") << c.text;
    EXPECT_EQ(f.currency_decimals, 2) << c.text;
    EXPECT_EQ(f.date_separator, '.') << c.text;
  }
}

TEST(ReadNumberFormatTest, CurrencyText) {
  struct Case {
    const char* text;
    const char* currency;
  };
  // VALUE is trimmed, and when it starts and ends with a quote those two quotes are removed,
  // keeping the inner blanks and quotes: ""x"" gives "x". A lone leading quote stays, and an empty
  // value, quoted or not, keeps the default. A nonzero NULL, decimal or "$" hex, empties the
  // currency whatever the key order, while NULL=0 or an unreadable NULL leaves VALUE in effect.
  const Case cases[] = {
      {"[EUCHAR]\r\nVALUE=EUR\r\n", "EUR"},
      {"[EUCHAR]\r\nVALUE=\" EUR\"\r\n", " EUR"},
      {"[euchar]\r\nvalue = CHF \r\n", "CHF"},
      {"[EUCHAR]\r\nVALUE=\"\"x\"\"\r\n", "\"x\""},
      {"[EUCHAR]\r\nVALUE=\"EUR\r\n", "\"EUR"},
      {"[EUCHAR]\r\nVALUE=\x80\r\n", "\x80"},
      {"[EUCHAR]\r\nVALUE=\r\n", " \x80"},
      {"[EUCHAR]\r\nVALUE=\"\"\r\n", " \x80"},
      {"[EUCHAR]\r\nNULL=1\r\n", ""},
      {"[EUCHAR]\r\nNULL=$1\r\n", ""},
      {"[EUCHAR]\r\nVALUE=EUR\r\nNULL=1\r\n", ""},
      {"[EUCHAR]\r\nNULL=1\r\nVALUE=EUR\r\n", ""},
      {"[EUCHAR]\r\nVALUE=EUR\r\nNULL=0\r\n", "EUR"},
      {"[EUCHAR]\r\nNULL=ja\r\n", " \x80"},
  };
  for (const Case& c : cases) {
    const NumberFormat f = ReadNumberFormat(c.text);
    EXPECT_EQ(f.currency, c.currency) << c.text;
    EXPECT_EQ(f.decimal_separator, ',') << c.text;
  }

  const NumberFormat both =
      ReadNumberFormat("[COUNTRY]\r\nEURO=0\r\n[EUCHAR]\r\nVALUE=\" CHF\"\r\n");
  // Both sections apply together, giving Swiss separators with the CHF text and the minus sign
  // first.
  EXPECT_EQ(FormatCurrency(-1234.5, both), "-1'234.50 CHF");
}

TEST_F(NumberFormatGlobalTest, PriceWrittenWithTheFormatOfTheFile) {
  ExpectEuroDefaults(CurrentNumberFormat());
  // Without a format argument, the current process-wide format is used.
  EXPECT_EQ(FormatFloat("#.00", 12.5), "12,50");

  // After the EURO=0 format is made current, formatting, parsing and FloatToText all follow it.
  SetNumberFormat(ReadNumberFormat("[COUNTRY]\r\nEURO=0\r\n"));
  EXPECT_EQ(FormatFloat("#.00", 12.5), "12.50");
  double value = 0;
  EXPECT_TRUE(TryTextToFloat("12.5", value));
  EXPECT_EQ(value, 12.5);
  EXPECT_FALSE(TryTextToFloat("12,5", value));
  EXPECT_EQ(FloatToText(1.25), "1.25");
}

TEST_F(NumberFormatGlobalTest, InitReadsTheFileBesideTheProgram) {
  test::ScratchDir dir;
  dir.WriteFile("ALTEURO.INI", "[COUNTRY]\r\nEURO=0\r\n[EUCHAR]\r\nVALUE=EUR\r\n");
  // InitNumberFormat looks for ALTEURO.INI in the given folder and makes what it reads current.
  InitNumberFormat(dir.path());
  EXPECT_EQ(CurrentNumberFormat().decimal_separator, '.');
  EXPECT_EQ(CurrentNumberFormat().thousand_separator, '\'');
  EXPECT_EQ(CurrentNumberFormat().currency, "EUR");
  EXPECT_EQ(FormatFloat("#.00", 12.5), "12.50");

  // Another folder without the file: back to the Euro defaults.
  dir.MakeFolder("empty");
  // A folder without the file resets to the defaults rather than keeping the format set before.
  InitNumberFormat(dir.path() + "empty/");
  ExpectEuroDefaults(CurrentNumberFormat());
}

TEST_F(NumberFormatGlobalTest, UnreadableFileKeepsEuroDefaults) {
  test::ScratchDir dir;
  // A folder where the file should be cannot be read as a file.
  dir.MakeFolder("ALTEURO.INI");
  // The Swiss format is made current first, so the check shows that an unreadable file replaces it
  // with the defaults.
  SetNumberFormat(Swiss());
  InitNumberFormat(dir.path());
  ExpectEuroDefaults(CurrentNumberFormat());

  test::ScratchDir other;
  other.WriteFile("ALTEURO.INI", "[COUNTRY]\r\nEURO=0\r\n");
  test::FaultEnv env;
  platform::ScopedEnv use(env);
  // The one failed read is not retried, so the defaults remain even though a second read would
  // have found EURO=0.
  env.FailReadFile(1, "ALTEURO.INI");
  InitNumberFormat(other.path());
  ExpectEuroDefaults(CurrentNumberFormat());
  EXPECT_EQ(env.counts().read_failures, 1);
}

}  // namespace
}  // namespace av
