#include "common/file_naming.h"

#include <gtest/gtest.h>

namespace av {
namespace {

TEST(MakeSafeFileName, RemovesControlCharactersSeparatorsAndTrims) {
  struct Case {
    const char* text;
    bool drop_blanks;
    const char* expected;
  };
  const Case cases[] = {
      {" Preise: 2024/Q1 ", false, "Preise 2024Q1"},
      {" Preise: 2024/Q1 ", true, "Preise2024Q1"},
      {"a\tb\x01" "c\x1F", false, "abc"},
      {"C:\\Kat*a?l\"o<g>|", false, "CKatalog"},
      {"  \t ", false, ""},
      {"Gr\xF6\xDF" "e Liste", false, "Gr\xF6\xDF" "e Liste"},  // Windows-1252 letters stay
      {"x: ", false, "x"},  // trimmed after the removal, not before
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeSafeFileName(c.text, c.drop_blanks), c.expected) << c.text;
  }
}

TEST(CategoryFileName, EncodesSpecialBytesAsPercentHex) {
  struct Case {
    const char* category;
    const char* stored;
  };
  const Case cases[] = {
      {"Kabel/Leitungen.file", "files/Kabel%2FLeitungen.file"},
      {"Gr\xF6\xDF" "e.file", "files/Gr%F6%DFe.file"},
      {"50% Rabatt.file", "files/50%25%20Rabatt.file"},
      {"a\\b:c*d?e\"f<g>h|i\x01.file", "files/a%5Cb%3Ac%2Ad%3Fe%22f%3Cg%3Eh%7Ci%01.file"},
      {"con.file", "files/_CON.file"},
      {"Com1.file", "files/_COM1.file"},
      {"COM10.file", "files/COM10.file"},
      {"nul", "files/_NUL"},
      {"aux.x.file", "files/aux.x.file"},  // the extension starts at the last dot
      {"Ohne Zuordnung.file", "files/Ohne%20Zuordnung.file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCategoryFileName("files/", c.category), c.stored) << c.category;
  }
}

TEST(CategoryFileName, PathStartingWithTheFolderLosesTheFolderText) {
  EXPECT_EQ(EncodeCategoryFileName("/r/files/", "/R/FILES/Kabel.file"), "/r/files/Kabel.file");
  // Only a path that begins with the folder is stripped.
  EXPECT_EQ(EncodeCategoryFileName("/r/files/", "x/r/files/Kabel.file"),
            "/r/files/x%2Fr%2Ffiles%2FKabel.file");
}

TEST(CategoryFileName, DecodesWhatWasEncoded) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {
      {"files/Kabel%2FLeitungen.file", "files/Kabel/Leitungen.file"},
      {"files/Gr%F6%DFe.file", "files/Gr\xF6\xDF" "e.file"},
      {"files/_CON.file", "files/CON.file"},
      {"files/_con.file", "files/CON.file"},  // shown as the reserved name is listed
      {"files/%41%62c", "files/Abc"},
      {"files/a%00b", "files/ab"},   // byte 0 is not taken
      {"files/a%ZZb", "files/ab"},   // an unreadable sequence is dropped
      {"files/ab%4", "files/ab"},    // cut short at the end
      {"a%2Fb/c%2Fd.file", "a%2Fb/c/d.file"},  // the folder part stays as it is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeCategoryFileName(c.stored), c.shown) << c.stored;
  }
}

TEST(CategoryFileName, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string stored = EncodeCategoryFileName("f/", all + ".file");
  EXPECT_EQ(stored.find('/', 2), std::string::npos);
  EXPECT_EQ(DecodeCategoryFileName(stored), "f/" + all + ".file");
}

}  // namespace
}  // namespace av
