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
  for (int start = 1; start < 256; start += 64) {  // groups short enough for one file name
    std::string bytes;
    for (int b = start; b < start + 64 && b < 256; ++b) bytes += static_cast<char>(b);
    const std::string stored = EncodeCategoryFileName("f/", bytes + ".file");
    EXPECT_EQ(stored.find('/', 2), std::string::npos);
    EXPECT_EQ(DecodeCategoryFileName(stored), "f/" + bytes + ".file") << start;
  }
}

}  // namespace
}  // namespace av

namespace av {
namespace {

TEST(CategoryFileName, OverlongNamesAreCutToTheLimitAndStayDistinct) {
  const std::string a(300, 'a');
  const std::string b = std::string(299, 'a') + "b";
  const std::string fa = EncodeCategoryFileName("files/", a + ".file");
  const std::string fb = EncodeCategoryFileName("files/", b + ".file");
  EXPECT_EQ(fa.size(), 6 + kMaxFileNameBytes);
  EXPECT_NE(fa, fb);
  EXPECT_EQ(fa.substr(fa.size() - 5), ".file");
  EXPECT_EQ(fa.substr(6, 240), std::string(240, 'a'));
  EXPECT_EQ(fa[6 + 241 - 1 + 1], '~');
  // The same category always gets the same name.
  EXPECT_EQ(fa, EncodeCategoryFileName("files/", a + ".file"));

  // A name of exactly 255 bytes stays as it is.
  const std::string fits(250, 'x');
  EXPECT_EQ(EncodeCategoryFileName("f/", fits + ".file"), "f/" + fits + ".file");

  // Escapes are never split: 100 umlauts become 300 bytes of "%FC".
  const std::string umlauts(100, '\xFC');
  const std::string fu = EncodeCategoryFileName("", umlauts + ".file");
  EXPECT_LE(fu.size(), kMaxFileNameBytes);
  const std::size_t tilde = fu.rfind('~');
  ASSERT_NE(tilde, std::string::npos);
  EXPECT_EQ(tilde % 3, 0u) << fu;
}

}  // namespace
}  // namespace av
