/*
 * Tests how a per-source CSV setup file is read and written, and how column names are taken from a
 * CSV header. CsvSetupTest writes setup.txt into a "Katalog/" folder of a scratch directory. It
 * checks the bytes WriteSetup produces and each field ReadSetup returns: keys come in a fixed
 * order with CRLF on writing, and are matched without regard to case on reading. The number format
 * is process-wide state, so the PriceFactor tests set the decimal separator before each write or
 * read. ColumnNamesTest writes raw bytes to liste.csv and compares what ReadColumnNames returns
 * with expected name lists.
 */
#include "sources/csv_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"
#include "common/number_format.h"
#include "sources/csv_request.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using namespace std::string_view_literals;
using Names = std::vector<std::string>;
using test::ScratchDir;

class CsvSetupTest : public ::testing::Test {
 protected:
  // Both hooks restore the default format, so a test that changes the separator cannot leak it
  // into later tests. The default writes a comma, as the expected "PriceFactor=1,25" shows.
  void SetUp() override { SetNumberFormat(NumberFormat()); }
  void TearDown() override { SetNumberFormat(NumberFormat()); }

  std::string folder() const { return dir_.path() + "Katalog/"; }
  std::string setup_file() const { return folder() + "setup.txt"; }
  void WriteSetupText(std::string_view text) const {
    // The folder is made only when missing, because ReadText runs many times in a loop on the same
    // fixture.
    if (!dir_.Exists(folder())) dir_.MakeFolder(folder());
    dir_.WriteFile(setup_file(), text);
  }
  // Each call overwrites setup.txt before reading it, so a loop case never sees the lines of the
  // case before it.
  TCSVSetup ReadText(std::string_view text) const {
    WriteSetupText(text);
    return ReadSetup(folder());
  }
  // With '.' as decimal separator WriteSetup writes "0.1", not "0,1".
  static void UseDecimalPoint() {
    NumberFormat format;
    format.decimal_separator = '.';
    format.thousand_separator = '\'';
    SetNumberFormat(format);
  }

  ScratchDir dir_;
};

// The written order is fixed by WriteSetup, not by the order the fields are set here. Line breaks
// in FindCols become commas. HighlightNotZero loses its outer blanks and TAB, while OrgFileName
// keeps them. PriceFactor 1.25 gets the default comma and the flag is written as 1.
TEST_F(CsvSetupTest, WritesTheKeysInTheirOrder) {
  TCSVSetup setup;
  setup.CategoryColName = "Warengruppe";
  setup.CategoryCol = 3;
  setup.CategoryFromFirstWord = true;
  setup.FindCols = "\"Kurztext\"\r\n\"Langtext\"\r\n";
  setup.HighlightBold = "\"Preis\"";
  setup.HighlightNotZero = "  \"Bestand\"\t";
  setup.Description1 = "\"Kurztext\"";
  setup.DescriptionLong = "\"Langtext\"";
  setup.PartNumber = "\"Nr\"";
  setup.Price = "\"Preis\"";
  setup.PriceFactor = 1.25;
  setup.PartUnit = "\"ME\"";
  setup.OrgFileName = " /daten/Preisliste 2024.csv ";
  WriteSetup(folder(), setup);
  EXPECT_EQ(dir_.ReadFile(setup_file()),
            "FindCols=\"Kurztext\",\"Langtext\"\r\n"
            "HighLigth-Bold=\"Preis\"\r\n"
            "HighLigth-not_equal-to-0=\"Bestand\"\r\n"
            "Description1=\"Kurztext\"\r\n"
            "DescriptionLong=\"Langtext\"\r\n"
            "PartNumber=\"Nr\"\r\n"
            "PriceFactor=1,25\r\n"
            "CategoryColName=Warengruppe\r\n"
            "CategoryCol=3\r\n"
            "CategoryFromFirstWord=1\r\n"
            "Price=\"Preis\"\r\n"
            "PartUnit=\"ME\"\r\n"
            "OrgFileName= /daten/Preisliste 2024.csv \r\n");
}

TEST_F(CsvSetupTest, EmptyValuesWriteNoLine) {
  // The number and flag keys always have a value; the texts only when given.
  // A column list of blanks and line breaks is empty once trimmed.
  TCSVSetup setup;
  setup.FindCols = " \r\n ";
  WriteSetup(folder(), setup);
  EXPECT_EQ(dir_.ReadFile(setup_file()),
            "PriceFactor=0\r\nCategoryCol=-1\r\nCategoryFromFirstWord=0\r\n");
}

TEST_F(CsvSetupTest, ColumnListsBecomeOneLine) {
  struct Case {
    std::string value;
    std::string written;  // the FindCols line, or empty for none
  };
  // "A\r\nB\r\nC" has two CRLF pairs, so it becomes "A,B,C". A lone TAB trims to nothing, so no
  // FindCols line is written.
  const Case cases[] = {
      {"A\r\nB\r\nC", "FindCols=A,B,C\r\n"},
      {"\r\nA\r\n", "FindCols=A\r\n"},      // trimmed before the pairs are replaced
      {"A\r\n\r\nB", "FindCols=A,,B\r\n"},  // each pair is one ","
      {"A, B", "FindCols=A, B\r\n"},        // blanks inside stay
      {"A\n\rB", "FindCols=A\n\rB\r\n"},    // LF CR is no pair
      {"\t", ""},
  };
  // Every case writes to the same folder; because a write replaces the file, the comparison sees
  // only the current case.
  for (const Case& c : cases) {
    TCSVSetup setup;
    setup.FindCols = c.value;
    WriteSetup(folder(), setup);
    EXPECT_EQ(dir_.ReadFile(setup_file()),
              c.written + "PriceFactor=0\r\nCategoryCol=-1\r\nCategoryFromFirstWord=0\r\n")
        << testing::PrintToString(c.value);
  }
}

// The unknown key Extra and the stale FindCols and PartUnit lines are gone after the write.
// CategoryCol 0 is still written, because only the field's value decides what goes into the file.
TEST_F(CsvSetupTest, WritingReplacesTheWholeFile) {
  WriteSetupText("Extra=1\r\nFindCols=alt\r\nPartUnit=ME\r\n");
  TCSVSetup setup;
  setup.PartNumber = "Nr";
  setup.CategoryCol = 0;
  WriteSetup(folder(), setup);
  EXPECT_EQ(dir_.ReadFile(setup_file()),
            "PartNumber=Nr\r\nPriceFactor=0\r\nCategoryCol=0\r\nCategoryFromFirstWord=0\r\n");
}

// Values are kept as read, quotes included. FindCols stays "A,B" and does not turn back into line
// breaks.
TEST_F(CsvSetupTest, ReadsEveryKeyIgnoringCase) {
  const TCSVSetup setup = ReadText(
      "findcols=A,B\r\n"
      "HIGHLIGTH-BOLD=\"Preis\"\r\n"
      "highligth-NOT_EQUAL-to-0=Bestand\r\n"
      "description1=Kurz\r\n"
      "DESCRIPTIONLONG=\"Lang\"\r\n"
      "partnumber=Nr\r\n"
      "pricefactor=2\r\n"
      "categorycolname=Gruppe\r\n"
      "CATEGORYCOL=4\r\n"
      "categoryfromfirstword=1\r\n"
      "PRICE=VK\r\n"
      "partunit=ME\r\n"
      "orgfilename=/a/b.csv\r\n");
  EXPECT_EQ(setup.FindCols, "A,B");
  EXPECT_EQ(setup.HighlightBold, "\"Preis\"");
  EXPECT_EQ(setup.HighlightNotZero, "Bestand");
  EXPECT_EQ(setup.Description1, "Kurz");
  EXPECT_EQ(setup.DescriptionLong, "\"Lang\"");
  EXPECT_EQ(setup.PartNumber, "Nr");
  EXPECT_EQ(setup.PriceFactor, 2.0);
  EXPECT_EQ(setup.CategoryColName, "Gruppe");
  EXPECT_EQ(setup.CategoryCol, 4);
  EXPECT_TRUE(setup.CategoryFromFirstWord);
  EXPECT_EQ(setup.Price, "VK");
  EXPECT_EQ(setup.PartUnit, "ME");
  EXPECT_EQ(setup.OrgFileName, "/a/b.csv");
}

TEST_F(CsvSetupTest, StringsAreReadAsTheyStandAndTheFirstKeyWins) {
  // " VK " keeps its blanks and the second Price line is ignored. "a=b" shows that only the first
  // '=' splits key from value. The unknown key Other is skipped.
  const TCSVSetup setup = ReadText("Price= VK \r\nPrice=EK\r\nPartUnit=a=b\r\nOther=1\r\n");
  EXPECT_EQ(setup.Price, " VK ");
  EXPECT_EQ(setup.PartUnit, "a=b");
}

// Reading a missing file creates the folder but no file, and returns the same values as a
// default-constructed setup. The loop checks both against the same defaults.
TEST_F(CsvSetupTest, MissingFileGivesTheDefaultsAndCreatesTheFolder) {
  ASSERT_FALSE(dir_.Exists(folder()));
  const TCSVSetup setup = ReadSetup(folder());
  EXPECT_TRUE(dir_.Exists(folder()));
  EXPECT_FALSE(dir_.Exists(setup_file()));
  const TCSVSetup defaults;
  EXPECT_EQ(defaults.CategoryCol, -1);
  EXPECT_FALSE(defaults.CategoryFromFirstWord);
  EXPECT_EQ(defaults.PriceFactor, 0.0);
  for (const TCSVSetup* s : {&setup, &defaults}) {
    EXPECT_EQ(s->CategoryCol, -1);
    EXPECT_FALSE(s->CategoryFromFirstWord);
    EXPECT_EQ(s->PriceFactor, 0.0);
    for (const std::string* text : {&s->CategoryColName, &s->FindCols, &s->HighlightBold,
                                    &s->HighlightNotZero, &s->Description1, &s->DescriptionLong,
                                    &s->PartNumber, &s->Price, &s->PartUnit, &s->OrgFileName}) {
      EXPECT_EQ(*text, "");
    }
  }
}

TEST_F(CsvSetupTest, CategoryColReadsAsAnIntegerOrMinusOne) {
  struct Case {
    std::string_view line;
    int col;
  };
  // Outer blanks are allowed, and a leading '$' reads hexadecimal: "$10" gives 16. Anything that
  // is not a whole number within int range gives -1, the same as a missing key: a letter, an empty
  // value, "2.0" or the eleven-digit value.
  const Case cases[] = {
      {"CategoryCol=3", 3}, {"CategoryCol= 7 ", 7},  {"CategoryCol=-1", -1},
      {"CategoryCol=0", 0}, {"CategoryCol=$10", 16}, {"CategoryCol=x", -1},
      {"CategoryCol=", -1}, {"CategoryCol=2.0", -1}, {"CategoryCol=99999999999", -1},
      {"Other=5", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadText(std::string(c.line) + "\r\n").CategoryCol, c.col) << c.line;
  }
}

TEST_F(CsvSetupTest, OnlyOneIsTrue) {
  struct Case {
    std::string_view value;
    bool on;
  };
  // Only the exact text "1" sets the flag. Blanks, a leading zero and "true" in any case all read
  // as false.
  const Case cases[] = {{"1", true},   {"true", false}, {"True", false}, {"0", false},
                        {" 1", false}, {"1 ", false},   {"01", false},   {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(
        ReadText("CategoryFromFirstWord=" + std::string(c.value) + "\r\n").CategoryFromFirstWord,
        c.on)
        << c.value;
  }
}

TEST_F(CsvSetupTest, PriceFactorReadsAPointWhateverTheSeparator) {
  struct Case {
    char decimal_separator;
    std::string_view value;
    double factor;
  };
  // A point is always taken as the decimal separator, and a comma only while it is the program's
  // separator. Outer blanks and an exponent are accepted. Text that does not parse as a whole
  // gives 0.0, for example two points, letters or an empty value.
  const Case cases[] = {
      {',', "1.25", 1.25},   {',', "1,25", 1.25}, {'.', "1.25", 1.25},
      {'.', "1,25", 0.0},  // a comma is no decimal separator then
      {',', " 2 ", 2.0},     {',', "1E2", 100.0}, {',', "-0.5", -0.5},
      {',', "1.000.5", 0.0}, {',', "abc", 0.0},   {',', "", 0.0},
  };
  // The format is set before each read; TearDown puts the default back afterwards.
  for (const Case& c : cases) {
    NumberFormat format;
    format.decimal_separator = c.decimal_separator;
    SetNumberFormat(format);
    EXPECT_EQ(ReadText("PriceFactor=" + std::string(c.value) + "\r\n").PriceFactor, c.factor)
        << c.decimal_separator << " " << c.value;
  }
}

// The file holds a point; it reads as 1.25 and is written back with the default comma. Reading
// that comma back under the same format gives 1.25 again.
TEST_F(CsvSetupTest, PriceFactorIsWrittenWithTheProgramsSeparator) {
  WriteSetupText("PriceFactor=1.25\r\n");
  TCSVSetup setup = ReadSetup(folder());
  WriteSetup(folder(), setup);
  EXPECT_EQ(dir_.ReadFile(setup_file()),
            "PriceFactor=1,25\r\nCategoryCol=-1\r\nCategoryFromFirstWord=0\r\n");
  EXPECT_EQ(ReadSetup(folder()).PriceFactor, 1.25);

  // After switching to a point, 0.1 is written as "0.1" and reads back as exactly the same double.
  UseDecimalPoint();
  setup.PriceFactor = 0.1;
  WriteSetup(folder(), setup);
  EXPECT_EQ(dir_.ReadFile(setup_file()),
            "PriceFactor=0.1\r\nCategoryCol=-1\r\nCategoryFromFirstWord=0\r\n");
  EXPECT_EQ(ReadSetup(folder()).PriceFactor, 0.1);
}

// Every field survives a write and read, except FindCols, which comes back as "A,B" instead of
// "A\r\nB". The non-ASCII category name is first converted to the single-byte code page by
// Utf8ToAnsi.
TEST_F(CsvSetupTest, WrittenSetupReadsBack) {
  TCSVSetup setup;
  setup.CategoryColName = Utf8ToAnsi("Größe");
  setup.CategoryCol = 12;
  setup.CategoryFromFirstWord = true;
  setup.FindCols = "A\r\nB";
  setup.HighlightBold = "B";
  setup.HighlightNotZero = "C";
  setup.Description1 = "D1";
  setup.DescriptionLong = "\"DL\"";
  setup.PartNumber = "PN";
  setup.Price = "P";
  setup.PriceFactor = 1234.5678;
  setup.PartUnit = "U";
  setup.OrgFileName = "/x/y.csv";
  WriteSetup(folder(), setup);
  const TCSVSetup read = ReadSetup(folder());
  EXPECT_EQ(read.CategoryColName, setup.CategoryColName);
  EXPECT_EQ(read.CategoryCol, 12);
  EXPECT_TRUE(read.CategoryFromFirstWord);
  EXPECT_EQ(read.FindCols, "A,B");
  EXPECT_EQ(read.HighlightBold, "B");
  EXPECT_EQ(read.HighlightNotZero, "C");
  EXPECT_EQ(read.Description1, "D1");
  EXPECT_EQ(read.DescriptionLong, "\"DL\"");
  EXPECT_EQ(read.PartNumber, "PN");
  EXPECT_EQ(read.Price, "P");
  EXPECT_EQ(read.PriceFactor, 1234.5678);
  EXPECT_EQ(read.PartUnit, "U");
  EXPECT_EQ(read.OrgFileName, "/x/y.csv");
}

// The request is given the scratch root and the source name and reads the same setup.txt; the pair
// is (bold, not-zero). Before the file exists both are empty. The second call sees the file
// written in between, so the result is not kept from the first call.
TEST_F(CsvSetupTest, RequestReadsTheHighlightColumnsOfTheCurrentSource) {
  TCSVRequest request(dir_.path());
  request.SetCurrentSource("Katalog");
  EXPECT_EQ(request.ReadHighlightColumns(), (std::pair<std::string, std::string>{"", ""}));
  WriteSetupText("HighLigth-not_equal-to-0=Bestand\r\nHighLigth-Bold=\"Preis\",\"Nr\"\r\n");
  EXPECT_EQ(request.ReadHighlightColumns(),
            (std::pair<std::string, std::string>{"\"Preis\",\"Nr\"", "Bestand"}));
}

// --- column names ----------------------------------------------------------

class ColumnNamesTest : public ::testing::Test {
 protected:
  // Each call replaces liste.csv with the given bytes.
  Names NamesOf(std::string_view bytes) const {
    dir_.WriteFile(file(), bytes);
    return ReadColumnNames(file());
  }
  std::string file() const { return dir_.path() + "liste.csv"; }
  ScratchDir dir_;
};

TEST_F(ColumnNamesTest, HeaderRules) {
  struct Case {
    const char* what;
    std::string bytes;
    Names names;
  };
  // Repeats are counted without regard to letter case, per first-seen name: Text, Text, text gives
  // Text, Text[1], text[2]. Semicolon, comma and TAB all separate cells. Empty cells are dropped,
  // blanks are kept, and doubled quotes inside quotes become one. Only the first line counts,
  // ended by CRLF, LF, a lone CR or NUL. A UTF-8 header, with or without a byte order mark, is
  // converted to the single-byte code page; a header already in that code page is left as is.
  const Case cases[] = {
      {"repeats count per name",
       "Nr;Text;Text;Preis;text\r\n1;a;b;2;c\r\n",
       {"Nr", "Text", "Text[1]", "Preis", "text[2]"}},
      {"a suffixed name is not compared again", "A;A[1];A", {"A", "A[1]", "A[1]"}},
      {"letter case of umlauts",
       Utf8ToAnsi("Größe;GRÖßE"),
       {Utf8ToAnsi("Größe"), Utf8ToAnsi("GRÖßE[1]")}},
      {"byte order mark", "\xEF\xBB\xBFNr;Name\r\n", {"Nr", "Name"}},
      // \x65 is the "e" that cannot follow a hex escape directly.
      {"UTF-8 header",
       "Gr\xC3\xB6\xC3\x9F\x65;Ma\xC3\x9F\r\n4;5\r\n",
       {"Gr\xF6\xDF\x65", "Ma\xDF"}},
      {"BOM and UTF-8", "\xEF\xBB\xBF\xC3\x84nderung,Nr", {"\xC4nderung", "Nr"}},
      {"Windows-1252 header", "Gr\xF6\xDF\x65;Ma\xDF\r\n", {"Gr\xF6\xDF\x65", "Ma\xDF"}},
      {"comma", "Nr,Name,Preis\nx", {"Nr", "Name", "Preis"}},
      {"empty cells are left out", "Nr;;Preis;", {"Nr", "Preis"}},
      {"blanks are kept", " Nr ; Preis", {" Nr ", " Preis"}},
      {"quoted names",
       "\"Nr\";\"Name; Vorname\";\"Zoll \"\"\"",
       {"Nr", "Name; Vorname", "Zoll \""}},
      {"TAB with an empty cell", "Nr\t\tPreis\tMenge\r\n1\t\t2,5\t3\r\n", {"Nr", "Preis", "Menge"}},
      {"TAB with an inch mark",
       "Durchmesser 1/2\"\tL\xE4nge\r\n",
       {"Durchmesser 1/2\"", "L\xE4nge"}},
      {"CR alone ends the line", "A;B\rC;D", {"A", "B"}},
      {"empty first line", "\r\nNr;Name\r\n", {}},
      {"empty file", "", {}},
      {"NUL ends the text", std::string("A;B\0C", 5), {"A", "B"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesOf(c.bytes), c.names) << c.what;
  }
}

TEST_F(ColumnNamesTest, OnlyTheFirst5000BytesAreRead) {
  // 4990 + ";Preis;" is 4997 bytes, so the third name is cut after "Men".
  EXPECT_EQ(NamesOf(std::string(4990, 'x') + ";Preis;Menge\r\n"),
            (Names{std::string(4990, 'x'), "Preis", "Men"}));

  // The file is about 460000 bytes (20000 lines of 23 bytes), far past the read limit, yet the
  // header names still come back whole.
  std::string big = "Nr;Name;Preis\r\n";
  for (int i = 0; i < 20000; ++i) big += "4711;Schraube M8;0,25\r\n";
  ASSERT_GT(big.size(), 400000u);
  EXPECT_EQ(NamesOf(big), (Names{"Nr", "Name", "Preis"}));
}

TEST_F(ColumnNamesTest, UnreadableFileGivesNoNames) {
  // Neither a missing file nor a folder throws; both give an empty list.
  EXPECT_EQ(ReadColumnNames(dir_.path() + "fehlt.csv"), Names{});
  EXPECT_EQ(ReadColumnNames(dir_.path()), Names{});  // a folder
}

}  // namespace
}  // namespace av
