#include "engine/no_case_search.h"

#include <gtest/gtest.h>

#include <string>

#include "common/code_page.h"
#include "common/error.h"

namespace av {
namespace {

constexpr std::size_t npos = std::string_view::npos;

std::string A(const char* utf8) {
  return Utf8ToAnsi(utf8);
}

TEST(NoCaseSearchTest, ShiftTableCountsFromTheLastByteAndFoldsThroughTheUpperTable) {
  ShiftTable table;
  BuildShiftTableNoCase("abca", table);
  // n = 4; positions 0..2 set their upper-case byte, the last one does not.
  EXPECT_EQ(table['A'], 3u);  // position 0
  EXPECT_EQ(table['B'], 2u);
  EXPECT_EQ(table['C'], 1u);
  EXPECT_EQ(table['a'], 4u);  // lower-case bytes are never looked up
  EXPECT_EQ(table['X'], 4u);
  BuildShiftTableNoCase(A("xä"), table);
  EXPECT_EQ(table[0xC4], 2u);  // "Ä" keeps the default n: only position 0 counts
  EXPECT_EQ(table['X'], 1u);
}

TEST(NoCaseSearchTest, AnEmptyWordHasNoTable) {
  ShiftTable table;
  try {
    BuildShiftTableNoCase("", table);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "BufferLen is 0");
  }
  EXPECT_THROW(MakeUtf8WordRec(""), Exception);
}

TEST(NoCaseSearchTest, FindNoCaseGivesTheFirstPlaceIgnoringWindows1252Case) {
  struct Case {
    std::string range, word;
    std::size_t expected;
  };
  const Case cases[] = {
      {"Kabelbinder", "BINDER", 5},
      {"xxababab", "AB", 2},
      {"abc", "abcd", npos},
      {"abc", "abc", 0},
      {"aaab", "aab", 1},
      {A("Heizöl"), A("ÖL"), 4},
      {A("Übergangsstück"), A("übergang"), 0},
      {A("Straße"), "STRASSE", npos},  // ß has no upper case of its own
      {A("×"), A("÷"), npos},
      {A("Škoda"), A("ŠKODA"), 0},
      {"", "a", npos},
  };
  for (const Case& c : cases) {
    ShiftTable table;
    BuildShiftTableNoCase(c.word, table);
    EXPECT_EQ(FindNoCase(c.range, c.word, table), c.expected) << c.range << " / " << c.word;
  }
}

TEST(NoCaseSearchTest, ContainsTextIsFalseForEmptyTexts) {
  EXPECT_FALSE(ContainsText("", "a"));
  EXPECT_FALSE(ContainsText("a", ""));
  EXPECT_FALSE(ContainsText("", ""));
  EXPECT_TRUE(ContainsText("Schlauchschelle", "SCHELLE"));
  EXPECT_FALSE(ContainsText("Schlauch", "schelle"));
}

TEST(NoCaseSearchTest, TheByteFoldMapsTheUtf8FormsOfEveryCasePair) {
  // Every Windows-1252 letter and its upper-case letter fold to the same
  // bytes in UTF-8: the upper-case letter's form through the upper table.
  int pairs = 0;
  for (int c = 0; c < 256; ++c) {
    const auto lower = static_cast<unsigned char>(c);
    const unsigned char upper = AnsiUpper(lower);
    if (upper == lower) continue;
    ++pairs;
    const std::string low = AnsiToUtf8(std::string(1, static_cast<char>(lower)));
    const std::string up = AnsiToUtf8(std::string(1, static_cast<char>(upper)));
    EXPECT_EQ(FoldUtf8(low), FoldUtf8(up)) << c;
    if (lower >= 0x80) {
      EXPECT_EQ(low.size(), 2u) << c;
    }
  }
  EXPECT_EQ(pairs, 26 + 30 + 4);  // a-z, à-þ without ÷, š œ ž ÿ
}

TEST(NoCaseSearchTest, TheByteFoldKeepsLettersWithoutCasePairApart) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"ä", "Ä", true},   {"ö", "Ö", true},  {"ü", "Ü", true},         {"é", "É", true},
      {"ÿ", "Ÿ", true},   {"š", "Š", true},  {"œ", "Œ", true},         {"ž", "Ž", true},
      {"ß", "SS", false}, {"×", "÷", false}, {"ä", "a", false},        {"ä", "ö", false},
      {"µ", "Μ", false},  {"€", "€", true},  {"Kabel", "KABEL", true},
  };
  for (const Case& c : cases) {
    const std::string a = FoldUtf8(c.a);
    const std::string b = FoldUtf8(c.b);
    EXPECT_EQ(a == b, c.equal) << c.a << " " << c.b;
  }
}

TEST(NoCaseSearchTest, TheBytePassFindsUmlautsInEitherCase) {
  // Raw words and data are UTF-8 as a record file stores them.
  struct Case {
    const char* data;
    const char* word;
    std::size_t expected;
  };
  const Case cases[] = {
      {"Übergangsstück", "übergang", 0}, {"Heizöl", "ÖL", 4}, {"öl", "Öl", 0},
      {"Café crème", "CRÈME", 6},        {"xÿz", "XŸZ", 0},   {"Straße", "STRASSE", npos},
      {"Kabel", "kabelbinder", npos},
  };
  for (const Case& c : cases) {
    const TBMRec rec = MakeUtf8WordRec(c.word);
    EXPECT_EQ(FindNoCaseUtf8(c.data, rec, 0), c.expected) << c.data << " / " << c.word;
  }
  // Folding the UTF-8 bytes one by one, as the upper-case table alone would,
  // misses these.
  ShiftTable table;
  const std::string word = AnsiToUtf8(A("übergang"));
  BuildShiftTableNoCase(word, table);
  EXPECT_EQ(FindNoCase(AnsiToUtf8(A("Übergangsstück")), word, table), npos);
}

TEST(NoCaseSearchTest, TheByteFoldLooksOnlyInsideTheRange) {
  // A continuation byte at the start has no lead byte before it.
  const std::string lone = "\xA4";  // the second byte of "ä"
  EXPECT_EQ(FoldUtf8(lone), "\xA4");
  EXPECT_EQ(FoldUtf8("\xC3\xA4"), "\xC3\x84");
  // "ÿ" folds its lead byte only when its second byte is inside.
  EXPECT_EQ(FoldUtf8("\xC3"), "\xC3");
  EXPECT_EQ(FoldUtf8("\xC3\xBF"), "\xC5\xB8");
  // From a later start, the search still folds with the byte before.
  const TBMRec rec = MakeUtf8WordRec("\xC3\xA4");
  EXPECT_EQ(FindNoCaseUtf8("x\xC3\x84", rec, 1), 1u);
  EXPECT_EQ(FindNoCaseUtf8("x\xC3\x84", rec, 2), npos);
}

}  // namespace
}  // namespace av
