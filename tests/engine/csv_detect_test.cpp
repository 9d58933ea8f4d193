#include "engine/csv_detect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "engine/string_list_ex.h"
#include "engine/utf8_lenient.h"

namespace av {
namespace {

using namespace std::string_view_literals;

std::size_t FieldCount(char delimiter, std::string_view line) {
  TStringListEx list;
  list.SetDelimiter(delimiter);
  list.SetDelimitedTextKeepSpaces(line);
  return list.size();
}

TEST(CsvDetectTest, SeparatorComparesWithThePrecedingCandidate) {
  // "," 5 fields, ";" 3, TAB 4: TAB beats ";" although "," had more. The TAB
  // splits under every delimiter; under ";" the last field is an unclosed
  // quote that swallows the TABs.
  const std::string_view line = "a,x;y;\"b\tc\td\te";
  ASSERT_EQ(FieldCount(',', line), 5u);
  ASSERT_EQ(FieldCount(';', line), 3u);
  ASSERT_EQ(FieldCount('\t', line), 4u);
  EXPECT_EQ(DetectSeparator(line), '\t');
}

TEST(CsvDetectTest, SeparatorTable) {
  struct Case {
    std::string_view header;
    char separator;
  };
  const Case cases[] = {
      {"Nr,Name;Preis", ','},  // 2, 2, 1: a tie keeps ","
      {"Nr;Name;Preis", ';'},
      // A TAB ends a field under every candidate, so a plain TAB header ties
      // at 3, 3, 3 and keeps ",".
      {"Nr\tName\tPreis", ','},
      {"Nr;Name\tPreis", ';'},  // 2 (the TAB splits too), 3, 2
      {"Nr,Name,Preis;Menge", ','},
      {"Artikel", ','},
      {"", ','},
      {"\"Nr;Name\",Preis", ','},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectSeparator(c.header), c.separator) << testing::PrintToString(c.header);
  }
}

TEST(CsvDetectTest, ImportSeparatorChoosesTabForTabOnlyHeaders) {
  struct Case {
    std::string_view header;
    char separator;
  };
  const Case cases[] = {
      {"Nr\tName\tPreis", '\t'},
      {"Nr\t\tPreis", '\t'},
      {"\tNr", '\t'},
      {"Nr\t", '\t'},
      // ";" and "," inside quoted fields do not count ...
      {"\"Nr;1\"\tName", '\t'},
      {"\"Preis, netto\"\t\"Menge\"", '\t'},
      {"\"say \"\"a,b\"\"\"\tx", '\t'},
      // ... and a quote inside a name (an inch mark) opens nothing.
      {"Durchmesser 1/2\"\tL\xE4nge", '\t'},
      // Otherwise the literal rule decides.
      {"Nr;Name\tPreis", ';'},
      {"Nr,Name\tPreis", ','},
      {"a\"b;c\"\td", ';'},    // the quotes are inside a field
      {"\"ab\"cd;x\ty", ';'},  // a field starts again after the quote
      {"\"Nr\tName\"", ','},   // the only TAB is quoted
      {"\"Nr\tName", ','},     // unclosed: the rest is quoted
      {"Nr;Name;Preis", ';'},
      {"Nr,Name,Preis", ','},
      {"Artikel", ','},
      {"", ','},
      {"Nr\0\tName", ','},  // a NUL ends the line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectImportSeparator(c.header), c.separator) << testing::PrintToString(c.header);
  }
}

TEST(CsvDetectTest, TabFileKeepsEmptyCellsInTheirColumns) {
  // The header has no empty name; the data line has an empty second cell,
  // and its price must stay in the third column.
  const std::string_view header = "Nr\tName\tPreis";
  const std::string_view data = "4711\t\t9,95";
  TStringListEx cells;
  cells.SetDelimiter(DetectImportSeparator(header));
  cells.SetDelimitedTextForImport(header);
  EXPECT_EQ(cells.ToVector(), (std::vector<std::string>{"Nr", "Name", "Preis"}));
  cells.SetDelimitedTextForImport(data);
  EXPECT_EQ(cells.ToVector(), (std::vector<std::string>{"4711", "", "9,95"}));
}

TEST(CsvDetectTest, StripUtf8Bom) {
  struct Case {
    std::string_view line;
    std::string_view stripped;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBFNr;Name"sv, "Nr;Name"sv},
      {"\xEF\xBB\xBF"sv, ""sv},
      {"\xEF\xBB\xBF\xEF\xBB\xBFx"sv, "\xEF\xBB\xBFx"sv},  // once only
      {"Nr;Name"sv, "Nr;Name"sv},
      {"\xEF\xBB"sv, "\xEF\xBB"sv},
      {"x\xEF\xBB\xBF"sv, "x\xEF\xBB\xBF"sv},
      {""sv, ""sv},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StripUtf8Bom(c.line), c.stripped);
    std::string in_place(c.line);
    StripUtf8BomInPlace(in_place);
    EXPECT_EQ(in_place, c.stripped);
  }
}

TEST(CsvDetectTest, BomOnlyMattersOnTheFirstLineBeforeDetection) {
  // With the mark left on, the first column name carries it.
  const std::string_view header = "\xEF\xBB\xBFNr;Name"sv;
  EXPECT_EQ(DetectSeparator(StripUtf8Bom(header)), ';');
  TStringListEx cells;
  cells.SetDelimiter(';');
  cells.SetDelimitedTextKeepSpaces(StripUtf8Bom(header));
  EXPECT_EQ(cells[0], "Nr");
}

TEST(CsvDetectTest, DecodeUtf8OrKeep) {
  struct Case {
    const char* what;
    std::string value;
    std::string result;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ASCII", "Schraube M8 x 40; DIN 933", "Schraube M8 x 40; DIN 933"},
      {"ASCII with control bytes", "a\tb\x01\x7F", "a\tb\x01\x7F"},
      {"1252 umlauts", Utf8ToAnsi("Größe Müller"), Utf8ToAnsi("Größe Müller")},
      {"1252 euro alone", "\x80", "\x80"},
      {"1252 a-umlaut at the end", "K\xE4", "K\xE4"},
      {"UTF-8 a-umlaut", "\xC3\xA4", "\xE4"},
      {"UTF-8 word", "K\xC3\xA4se", "K\xE4se"},
      {"UTF-8 o-umlaut and sharp s", std::string("Gr\xC3\xB6\xC3\x9F") + "e", Utf8ToAnsi("Größe")},
      {"UTF-8 euro", "5 \xE2\x82\xAC", "5 \x80"},
      {"UTF-8 after eight ASCII bytes", "abcdefghi\xC3\xA4", "abcdefghi\xE4"},
      {"outside 1252", "\xE4\xB8\xAD", "?"},  // U+4E2D
      {"arrow outside 1252", "a\xE2\x86\x92z", "a?z"},
      {"truncated two-byte", "\xC3", "\xC3"},
      {"truncated three-byte", "abc\xE2\x82", "abc\xE2\x82"},
      {"bad continuation", "\xC3\x28", "\xC3\x28"},
      // The lenient decoder's own ways:
      {"F0 leads three bytes", "\xF0\x9F\x98", "?"},  // 0x307D8 cut to U+07D8
      {"four-byte sequence fails", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"continuation byte as lead", "\x82\xA4", "\xA4"},  // U+00A4
      {"overlong form", "\xC1\x81", "A"},
      {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", "?"},
      {"lone surrogate", "\xED\xA0\x80", "?"},
  };
  std::string reused = "left over from before";
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeUtf8OrKeep(c.value), c.result) << c.what;
    DecodeUtf8OrKeep(c.value, reused);
    EXPECT_EQ(reused, c.result) << c.what;
  }
}

TEST(CsvDetectTest, DecodeUtf8OrKeepIsDecodeThenUtf16ToAnsi) {
  // Random values made of ASCII runs (long enough to be scanned a word at a
  // time), sequences the decoder accepts and bytes it rejects: the result
  // must be exactly "decode to 16-bit characters, convert with Utf16ToAnsi,
  // keep the input on failure or an empty result".
  const std::string_view accepted[] = {
      "\xC3\xA4"sv,     "\xE2\x82\xAC"sv, "\x82\xA4"sv,     "\xC1\x81"sv, "\xF0\x9F\x98"sv,
      "\xED\xA0\xBD"sv, "\xED\xB8\x80"sv, "\xE4\xB8\xAD"sv, "\xC2\x80"sv, "\0"sv};
  const std::string_view rejected[] = {"\xE4"sv, "\xC3"sv, "\x80"sv, "\xFF"sv, "\xE2\x82"sv};
  std::uint64_t state = 12345;
  auto next = [&state](std::uint64_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % below;
  };
  int decoded = 0;
  int kept = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string value;
    for (std::uint64_t pieces = next(8); pieces > 0; --pieces) {
      const std::uint64_t kind = next(20);
      if (kind < 10) {
        value.append(next(12), static_cast<char>('a' + next(26)));
      } else if (kind < 19) {
        value.append(accepted[next(std::size(accepted))]);
      } else {
        value.append(rejected[next(std::size(rejected))]);
      }
    }
    std::u16string wide;
    std::string expected = value;
    if (DecodeUtf8Lenient(value, wide)) {
      const std::string ansi = Utf16ToAnsi(wide);
      if (!ansi.empty()) expected = ansi;
    }
    ++(expected != value ? decoded : kept);
    ASSERT_EQ(DecodeUtf8OrKeep(value), expected) << testing::PrintToString(value);
  }
  // Both outcomes must be well represented for the comparison to mean much.
  EXPECT_GT(decoded, 5000);
  EXPECT_GT(kept, 5000);
}

}  // namespace
}  // namespace av
