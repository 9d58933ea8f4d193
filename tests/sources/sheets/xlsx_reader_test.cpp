/*
 * Tests for the XLSX reader. Each test builds a small workbook archive from fixed XML parts in a
 * scratch directory, runs XlsxReader::Read into a collecting sink, and checks either the titles
 * and rows it collected or the text of the av::Exception it threw. The fixed parts together cover
 * relationship lookup, sheet order, shared and inline strings, number styles, date serials and
 * cell references with gaps. Separate tests check the date-format helpers, the size and cell
 * limits, damaged or encrypted input, and file extensions.
 */
#include "sources/sheets/xlsx_reader.h"

#include <gtest/gtest.h>

#include "common/code_page.h"
#include "common/error.h"
#include "sources/sheets/test_workbook.h"
#include "sources/sheets/zip_archive.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

// The package root points at xl/workbook.xml. The sheet test relies on the reader following these
// relationships.
const char kRootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)";

// The first sheet in workbook order is rId2 and lives under a name of its own.
const char kWorkbook[] =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<workbookPr/><sheets><sheet name="Daten" sheetId="2" r:id="rId2"/><sheet name="Andere" sheetId="1" r:id="rId1"/></sheets></workbook>)";

// rId1 uses a target relative to xl/, while rId2 uses an absolute package path starting with "/".
// Both forms must resolve to entries under xl/worksheets.
const char kWorkbookRels[] =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/daten.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>)";

// Style 1: built-in date 14; 2: custom date-time; 3: "m" only inside quotes;
// 4: brackets and a number. The cellStyleXfs entry must not count.
const char kStyles[] =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="3"><numFmt numFmtId="164" formatCode="dd/mm/yyyy\ hh:mm"/>
<numFmt numFmtId="165" formatCode="0.00&quot; m&quot;"/><numFmt numFmtId="166" formatCode="[Red]0.00"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/></cellXfs>
</styleSheet>)";

// Entry 1 is split into two runs that must be joined into "Preis", and its phonetic rPh text "XX"
// must not appear. Entry 3 keeps its blanks because of xml:space="preserve".
const char kSharedStrings[] =
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="4" uniqueCount="4">
<si><t>Artikel</t></si>
<si><r><t>Pr</t></r><r><rPr><b/></rPr><t>eis</t></r><rPh sb="0" eb="1"><t>XX</t></rPh></si>
<si><t>Größe</t></si>
<si><t xml:space="preserve"> Text </t></si>
</sst>)";

// Row 1 leaves C1 untitled, row 2 ends in styled empty cells, row 3 is
// missing, row 5 has no references.
const char kSheet[] =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:B2"/><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="D1" t="s"><v>2</v></c></row>
<row r="2"><c r="A2" t="inlineStr"><is><t>A-1</t></is></c><c r="B2"><v>12.5</v></c><c r="C2" t="b"><v>1</v></c><c r="D2" s="1"><v>45356</v></c><c r="E2" s="1"/><c r="F2" t="s"/></row>
<row r="4"><c r="A4" t="s"><v>3</v></c><c r="B4" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="C4"><f>1+1</f><v>2</v></c><c r="D4" s="2"><v>45356.4375</v></c><c r="E4" s="3"><v>3.25</v></c><c r="F4" t="str"><f>"a"&amp;"bc"</f><v>abc</v></c></row>
<row><c t="inlineStr"><is><r><t>x</t></r><r><t>y</t></r></is></c><c s="4"><v>7</v></c><c t="b"><v>0</v></c><c t="d"><v>2024-03-05T08:00:00</v></c></row>
</sheetData></worksheet>)";

// The text "falsch" shows up in the sink only if the reader picked the second sheet instead of the
// first one in workbook order.
const char kOtherSheet[] =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>falsch</t></is></c></row></sheetData></worksheet>)";

// Maps each entry name to its content. Only the Daten sheet varies between tests, so each test can
// swap in its own sheet XML.
std::map<std::string, std::string> Workbook(const std::string& sheet) {
  return {{"_rels/.rels", kRootRels},
          {"xl/workbook.xml", kWorkbook},
          {"xl/_rels/workbook.xml.rels", kWorkbookRels},
          {"xl/styles.xml", kStyles},
          {"xl/sharedStrings.xml", kSharedStrings},
          {"xl/worksheets/daten.xml", sheet},
          {"xl/worksheets/sheet1.xml", kOtherSheet}};
}

class XlsxReaderTest : public ::testing::Test {
 protected:
  // Every call writes the same file name, so a later Write replaces the archive written by an
  // earlier one.
  std::string Write(const std::map<std::string, std::string>& entries) {
    std::string path = dir_.path() + "liste.xlsx";
    test::WriteZip(path, entries);
    return path;
  }
  // Returns the message of the av::Exception that Read throws. When nothing is thrown it records a
  // test failure and returns an empty text. Exceptions of any other type pass through to the test.
  std::string Fails(const std::string& path, const SheetReadOptions& options = {}) {
    test::CollectingSink sink;
    try {
      XlsxReader().Read(path, sink, options);
    } catch (const Exception& e) {
      return e.what();
    }
    ADD_FAILURE() << "no exception";
    return "";
  }
  test::ScratchDir dir_;
};

// Expects six columns, because the widest row ends at column F. The sheet's dimension ref "A1:B2"
// therefore has no effect on the width.
TEST_F(XlsxReaderTest, ReadsTheFirstSheetAsText) {
  test::CollectingSink sink;
  XlsxReader().Read(Write(Workbook(kSheet)), sink, {});
  using Row = std::vector<std::string>;
  // C1 has no cell, so its title is empty. E and F only appear in later rows, so their titles are
  // empty too.
  EXPECT_EQ(sink.titles, (Row{"Artikel", "Preis", "",
                              "Gr\xF6\xDF"
                              "e",
                              "", ""}));
  ASSERT_EQ(sink.rows.size(), 4u);
  // 12.5 is shown with a decimal comma. Serial 45356 with style 1 (built-in format 14) gives a
  // date with no time. The styled E2 and F2 have no value, and both come out as empty.
  EXPECT_EQ(sink.rows[0], (Row{"A-1", "12,5", "True", "05/03/2024", "", ""}));
  // Row 3 is absent from the XML, yet it still becomes a row of six empty texts.
  EXPECT_EQ(sink.rows[1], (Row{"", "", "", "", "", ""}));
  // Style 2 is a date-time format, so the fraction gives 0.4375 × 24 = 10.5 hours, which is
  // 10:30:00. Style 3 has its "m" only inside quotes, so 3.25 stays a number. The error cell and
  // the formula cells show their cached values.
  EXPECT_EQ(sink.rows[2], (Row{" Text ", "#DIV/0!", "2", "05/03/2024 10:30:00", "3,25", "abc"}));
  // The row without r follows row 4, and its cells without r fill A to D in order. Style 4 is not
  // a date, and the value shows as "7" rather than "7.00". The t="d" cell holds ISO text that is
  // reformatted.
  EXPECT_EQ(sink.rows[3], (Row{"xy", "7", "False", "05/03/2024 08:00:00", "", ""}));
}

TEST_F(XlsxReaderTest, WithoutRelationsFallsBackToTheUsualNames) {
  test::CollectingSink sink;
  // With no relationship parts, the reader falls back to xl/worksheets/sheet1.xml. Its single row
  // becomes the titles, which leaves no data rows.
  XlsxReader().Read(
      Write({{"xl/workbook.xml", kWorkbook}, {"xl/worksheets/sheet1.xml", kOtherSheet}}), sink, {});
  EXPECT_EQ(sink.titles, std::vector<std::string>{"falsch"});
  EXPECT_TRUE(sink.rows.empty());
}

TEST_F(XlsxReaderTest, DateFormatCodes) {
  struct Case {
    const char* code;
    bool date;
  };
  // Quoted text, a backslash-escaped h, an underscore padding character and colour brackets do not
  // count as date parts. A [$-…] locale prefix is skipped, and the elapsed [h] still counts as a
  // date part.
  const Case cases[] = {{"dd/mm/yyyy", true},  {"h:mm:ss", true},        {"[$-407]mmmm yy", true},
                        {"0.00\" m\"", false}, {"[Red]#,##0.00", false}, {"General", false},
                        {"0\\h", false},       {"_-* #,##0 _h", false},  {"[h]:mm", true}};
  for (const auto& c : cases) EXPECT_EQ(IsDateFormatCode(c.code), c.date) << c.code;
  // Built-in ids 14, 22 and 47 are date formats, while 23 and 0 are not.
  EXPECT_TRUE(IsBuiltInDateFormat(14));
  EXPECT_TRUE(IsBuiltInDateFormat(22));
  EXPECT_TRUE(IsBuiltInDateFormat(47));
  EXPECT_FALSE(IsBuiltInDateFormat(23));
  EXPECT_FALSE(IsBuiltInDateFormat(0));
}

TEST_F(XlsxReaderTest, AZipBombStopsAtTheUnpackedBound) {
  std::string sheet = kSheet;
  // Three megabytes of blanks compress to very little. The archive stays small on disk but unpacks
  // past the 1 MB bound.
  sheet.insert(sheet.find("<sheetData>"), std::string(3 * 1024 * 1024, ' '));
  SheetReadOptions options;
  options.max_unpacked_bytes = 1024 * 1024;
  EXPECT_EQ(Fails(Write(Workbook(sheet)), options),
            Utf8ToAnsi("Die Arbeitsmappe ist zu groß: sie entpackt zu mehr als 1 MB."));
}

TEST_F(XlsxReaderTest, TooManyCellsStopWithAMessage) {
  SheetReadOptions options;
  options.max_cells = 10;
  // The sheet holds 19 stored cells in a grid of five rows by six columns, so it exceeds a limit
  // of 10 either way.
  EXPECT_EQ(Fails(Write(Workbook(kSheet)), options),
            "Die Tabelle hat zu viele Zellen (mehr als 10).");
  // A single cell far beyond any real sheet.
  std::string far =
      R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></c><c r="XFE1"><v>2</v></c></row></sheetData></worksheet>)";
  // With X=24, F=6 and E=5, XFE is 24·676 + 6·26 + 5 = 16385, one column past XFD. The message
  // must name that column, even with default limits.
  EXPECT_NE(Fails(Write(Workbook(far))).find("Spalte 16385"), std::string::npos);
}

TEST_F(XlsxReaderTest, DamagedFilesEndInAnException) {
  std::string path = dir_.path() + "kaputt.xlsx";
  // The file starts with a zip local-header signature and then has nothing usable after it.
  dir_.WriteFile(path, "PK\x03\x04 nichts weiter");
  EXPECT_NE(Fails(path).find("besch\xE4"
                             "digt"),
            std::string::npos);

  std::string good = dir_.ReadFile(Write(Workbook(kSheet)));
  // The archive is cut in half, so the central directory at its end is lost.
  dir_.WriteFile(path, good.substr(0, good.size() / 2));
  EXPECT_NE(Fails(path).find("besch\xE4"
                             "digt"),
            std::string::npos);

  // Flipped bytes inside the compressed data: a CRC or inflate error.
  for (std::size_t at = 60; at + 40 < good.size(); at += good.size() / 7) {
    std::string bad = good;
    for (std::size_t i = at; i < at + 16; ++i) bad[i] = static_cast<char>(bad[i] ^ 0x5A);
    dir_.WriteFile(path, bad);
    test::CollectingSink sink;
    try {
      XlsxReader().Read(path, sink, {});
    } catch (const Exception&) {
    }
  }

  std::string broken_xml = R"(<worksheet><sheetData><row r="1"><c r="A1"><v>1</v></row>)";
  // An unclosed c element must produce a message that names the entry it was found in.
  EXPECT_NE(Fails(Write(Workbook(broken_xml))).find("daten.xml"), std::string::npos);
  std::string bad_string =
      R"(<worksheet><sheetData><row><c t="s"><v>99</v></c></row></sheetData></worksheet>)";
  // Index 99 lies beyond the four shared strings. Unlike F2, which has no value at all, this is an
  // error.
  EXPECT_NE(Fails(Write(Workbook(bad_string))).find("fehlenden Text"), std::string::npos);
}

TEST_F(XlsxReaderTest, EncryptedWorkbooksAreRefused) {
  // The file is built as a fixed eight-byte header padded to 512 bytes, then the stream name
  // written as two-byte characters. The file is named .xlsx, so the refusal must come from its
  // content and not its name.
  std::string ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  ole += std::string(504, '\0');
  for (char c : std::string("EncryptedPackage")) ole += std::string{c, '\0'};
  ole += std::string(512, '\0');
  std::string path = dir_.path() + "geheim.xlsx";
  dir_.WriteFile(path, ole);
  EXPECT_EQ(Fails(path), EncryptedWorkbookMessage());
  EXPECT_NE(EncryptedWorkbookMessage().find("verschl\xFCsselt"), std::string::npos);
}

TEST_F(XlsxReaderTest, AnEncryptedZipEntryIsRefused) {
  std::string path = Write(Workbook(kSheet));
  zip_t* archive = zip_open(path.c_str(), 0, nullptr);
  ASSERT_NE(archive, nullptr);
  zip_int64_t index = zip_name_locate(archive, "xl/worksheets/daten.xml", 0);
  // AES-256 is put on the sheet entry only. If libzip cannot encrypt, zip_discard drops the change
  // without writing and the test is skipped.
  if (zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256,
                              "geheim") != 0) {
    zip_discard(archive);
    GTEST_SKIP() << "libzip built without encryption";
  }
  ASSERT_EQ(zip_close(archive), 0);
  EXPECT_EQ(Fails(path), EncryptedWorkbookMessage());
}

TEST_F(XlsxReaderTest, KnowsItsExtensions) {
  XlsxReader reader;
  // Matching ignores case and any directory part. "xlsx" with no dot has no extension, and .xls
  // and .ods are rejected.
  EXPECT_TRUE(reader.SupportsFile("a/liste.xlsx"));
  EXPECT_TRUE(reader.SupportsFile("LISTE.XLSM"));
  EXPECT_TRUE(reader.SupportsFile("l.xltx"));
  EXPECT_TRUE(reader.SupportsFile("l.xltm"));
  EXPECT_FALSE(reader.SupportsFile("l.xls"));
  EXPECT_FALSE(reader.SupportsFile("l.ods"));
  EXPECT_FALSE(reader.SupportsFile("xlsx"));
}

}  // namespace
}  // namespace av
