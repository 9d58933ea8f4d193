/*
 * Tests TDataNormConverter, which turns DATANORM catalog text into a CSV with quoted,
 * semicolon-separated fields. It also tests the price, price-unit and text helpers in the datanorm
 * namespace. The V record selects version 4 or 5. A, B, T and G records fill article rows, and the
 * WRG and RAB texts supply group names and discount data. Rows come out ordered by short text, and
 * articles with equal texts keep their file order. Rec builds record lines from numbered fields.
 * Conversion runs either on strings through ConvertText or on files through Convert, and progress
 * goes through the process-wide callback.
 */
#include "sources/datanorm/datanorm_converter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/progress.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

// Version 4 output has these twelve columns; version 5 adds a Bilder column.
const std::string kHeaderV4 =
    "Artikelnummer;Text;Preis;Preis_Ohne_Preiseinheit;Einheit;Langtext;Code;Preiseinheit;"
    "Verpackungseinheit;WGR;Warengruppe;Einkaufspreis";

// A record line from (index, value) pairs; fields not named are empty.
std::string Rec(std::initializer_list<std::pair<int, std::string>> fields) {
  // The vector grows to the highest index + 1, so unnamed fields stay empty and pairs may come in
  // any order. {{0,"A"},{2,"1"}} gives "A;;1\r\n".
  std::vector<std::string> values;
  for (const auto& [index, value] : fields) {
    if (values.size() <= static_cast<std::size_t>(index)) values.resize(index + 1);
    values[index] = value;
  }
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line += ';';
    line += values[i];
  }
  return line + "\r\n";
}

// A fresh converter for each call keeps the version found in one text from reaching the next.
std::string Convert(std::string_view text, std::string_view wrg = {}, std::string_view rab = {}) {
  TDataNormConverter converter;
  return converter.ConvertText(text, wrg, rab);
}

// Version 4, CP850: two articles share a short text and a long-text key,
// B after A, hyphens across T records, numbers in the long text, side files.
const std::string kDataNorm4 =
    "V;040;Testlieferant\r\n" +
    Rec({{0, "A"},
         {1, "N"},
         {2, "4711"},
         {3, "00"},
         {4, "Kabel  NYM-J"},
         {5, "3x1,5 mm\xFD"},
         {6, "1"},
         {7, "2"},
         {8, "m"},
         {9, "12345"},
         {10, "RG1"},
         {11, "WG1"},
         {12, "LT1"}}) +
    Rec({{0, "B"}, {1, "N"}, {2, "4711"}, {3, "KABELNYM"}, {13, "50"}}) +
    Rec({{0, "T"}, {1, "N"}, {2, "LT1"}, {4, "1"}, {6, "Schutz-"}, {9, "leiter"}}) +
    Rec({{0, "T"}, {1, "N"}, {2, "LT1"}, {4, "2"}, {6, "fuer PC-"}, {9, "Software"}}) +
    Rec({{0, "A"},
         {1, "N"},
         {2, "K\x99LN"},
         {3, "00"},
         {4, "Abzweigdose"},
         {5, "AP grau"},
         {6, "1"},
         {7, "0"},
         {8, "Stk"},
         {9, "5"},
         {10, "RG2"},
         {11, "WG2"},
         {12, "LT2"}}) +
    Rec({{0, "B"}, {1, "N"}, {2, "K\x99LN"}, {3, "DOSE"}, {13, "1"}}) + "\r\n" +
    Rec({{0, "T"},
         {1, "N"},
         {2, "LT2"},
         {4, "1"},
         {6, "-Innen"},
         {9, "3,5 mm\xFD, geeignet.fuer 10.000 V"}}) +
    Rec({{0, "A"},
         {1, "N"},
         {2, "0001"},
         {3, "00"},
         {4, "Abzweigdose"},
         {5, "AP \"weiss\""},
         {6, "1"},
         {7, "1"},
         {8, "Stk"},
         {10, "RG3"},
         {11, "WG9"},
         {12, "LT2"}}) +
    Rec({{0, "T"}, {1, "N"}, {2, "NIEMAND"}, {4, "1"}, {6, "verwaist"}});
const std::string kWrg = "S;N;WG1;Kabel und Leitungen\r\nS;N;WG2;Dosen\r\n";
const std::string kRab = "R;N;RG1;1;2500;Rabatt Kabel\r\nR;N;RG2;2;300;Rabatt Dosen\r\n";

// The rows are sorted by short text, so both "Abzweigdose" rows come before "Kabel". 4711 has
// price 12345 and unit code 2, so Preis is 123,45 / 100 = 1,2345 and Preiseinheit is 100. RG1 (1,
// 2500) turns 1,2345 into 0,925875, that is 75 percent. RG2 (2, 300) turns ,05 into 0,015. WG9 has
// no WRG line, so its name is empty. The NIEMAND T record gives no row, and the quotes in "weiss"
// are doubled.
const std::string kExpected4 =
    kHeaderV4 + "\r\n" +
    "\"K\xD6LN\";\"Abzweigdose AP grau\";\",05\";\",05\";\"Stk\";"
    "\"-Innen 3,5 mm\xB2, geeignet. fuer 10.000 V.\";\"DOSE\";\"1\";\"\";\"WG2\";\"Dosen\";"
    "\"0,015\"\r\n"
    "\"0001\";\"Abzweigdose AP \"\"weiss\"\"\";\"0\";\"\";\"Stk\";\"\";\"\";\"10\";\"\";\"WG9\";"
    "\"\";\"\"\r\n"
    "\"4711\";\"Kabel NYM-J 3x1,5 mm\xB2\";\"1,2345\";\"123,45\";\"m\";"
    "\"Schutzleiter fuer PC-Software.\";\"KABELNYM\";\"100\";\"50\";\"WG1\";"
    "\"Kabel und Leitungen\";\"0,925875\"\r\n";

TEST(DataNormConverterTest, Version4Golden) {
  TDataNormConverter converter;
  EXPECT_EQ(converter.ConvertText(kDataNorm4, kWrg, kRab), kExpected4);
  EXPECT_FALSE(converter.version5());
}

// In version 5 the fields sit at other indices. The three T lines join into "Dimmbar, warmweiss
// fuer innenbereich.", and the two G records become file links joined by a separator byte. "Band
// rot" sorts before "Leuchte", and Band's price 12345 with unit 100 gives 1,2345.
TEST(DataNormConverterTest, Version5Golden) {
  const std::string text =
      "V;050;Testlieferant\r\n" +
      Rec({{0, "A"},
           {1, "N"},
           {2, "100"},
           {3, "Leuchte"},
           {4, "LED 10W"},
           {5, "Stk"},
           {6, "1"},
           {7, "1"},
           {8, "2999"},
           {9, "R5"},
           {10, "G7"},
           {11, "Leuchten"},
           {19, "IMG1"},
           {23, "LT9"}}) +
      Rec({{0, "T"}, {1, "N"}, {2, "LT9"}, {4, "1"}, {5, "dimmbar,warmweiss"}}) +
      Rec({{0, "T"}, {1, "N"}, {2, "LT9"}, {4, "2"}, {5, "fuer innen-"}}) +
      Rec({{0, "T"}, {1, "N"}, {2, "LT9"}, {4, "3"}, {5, "bereich"}}) +
      Rec({{0, "G"}, {1, "N"}, {2, "IMG1"}, {5, "a"}, {6, "jpg"}}) +
      Rec({{0, "G"}, {1, "N"}, {2, "IMG1"}, {5, "b"}, {6, "jpg"}}) +
      Rec({{0, "A"},
           {1, "N"},
           {2, "200"},
           {3, "Band"},
           {4, "rot"},
           {5, "m"},
           {7, "100"},
           {8, "12345"},
           {10, "G8"}});
  const std::string expected =
      kHeaderV4 + ";Bilder\r\n" +
      "\"200\";\"Band rot\";\"1,2345\";\"123,45\";\"m\";\"\";\"\";\"100\";\"\";\"G8\";\"\";"
      "\"\";\"\"\r\n"
      "\"100\";\"Leuchte LED 10W\";\"29,99\";\"29,99\";\"Stk\";"
      "\"Dimmbar, warmweiss fuer innenbereich.\";\"\";\"1\";\"\";\"G7\";\"Leuchten\";\"\";"
      "\"file://a.jpg \xAC file://b.jpg\"\r\n";
  TDataNormConverter converter;
  EXPECT_EQ(converter.ConvertText(text), expected);
  EXPECT_TRUE(converter.version5());
}

TEST(DataNormConverterTest, Version5SideFileTextWinsOverRecordName) {
  const std::string text =
      "V;050;x\r\n" + Rec({{0, "A"}, {2, "1"}, {3, "X"}, {10, "G7"}, {11, "Leuchten"}});
  // The record itself names the group Leuchten, but the WRG line for G7 gives Lampen, and the WRG
  // name is the one written.
  const std::string out = Convert(text, "S;N;G7;Lampen\r\n");
  EXPECT_NE(out.find("\"G7\";\"Lampen\""), std::string::npos) << out;
}

TEST(DataNormConverterTest, PriceModeWritesThreeColumns) {
  // The P records give a three-column output in file order. Each record holds up to three
  // articles, starting at fields 2, 11 and 20; the third block has no number, so it gives no row.
  // Code 1 is written as Brutto, 2 as Netto, and 3 with no price leaves both cells empty. The X
  // record and the A record give no row.
  const std::string text = "V;040;x\r\nX;ignored\r\n" +
                           Rec({{0, "P"},
                                {1, "A"},
                                {2, "111"},
                                {3, "1"},
                                {4, "1234"},
                                {11, "222"},
                                {12, "2"},
                                {13, "5"},
                                {21, "9"},
                                {22, "99"}}) +
                           Rec({{0, "P"}, {1, "A"}, {2, "333"}, {3, "3"}}) +
                           Rec({{0, "A"}, {2, "nicht"}, {4, "kein Artikel"}});
  EXPECT_EQ(Convert(text),
            "Artikelnummer;Preis;Code\r\n"
            "\"111\";\"12,34\";\"Brutto\"\r\n"
            "\"222\";\",05\";\"Netto\"\r\n"
            "\"333\";\"\";\"\"\r\n");
}

// A B record that does not follow its A record becomes a row of its own with
// only match code and packing quantity.
TEST(DataNormConverterTest, BAfterTextIsStoredOnItsOwn) {
  // The B record follows a T record instead of its A record, so it becomes its own row: number
  // empty, text " ", code MC, packing 12. " " sorts before "Z ", which is the A record's two short
  // texts joined by a blank.
  const std::string text = "V;040;x\r\n" + Rec({{0, "A"}, {2, "1"}, {4, "Z"}}) +
                           Rec({{0, "T"}, {2, "K"}, {6, "t"}}) +
                           Rec({{0, "B"}, {2, "1"}, {3, "MC"}, {13, "12"}});
  EXPECT_EQ(Convert(text), kHeaderV4 +
                               "\r\n\"\";\" \";\"\";\"\";\"\";\"\";\"MC\";\"\";\"12\";\"\";\"\";"
                               "\"\"\r\n\"1\";\"Z \";\"\";\"\";\"\";\"\";\"\";\"1\";\"\";\"\";"
                               "\"\";\"\"\r\n");
}

TEST(DataNormConverterTest, EmptyInputGivesVersion4Header) {
  // Without a V record the version 4 header is used; a version 5 V record alone still adds Bilder.
  EXPECT_EQ(Convert(""), kHeaderV4 + "\r\n");
  EXPECT_EQ(Convert("V;050;nur Kopf\r\n"), kHeaderV4 + ";Bilder\r\n");
}

TEST(DataNormConverterTest, Utf8FileIsReadAsUtf8) {
  // The byte order mark makes the converter read the text as UTF-8 and write it in the single-byte
  // code page.
  const std::string text = "\xEF\xBB\xBFV;040;x\r\n" + Rec({{0, "A"},
                                                            {2, "\xC3\x96L"},
                                                            {4,
                                                             "Gr\xC3\xB6\xC3\x9F"
                                                             "e"}});
  const std::string out = Convert(text);
  EXPECT_NE(out.find("\"\xD6L\";\"Gr\xF6\xDF"
                     "e \""),
            std::string::npos)
      << out;
}

TEST(DataNormConverterTest, FormattedPrice) {
  // The last two digits become the decimals after a comma, with no leading zero: "5" gives ",05".
  // Twenty digits are still formatted; twenty-one give an empty result.
  const std::pair<std::string, std::string> cases[] = {
      {"12345", "123,45"},
      {"5", ",05"},
      {"12", ",12"},
      {"", ""},
      {"123456789012345678901", ""},
      {"12345678901234567890", "123456789012345678,90"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(datanorm::FormattedPrice(in), out) << in;
}

TEST(DataNormConverterTest, PriceUnits) {
  // In version 4, code n gives 10 to the power n, except that 4 gives 1000 like 3. Empty or
  // non-digit values and 10 give 1. In version 5, codes 1 to 4 map to 1, 10, 100 and 1000, the
  // literal values 10, 100 and 1000 pass through, and everything else gives 1.
  const std::pair<std::string, std::string> v4[] = {
      {"0", "1"},     {"1", "10"},        {"2", "100"}, {"3", "1000"}, {"4", "1000"},
      {"5", "10000"}, {"9", "100000000"}, {"10", "1"},  {"", "1"},     {"x", "1"}};
  for (const auto& [in, out] : v4) EXPECT_EQ(datanorm::PriceUnitV4(in), out) << in;
  const std::pair<std::string, std::string> v5[] = {
      {"0", "1"},   {"", "1"},      {"1", "1"},       {"2", "10"}, {"3", "100"}, {"4", "1000"},
      {"10", "10"}, {"100", "100"}, {"1000", "1000"}, {"5", "1"},  {"25", "1"},  {"x", "1"}};
  for (const auto& [in, out] : v5) EXPECT_EQ(datanorm::PriceUnitV5(in), out) << in;
}

TEST(DataNormConverterTest, PricePerUnitVersion4) {
  // Code 2 divides by 100; an empty price with a code gives 0.
  const std::string text = "V;040;x\r\n" +
                           Rec({{0, "A"}, {2, "1"}, {4, "a"}, {7, "2"}, {9, "12345"}}) +
                           Rec({{0, "A"}, {2, "2"}, {4, "b"}, {7, "3"}}) +
                           Rec({{0, "A"}, {2, "3"}, {4, "c"}, {7, "x"}, {9, "700"}});
  EXPECT_EQ(Convert(text),
            kHeaderV4 +
                "\r\n\"1\";\"a \";\"1,2345\";\"123,45\";\"\";\"\";\"\";\"100\";\"\";\"\";\"\";"
                "\"\"\r\n\"2\";\"b \";\"0\";\"\";\"\";\"\";\"\";\"1000\";\"\";\"\";\"\";\"\"\r\n"
                "\"3\";\"c \";\"7,00\";\"7,00\";\"\";\"\";\"\";\"1\";\"\";\"\";\"\";\"\"\r\n");
}

TEST(DataNormConverterTest, TidyLongText) {
  // Line breaks inside the text disappear, the trailing CR becomes a final period, and the first
  // letter is raised. A blank is added after a point or comma followed by a letter, but not
  // between digits, as in 3,5 and 10.000. An existing final period is not doubled, and a leading
  // CRLF becomes <br>.
  const std::pair<std::string, std::string> cases[] = {
      {"schutz\nleiter\r", "Schutzleiter."},
      {"a.b,c\r", "A. b, c."},
      {"3,5 mm und 10.000 V\r", "3,5 mm und 10.000 V."},
      {"ende.\r", "Ende."},
      {"\r\n-Innen\r", "<br>-Innen."},
      {"x 1.\r", "X 1."},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(datanorm::TidyLongText(in), out) << in;
}

TEST(DataNormConverterTest, CleanText) {
  // Runs of blanks shrink to one and the lower-case b, /b and br tags are removed; the upper-case
  // <B> stays.
  const std::pair<std::string, std::string> cases[] = {{"a   b", "a b"},
                                                       {"<b>fett</b> und<br>neu", "fett undneu"},
                                                       {"a <br> b", "a b"},
                                                       {"<B>bleibt", "<B>bleibt"},
                                                       {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(datanorm::CleanText(in), out) << in;
}

TEST(DataNormConverterTest, HyphenRulesAcrossRecords) {
  struct Case {
    std::vector<std::string> lines;
    std::string expected;
  };
  // A trailing hyphen joins the next line. It is dropped before a lower-case letter but kept
  // before a capital or a digit. A line that starts with a hyphen gets a blank before it, and
  // empty lines add nothing.
  const Case cases[] = {
      {{"Schutz-", "leiter"}, "Schutzleiter."},
      {{"PC-", "Software"}, "PC-Software."},
      {{"Typ-", "3"}, "Typ-3."},
      {{"erste", "-zweite", "dritte"}, "Erste -zweite dritte."},
      {{"-vor-", "satz"}, "-vorsatz."},
      {{"", "mitte", ""}, "Mitte."},
  };
  for (const Case& c : cases) {
    std::string text = "V;050;x\r\n" + Rec({{0, "A"}, {2, "1"}, {3, "a"}, {23, "K"}});
    for (const std::string& line : c.lines) text += Rec({{0, "T"}, {2, "K"}, {5, line}});
    const std::string out = Convert(text);
    // The long text is searched for between the delimiters of its own cell.
    EXPECT_NE(out.find(";\"" + c.expected + "\";"), std::string::npos) << out;
  }
}

TEST(DataNormConverterTest, BrokenRecordsDoNotCrash) {
  // The inputs include truncated records, a missing V record, a NUL in the middle and stray high
  // bytes; none may throw.
  const std::string inputs[] = {"V;050;\r\nA", "V\nA;\nB;\nT;\nG;\nP;", ";;;;\r\nT;N;;;;;-",
                                std::string("V;040\0A;N;1", 11), "\r\n\r\n\xFF\xFE"};
  for (const auto& in : inputs) EXPECT_NO_THROW(Convert(in));
}

// A catalog big enough for the helper threads: article i has short text
// "Text k" with k = (count - 1 - i) / 2, so the order runs against the file
// and every text is shared by two articles, which keep their file order.
std::string BigCatalog(int count) {
  std::string text = "V;040;x\r\n";
  char number[16];
  char short1[16];
  char key[16];
  char field[32];
  const auto numbered = [&](const char* format, int n) {
    std::snprintf(field, sizeof field, format, n);
    return std::string(field);
  };
  for (int i = 0; i < count; ++i) {
    std::snprintf(number, sizeof number, "N%05d", i);
    std::snprintf(short1, sizeof short1, "Text %05d", (count - 1 - i) / 2);
    std::snprintf(key, sizeof key, "L%05d", i);
    text += Rec({{0, "A"},
                 {1, "N"},
                 {2, number},
                 {4, short1},
                 {5, "x"},
                 {7, "0"},
                 {8, "m"},
                 {9, "1234"},
                 {10, numbered("RG%d", i % 3)},
                 {11, numbered("WG%d", i % 5)},
                 {12, key}});
    text += Rec({{0, "B"}, {1, "N"}, {2, number}, {3, numbered("M%d", i)}, {13, "2"}});
    text += Rec({{0, "T"}, {1, "N"}, {2, key}, {4, "1"}, {6, numbered("zeile %d", i)}});
  }
  return text;
}

TEST(DataNormConverterTest, BigCatalogKeepsOrderAndRows) {
  constexpr int kCount = 30000;
  std::string expected = kHeaderV4 + "\r\n";
  char row[160];
  for (int k = 0; k < kCount / 2; ++k) {
    // For each k, articles count-2-2k and count-1-2k share "Text k". For kCount 30000 and k 0 they
    // are 29998 and 29999, written in file order. Price 1234 with code 0 gives 12,34 in both price
    // columns. Without WRG and RAB texts, the group name and the purchase price stay empty.
    for (const int i : {kCount - 2 - 2 * k, kCount - 1 - 2 * k}) {
      std::snprintf(row, sizeof row,
                    "\"N%05d\";\"Text %05d x\";\"12,34\";\"12,34\";\"m\";\"Zeile %d.\";\"M%d\";"
                    "\"1\";\"2\";\"WG%d\";\"\";\"\"\r\n",
                    i, k, i, i, i % 5);
      expected += row;
    }
  }
  EXPECT_EQ(Convert(BigCatalog(kCount)), expected);
}

// The file is written in blocks; it holds what the conversion in memory gives.
TEST(DataNormConverterTest, FileConversionWritesTheSameBytes) {
  const std::string text = BigCatalog(30000);
  const std::string wrg = "S;N;WG1;Eins\r\nS;N;WG2;\r\n";
  const std::string rab = "R;N;RG1;1;2500;Rabatt\r\nR;N;RG2;2;300;Zwei\r\n";
  // The output is over 2 MiB, so the file path writes several blocks. The WRG and RAB files are
  // found next to the input by name, and the test does not create the out folder itself.
  const std::string expected = Convert(text, wrg, rab);
  ASSERT_GT(expected.size(), std::size_t{2} << 20);
  test::ScratchDir dir;
  dir.WriteFile("DATANORM.001", text);
  dir.WriteFile("DATANORM.wrg", wrg);
  dir.WriteFile("DATANORM.RAB", rab);
  TDataNormConverter converter;
  converter.input_file = dir.path() + "DATANORM.001";
  converter.output_file = dir.path() + "out/ConvertDataNorm.csv";
  converter.Convert();
  EXPECT_EQ(dir.ReadFile("out/ConvertDataNorm.csv"), expected);
}

TEST(DataNormConverterTest, OemOptionConvertsOnlyWhenSet) {
  const std::string text = "V;040;x\r\n" + Rec({{0, "A"}, {2, "1"}, {4, "f\x81r"}});
  // kAllOptions includes the OEM-to-ANSI conversion, so the high byte changes; with that bit
  // cleared it is written unchanged.
  const std::pair<std::uint8_t, std::string> cases[] = {
      {TDataNormConverter::kAllOptions, "\"1\";\"f\xFCr \""},
      {TDataNormConverter::kAllOptions & ~TDataNormConverter::kOemToAnsi, "\"1\";\"f\x81r \""},
  };
  for (const auto& [options, row] : cases) {
    TDataNormConverter converter;
    converter.options = options;
    const std::string out = converter.ConvertText(text);
    EXPECT_NE(out.find(row), std::string::npos) << out;
  }
}

TEST(DataNormConverterTest, ReportsBytes) {
  std::vector<std::int64_t> done;
  // The callback is process-wide, so the previous one is kept here and restored afterwards.
  ProgressCallback previous =
      SetProgressCallback([&](std::int64_t d, std::int64_t total, ProgressKind kind, double) {
        EXPECT_EQ(kind, ProgressKind::kBytes);
        EXPECT_EQ(total, static_cast<std::int64_t>(kDataNorm4.size()));
        done.push_back(d);
      });
  Convert(kDataNorm4);
  // It is restored before the ASSERT, so an early return cannot leave installed a lambda that
  // refers to the local vector.
  SetProgressCallback(std::move(previous));
  ASSERT_FALSE(done.empty());
  // Every report is in bytes with the input size as total, and the last one covers the whole
  // input.
  EXPECT_EQ(done.back(), static_cast<std::int64_t>(kDataNorm4.size()));
}

}  // namespace
}  // namespace av
