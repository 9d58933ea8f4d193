#include "common/natural_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/code_page.h"

namespace av {
namespace {

int Sign(int v) {
  return (v > 0) - (v < 0);
}

struct Case {
  std::string a;
  std::string b;
  int expected;  // sign of NaturalCompare(a, b)
};

TEST(NaturalCompareTest, Table) {
  const Case cases[] = {
      {"a2", "a10", -1},  // short texts: digit runs by value
      {"9", "10", -1},
      {"10", "b", -1},  // a number against letters: digits first
      {"9", "b", -1},
      {"1.5", "1.10", -1},
      {"Fach 2b", "Fach 2a", 1},       // the number ties, the next chunk decides
      {"b2", "a10", 1},                // the first chunk decides
      {"Artikel 9", "Artikel 10", 1},  // "Artikel 10" has 10 characters: text order
      {"Artikel 10", "Artikel 99", -1},
      {"Kabel 2", "Kabel 10", -1},
      {"000000002", "1", 1},              // leading zeros do not count
      {"99999999", "100000000", -1},      // 8 and 9 characters: still numbers
      {"x99999999", "x100000000", 1},     // 10 characters: digits as text
      {"12345678901234567890", "9", -1},  // a long digit run compares as text
      {"a99999999999999999999999", "a100000000000000000000000", 1},
      {"abc", "ABC", 0},  // equal ignoring case
      {"\xC4pfel 2", "\xE4PFEL 2", 0},
      {"a", "b", -1},
      {"\xC4pfel", "Birne", -1},  // umlauts with their base letter
      {"Zange", "\xD6l", 1},
      // The walk stops when either text has no chunk left.
      {"a01", "a1", 0},
      {"a1", "a1b", 0},
      {"", "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " | " + c.b);
    EXPECT_EQ(Sign(NaturalCompare(c.a, c.b)), c.expected);
    EXPECT_EQ(Sign(NaturalCompare(c.b, c.a)), -c.expected);
  }
}

TEST(NaturalCompareTest, TenCharactersSwitchDigitsToText) {
  // "Artikel 9" has 9 characters, "Artikel 10" has 10: its 10 is text, and
  // "1" sorts before "9".
  EXPECT_LT(NaturalCompare("Artikel 10", "Artikel 9"), 0);
  // Under 10 characters on both sides the values decide.
  EXPECT_LT(NaturalCompare("Art 9", "Art 10"), 0);
}

TEST(NaturalCompareTest, SortsACategoryList) {
  std::vector<std::string> names = {"Lampe", "Kabel 10", "kabel 2", "Kabel 1", "10",
                                    "9",     "Dose",     "\xC4hre", "Ast"};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return NaturalCompare(a, b) < 0; });
  const std::vector<std::string> expected = {"9",       "10",      "\xC4hre",  "Ast",  "Dose",
                                             "Kabel 1", "kabel 2", "Kabel 10", "Lampe"};
  EXPECT_EQ(names, expected);
}

TEST(NaturalCompareTest, Antisymmetric) {
  const std::vector<std::string> pool = {
      "",
      "a",
      "A",
      "a1",
      "a01",
      "a1b",
      "a10",
      "a2",
      "a10xxxxxxxx",
      "Artikel 9",
      "Artikel 10",
      "Artikel 100",
      "9",
      "10",
      "b",
      "1.5",
      "1.10",
      "\xE4"
      "1",
      "\xC4"
      "2",
      "0",
      "00",
      "12345678901234567890",
      "x 1 y 2",
      "x 1 y 10",
      "X 1 Y 2",
  };
  for (const std::string& a : pool) {
    for (const std::string& b : pool) {
      const int ab = NaturalCompare(a, b);
      EXPECT_EQ(Sign(ab), -Sign(NaturalCompare(b, a))) << a << " | " << b;
      if (AnsiSameText(a, b)) {
        EXPECT_EQ(ab, 0) << a << " | " << b;
      }
    }
  }
}

}  // namespace
}  // namespace av
