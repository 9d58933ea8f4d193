/*
 * Checks the conversion of spreadsheet files into semicolon-separated CSV at one fixed temporary
 * path. SpreadsheetType classifies a path by its extension. ApplyColumnNameRule turns title cells
 * into unique column names, and TExcelToCSV and ConvertSpreadsheet read a workbook and write every
 * cell quoted. ConvertToCsv picks the conversion by extension and replaces its path argument with
 * the output path. Inputs are built here as minimal zipped XML packages or copied from saved
 * workbook files.
 */
#include "sources/convert/spreadsheet_converter.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "sources/convert/convert_to_csv.h"
#include "sources/sheets/test_workbook.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

// The file name's extension, in any case, matches when it occurs inside a known spreadsheet
// extension: "xl" and "X" give 1 and "OD" gives 2. "xlsxx", an empty extension and a dot that only
// sits in a folder name give 0.
TEST(SpreadsheetTypeTest, ExtensionIsLookedUpAsSubstring) {
  const struct {
    const char* path;
    std::uint8_t type;
  } cases[] = {
      {"a/list.xlsx", 1}, {"list.XLS", 1}, {"list.xlsb", 1},  {"list.xltm", 1},  {"list.xl", 1},
      {"list.X", 1},      {"list.ods", 2}, {"list.OD", 2},    {"list.csv", 0},   {"list.txt", 0},
      {"list", 0},        {"list.", 0},    {"x.ods/list", 0}, {"list.xlsxx", 0}, {"list.001", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SpreadsheetType(c.path), c.type) << c.path;
}

// Only ASCII letters and digits survive, so dashes, dots, blanks and non-ASCII letters vanish.
// Names that clash without regard to case get [n], counted from 1 per name. A name left empty
// becomes Spalte[i], with i the 1-based column position.
TEST(ColumnNameRuleTest, NamesKeepLettersAndDigitsAndStayUnique) {
  const struct {
    std::vector<std::string> titles;
    std::vector<std::string> names;
  } cases[] = {
      {{"Artikel-Nr.", Utf8ToAnsi("Preis €"), Utf8ToAnsi("Größe")}, {"ArtikelNr", "Preis", "Gre"}},
      {{"Preis", "Preis", "Preis"}, {"Preis", "Preis[1]", "Preis[2]"}},
      {{"Preis", "preis", " PREIS "}, {"Preis", "preis[1]", "PREIS[2]"}},
      {{"A", "B", "", "---", "  "}, {"A", "B", "Spalte[3]", "Spalte[4]", "Spalte[5]"}},
      // A suffix already taken by a real title is skipped.
      {{"Preis[1]", "Preis", "Preis", "Preis1"}, {"Preis1", "Preis", "Preis[1]", "Preis1[1]"}},
  };
  // In the last case "Preis[1]" loses its brackets to become "Preis1", so the later "Preis1"
  // clashes with it and becomes "Preis1[1]".
  for (const auto& c : cases) {
    std::vector<std::string> titles = c.titles;
    ApplyColumnNameRule(titles);
    EXPECT_EQ(titles, c.names);
  }
}

TEST(TExcelToCSVTest, OnlyTheTwoSpreadsheetTypesAreAccepted) {
  // Every type other than 1 and 2 makes the constructor throw "Bad ImportType".
  for (std::uint8_t type : {0, 3, 255}) {
    try {
      TExcelToCSV converter(type);
      ADD_FAILURE() << "type " << int{type} << " accepted";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Bad ImportType");
    }
  }
  EXPECT_NO_THROW(TExcelToCSV(1));
  EXPECT_NO_THROW(TExcelToCSV(2));
}

// Title row with a duplicate, an untitled column and a quote; data rows with
// an empty cell, a number, a quote and a line break inside a cell.
const char kSheet[] =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>Art.-Nr.</t></is></c><c r="B1" t="inlineStr"><is><t>Text</t></is></c><c r="D1" t="inlineStr"><is><t>text</t></is></c></row>
<row r="2"><c r="A2" t="inlineStr"><is><t>4711</t></is></c><c r="B2" t="inlineStr"><is><t>Rohr 1/2"</t></is></c><c r="C2"><v>12.5</v></c></row>
<row r="3"><c r="B3" t="inlineStr"><is><t>zwei
Zeilen</t></is></c><c r="D3" t="b"><v>1</v></c></row>
</sheetData></worksheet>)";

const char kWorkbook[] =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="A" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const char kWorkbookRels[] =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";

// Every field is quoted, fields are joined by ";" and each row ends in CRLF. Inner quotes are
// doubled, the number gets a decimal comma and the boolean becomes True. The gap column C is named
// Spalte[3], and the line break inside a cell stays a bare LF.
const char kExpectedCsv[] =
    "\"ArtNr\";\"Text\";\"Spalte[3]\";\"text[1]\"\r\n"
    "\"4711\";\"Rohr 1/2\"\"\";\"12,5\";\"\"\r\n"
    "\"\";\"zwei\nZeilen\";\"\";\"True\"\r\n";

// The same sheet as ODF content: an empty cell fills the untitled column, and the two paragraphs
// of one cell join with a line feed.
const char kOdsHead[] =
    R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet><table:table>)";
const char kOdsRows[] =
    R"(<table:table-row><table:table-cell office:value-type="string"><text:p>Art.-Nr.</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Text</text:p></table:table-cell><table:table-cell/><table:table-cell office:value-type="string"><text:p>text</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>4711</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Rohr 1/2"</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="12.5"/></table:table-row>
<table:table-row><table:table-cell/><table:table-cell office:value-type="string"><text:p>zwei</text:p><text:p>Zeilen</text:p></table:table-cell><table:table-cell/><table:table-cell office:value-type="boolean" office:boolean-value="true"/></table:table-row>)";
const char kOdsTail[] =
    "</table:table></office:spreadsheet></office:body></office:document-content>";

class ConvertSpreadsheetTest : public ::testing::Test {
 protected:
  // The package holds only the workbook, its relationships and the one sheet, whose text cells are
  // inline strings.
  std::string WriteXlsx(const std::string& name) {
    test::WriteZip(dir_.path() + name, {{"xl/workbook.xml", kWorkbook},
                                        {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                                        {"xl/worksheets/sheet1.xml", kSheet}});
    return dir_.path() + name;
  }
  std::string WriteOds(const std::string& name) {
    test::WriteZip(dir_.path() + name,
                   {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                    {"content.xml", std::string(kOdsHead) + kOdsRows + kOdsTail}});
    return dir_.path() + name;
  }
  // Every conversion writes this same file, so each one overwrites the last.
  std::string Output() const { return dir_.tmp() + "OVTempDir/ConvertExcel.csv"; }

  test::ScratchDir dir_;
};

TEST_F(ConvertSpreadsheetTest, WritesQuotedLinesWithNamedColumns) {
  EXPECT_EQ(ConvertSpreadsheet(WriteXlsx("liste.xlsx"), 1), Output());
  EXPECT_EQ(dir_.ReadFile(Output()), kExpectedCsv);
  EXPECT_EQ(ConvertSpreadsheet(WriteOds("liste.ods"), 2), Output());
  EXPECT_EQ(dir_.ReadFile(Output()), kExpectedCsv);
}

TEST_F(ConvertSpreadsheetTest, AnOddExcelExtensionIsReadByContent) {
  // Type 1 with the ".xl" extension still reads, since the file's content decides the workbook
  // format.
  EXPECT_EQ(ConvertSpreadsheet(WriteXlsx("liste.xl"), 1), Output());
  EXPECT_EQ(dir_.ReadFile(Output()), kExpectedCsv);
}

// Workbooks saved by a real spreadsheet program (tests/data/sheets), also
// under an extension that only the type rule calls Excel.
TEST_F(ConvertSpreadsheetTest, WorkbooksOfASpreadsheetProgramGiveTheSameCsv) {
  // Dates, times, error values, booleans and very large or small numbers all come out as text, and
  // an empty row is kept as empty quoted fields.
  const std::string expected =
      "\"Artikel\";\"Preis\";\"Menge\";\"Datum\";\"Aktiv\";\"Spalte[6]\";\"Gre\"\r\n"
      "\"A-1\";\"12,5\";\"3\";\"05/03/2024\";\"True\";\"\";\"Ma\xDF 5 \x80 \"\"gro\xDF\"\"\"\r\n"
      "\"B-2\";\"0,1\";\"-7\";\"05/03/2024 10:30:00\";\"False\";\"\";\"25\"\r\n"
      "\"\";\"\";\"\";\"\";\"\";\"\";\"\"\r\n"
      "\"Zusammen\";\"\";\"#DIV/0!\";\"12:00:00\";\"abc\";\"\";\"1234567,891\"\r\n"
      "\"1E+20\";\"100000\";\"True\";\"\";\"\";\"\";\"\"\r\n";
  const struct {
    const char* fixture;
    const char* name;
  } cases[] = {{"artikel.xlsx", "a.xlsx"}, {"artikel.ods", "a.ods"}, {"artikel.xls", "a.xls"},
               {"artikel95.xls", "a.xls"}, {"artikel.xls", "a.xl"},  {"artikel.xlsx", "b.xl"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " as " + c.name);
    // Copied under a new name, so the copy's extension picks the conversion rather than the
    // fixture's.
    dir_.WriteFile(c.name, dir_.ReadFile(std::string(AV_SHEETS_DATA_DIR) + c.fixture));
    std::string path = dir_.path() + c.name;
    ConvertToCsv(path);
    EXPECT_EQ(path, Output());
    EXPECT_EQ(dir_.ReadFile(Output()), expected);
  }
}

// An existing output is removed even when reading fails, so a broken zip leaves no stale CSV; a
// missing input throws as well.
TEST_F(ConvertSpreadsheetTest, AFailedReadLeavesNoOldOutputBehind) {
  dir_.MakeFolder("tmp/OVTempDir");
  dir_.WriteFile(Output(), "alt");
  dir_.WriteFile("kaputt.xlsx", "PK\x03\x04 nicht wirklich");
  EXPECT_THROW(ConvertSpreadsheet(dir_.path() + "kaputt.xlsx", 1), Exception);
  EXPECT_FALSE(dir_.Exists(Output()));
  EXPECT_THROW(ConvertSpreadsheet(dir_.path() + "fehlt.ods", 2), Exception);
}

TEST_F(ConvertSpreadsheetTest, ConvertToCsvPicksTheConversionByExtension) {
  std::string path = WriteXlsx("liste.xlsx");
  ConvertToCsv(path);
  EXPECT_EQ(path, Output());
  EXPECT_EQ(dir_.ReadFile(path), kExpectedCsv);

  // A DATANORM file that is missing still converts: to the header alone.
  path = dir_.path() + "fehlt.123456";
  ConvertToCsv(path);
  EXPECT_EQ(path, dir_.tmp() + "OVTempDir/ConvertDataNorm.csv");
  // Only the start of the header line is checked.
  EXPECT_EQ(dir_.ReadFile(path).substr(0, 22), "Artikelnummer;Text;Pre");

  // Files that are neither spreadsheets nor DATANORM keep their path unchanged.
  for (const std::string name : {"prices.csv", "liste", "a.txt", "b.1x", "c."}) {
    path = dir_.path() + name;
    ConvertToCsv(path);
    EXPECT_EQ(path, dir_.path() + name);
  }
}

TEST(ConvertToCsvTest, DataNormFilesAreKnownByANumberExtension) {
  EXPECT_TRUE(IsDataNormFile("x/DATANORM.001"));
  // Only the first five characters of the extension decide, so "1234567x" passes on "12345", while
  // "1x" elsewhere does not.
  EXPECT_TRUE(IsDataNormFile("x/a.1234567x"));  // judged by the first five characters
  EXPECT_FALSE(IsDataNormFile("x/prices.csv"));
  EXPECT_FALSE(IsDataNormFile("x.1/name"));
  EXPECT_FALSE(IsDataNormFile("name."));
}

}  // namespace
}  // namespace av
