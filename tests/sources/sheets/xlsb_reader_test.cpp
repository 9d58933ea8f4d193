/*
 * Tests the xlsb reader and its record splitter against workbooks built in memory. Each test puts
 * parts made from XlsbRecord helpers and the relationship XML into a zip with WriteZip. It reads
 * the zip through XlsbReader, or through XlsReader or ReadBytes, into a CollectingSink and
 * compares titles and rows as text. Failure cases go through Fails, which returns the Exception's
 * message. Expected texts use decimal commas, day-first dates and ANSI bytes, so a change to
 * number, date or code-page output shows up in most tests here.
 */
#include "sources/sheets/xlsb_reader.h"

#include <gtest/gtest.h>

#include "common/code_page.h"
#include "common/error.h"
#include "sources/sheets/test_binary.h"
#include "sources/sheets/test_workbook.h"
#include "sources/sheets/xls_reader.h"
#include "sources/sheets/xlsb_record_splitter.h"
#include "sources/sheets/zip_archive.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using Row = std::vector<std::string>;
using test::Bytes;
using test::XlsbRecord;

// Record type numbers for everything the builders below write.
enum : std::uint32_t {
  kRowHdr = 0,
  kCellBlank = 1,
  kCellRk = 2,
  kCellError = 3,
  kCellBool = 4,
  kCellReal = 5,
  kCellSt = 6,
  kCellIsst = 7,
  kFmlaString = 8,
  kFmlaNum = 9,
  kFmlaBool = 10,
  kFmlaError = 11,
  kSstItem = 19,
  kFmt = 44,
  kXf = 47,
  kBeginSheet = 129,
  kEndSheet = 130,
  kBeginBook = 131,
  kEndBook = 132,
  kBeginBundleShs = 143,
  kEndBundleShs = 144,
  kBeginSheetData = 145,
  kEndSheetData = 146,
  kWbProp = 153,
  kBundleSh = 156,
  kBeginSst = 159,
  kEndSst = 160,
  kBeginFmts = 615,
  kEndFmts = 616,
  kBeginCellXfs = 617,
  kEndCellXfs = 618,
  kBeginCellStyleXfs = 626,
  kEndCellStyleXfs = 627,
};

// An xlsb string: a 32-bit count of characters, then UTF-16LE code units.
std::string Wide(std::u16string_view text) {
  return Bytes().U32(static_cast<std::uint32_t>(text.size())).Utf16(text);
}
// A cell record: column, 24-bit style and flags, then the value.
std::string Cell(std::uint32_t type, std::uint32_t column, std::uint32_t style,
                 std::string_view value = {}) {
  // The style goes in as a full U32; the styles used here are small, so the flag byte stays zero.
  return XlsbRecord(type, Bytes().U32(column).U32(style).Raw(value));
}
// A row header: the row, then style, height and flags we do not read.
std::string RowHeader(std::uint32_t row) {
  // 17 bytes: the row, then fields set to 0, 300 and zeros.
  return XlsbRecord(kRowHdr, Bytes().U32(row).U32(0).U16(300).U16(0).U8(0).U32(0));
}
// A formula cell's value is followed by flags and the parsed formula.
std::string Formula(std::uint32_t type, std::uint32_t column, std::string_view value) {
  // The cached value, two flag bytes, a formula length of 3, then exactly three formula bytes.
  return Cell(type, column, 0, Bytes().Raw(value).U16(0).U32(3).Raw("\x1E\x01\x00"));
}
std::string Xf(unsigned format) {
  // Only the second U16, the number-format id, changes between styles: Cell style n picks the n-th
  // Xf of the cell-XF list.
  return XlsbRecord(kXf, Bytes().U16(0xFFFF).U16(format).Raw(std::string(12, '\0')));
}

const char kRootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.bin"/>
</Relationships>)";

// rId1 is relative to xl/ and rId2 is absolute, so resolving both forms is tested; daten.bin holds
// the sheet whose rows the tests expect.
const char kWorkbookRels[] =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.bin"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/daten.bin"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.bin"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.bin"/>
<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chartsheets/sheet1.bin"/>
</Relationships>)";

// A chart sheet first, then the worksheet "Daten" (rId2) before "Andere".
std::string WorkbookPart(bool date1904 = false) {
  // Two U32 fields, 0 and the tab id, then the relationship id and the name. The chart sheet comes
  // first, so the reader has to pass over it to reach Daten.
  auto sheet = [](std::uint32_t tab, std::u16string_view id, std::u16string_view name) {
    return XlsbRecord(kBundleSh, Bytes().U32(0).U32(tab).Raw(Wide(id)).Raw(Wide(name)));
  };
  // WbProp's first U32 is the 1904 flag that DatesFollowTheWorkbooksDateSystem sets.
  return XlsbRecord(kBeginBook) +
         XlsbRecord(kWbProp, Bytes().U32(date1904 ? 1 : 0).U32(124226).Raw(Wide(u""))) +
         XlsbRecord(kBeginBundleShs) + sheet(3, u"rId5", u"Diagramm") +
         sheet(2, u"rId2", u"Daten") + sheet(1, u"rId1", u"Andere") + XlsbRecord(kEndBundleShs) +
         XlsbRecord(kEndBook);
}

// Cell styles 0-3: general, built-in date 14, a custom date-time, a custom
// number whose "m" is quoted. The style-XF list must not count.
std::string StylesPart() {
  // Format 164 holds an escaped space inside a date-time. In 165 the m is quoted, and style 3 is
  // expected as "3,25", not as a date.
  return XlsbRecord(kBeginFmts, Bytes().U32(2)) +
         XlsbRecord(kFmt, Bytes().U16(164).Raw(Wide(u"dd/mm/yyyy\\ hh:mm"))) +
         XlsbRecord(kFmt, Bytes().U16(165).Raw(Wide(u"0.00\" m\""))) + XlsbRecord(kEndFmts) +
         XlsbRecord(kBeginCellStyleXfs, Bytes().U32(1)) + Xf(14) + XlsbRecord(kEndCellStyleXfs) +
         XlsbRecord(kBeginCellXfs, Bytes().U32(4)) + Xf(0) + Xf(14) + Xf(164) + Xf(165) +
         XlsbRecord(kEndCellXfs);
}

// The second item is rich text: its formatting runs follow the text.
std::string SharedStringsPart() {
  // Item two has flag byte 1, and after its text come one run (count 1, two U16). The ö, ß and €
  // of item three come out as ANSI bytes.
  return XlsbRecord(kBeginSst, Bytes().U32(3).U32(3)) +
         XlsbRecord(kSstItem, Bytes().U8(0).Raw(Wide(u"Artikel"))) +
         XlsbRecord(kSstItem, Bytes().U8(1).Raw(Wide(u"Preis")).U32(1).U16(0).U16(1)) +
         XlsbRecord(kSstItem, Bytes().U8(0).Raw(Wide(u"Gr\u00F6\u00DFe \u20AC"))) +
         XlsbRecord(kEndSst);
}

// Row 1 leaves column 3 untitled, row 3 is missing, row 2 ends in a blank
// styled cell; a broken cell after the end of the sheet data is never read.
std::string SheetRecords() {
  // RK 12345<<2|3 is an integer divided by 100, giving "123,45"; 0x3FF00001 is 1.0 divided by 100,
  // giving "0,01". The styled blank at column 6 widens every row to seven columns. With style 2,
  // 45356.4375 becomes 10:30 (0.4375 × 24 = 10.5), and the integer RK 45356 with style 1 becomes
  // 05/03/2024.
  return RowHeader(0) + Cell(kCellIsst, 0, 0, Bytes().U32(0)) +
         Cell(kCellIsst, 1, 0, Bytes().U32(1)) + Cell(kCellIsst, 3, 0, Bytes().U32(2)) +
         RowHeader(1) + Cell(kCellSt, 0, 0, Wide(u"A-1")) +
         Cell(kCellRk, 1, 0, Bytes().U32(12345 << 2 | 3)) +
         Cell(kCellRk, 2, 0, Bytes().U32(0x3FF00001)) + Cell(kCellReal, 3, 0, Bytes().F64(12.5)) +
         Cell(kCellBool, 4, 0, Bytes().U8(1)) + Cell(kCellError, 5, 0, Bytes().U8(0x07)) +
         Cell(kCellBlank, 6, 1) + RowHeader(3) + Formula(kFmlaNum, 0, Bytes().F64(2.5)) +
         Formula(kFmlaString, 1, Wide(u"abc")) + Formula(kFmlaBool, 2, Bytes().U8(0)) +
         Formula(kFmlaError, 3, Bytes().U8(0x2A)) + Cell(kCellReal, 4, 2, Bytes().F64(45356.4375)) +
         Cell(kCellRk, 5, 1, Bytes().U32(45356u << 2 | 2)) +
         Cell(kCellReal, 6, 3, Bytes().F64(3.25));
}

std::string SheetPart(const std::string& records = SheetRecords()) {
  // The cell after EndSheetData refers to string 99, which does not exist; a reader that went on
  // past the sheet data would fail.
  return XlsbRecord(kBeginSheet) + XlsbRecord(kBeginSheetData) + records +
         XlsbRecord(kEndSheetData) + Cell(kCellIsst, 0, 0, Bytes().U32(99)) + XlsbRecord(kEndSheet);
}

// Tests replace single entries of this map. The Andere sheet holds "falsch", which no expected row
// contains.
std::map<std::string, std::string> Workbook(const std::string& sheet = SheetPart(),
                                            bool date1904 = false) {
  std::string other = XlsbRecord(kBeginSheetData) + RowHeader(0) +
                      Cell(kCellSt, 0, 0, Wide(u"falsch")) + XlsbRecord(kEndSheetData);
  return {{"_rels/.rels", kRootRels},
          {"xl/workbook.bin", WorkbookPart(date1904)},
          {"xl/_rels/workbook.bin.rels", kWorkbookRels},
          {"xl/styles.bin", StylesPart()},
          {"xl/sharedStrings.bin", SharedStringsPart()},
          {"xl/worksheets/daten.bin", sheet},
          {"xl/worksheets/sheet1.bin", other},
          {"xl/chartsheets/sheet1.bin", XlsbRecord(kBeginSheet)}};
}

class XlsbReaderTest : public ::testing::Test {
 protected:
  // Zips the entries into the scratch directory; name sets the extension the reader sees.
  std::string Write(const std::map<std::string, std::string>& entries,
                    const std::string& name = "liste.xlsb") {
    std::string path = dir_.path() + name;
    test::WriteZip(path, entries);
    return path;
  }
  // Returns the exception's message. Without one it records a failure and returns "", so checks on
  // the text fail as well.
  std::string Fails(const std::string& path, const SheetReadOptions& options = {}) {
    test::CollectingSink sink;
    try {
      XlsbReader().Read(path, sink, options);
    } catch (const Exception& e) {
      return e.what();
    }
    ADD_FAILURE() << "no exception";
    return "";
  }
  test::ScratchDir dir_;
};

TEST_F(XlsbReaderTest, ReadsTheFirstWorksheetAsText) {
  test::CollectingSink sink;
  XlsbReader().Read(Write(Workbook()), sink, {});
  // Seven titles, because the blank styled cell in the second row reaches column 6.
  EXPECT_EQ(sink.titles, (Row{"Artikel", "Preis", "",
                              "Gr\xF6\xDF"
                              "e \x80",
                              "", "", ""}));
  ASSERT_EQ(sink.rows.size(), 3u);
  EXPECT_EQ(sink.rows[0], (Row{"A-1", "123,45", "0,01", "12,5", "True", "#DIV/0!", ""}));
  // Row index 2 has no header, yet it arrives as an empty row at full width.
  EXPECT_EQ(sink.rows[1], (Row{"", "", "", "", "", "", ""}));
  EXPECT_EQ(sink.rows[2],
            (Row{"2,5", "abc", "False", "#N/A", "05/03/2024 10:30:00", "05/03/2024", "3,25"}));
}

TEST_F(XlsbReaderTest, DatesFollowTheWorkbooksDateSystem) {
  test::CollectingSink sink;
  XlsbReader().Read(Write(Workbook(SheetPart(), true)), sink, {});
  ASSERT_EQ(sink.rows.size(), 3u);
  // Under the 1904 system the serial 45356 lands 1462 days later: 05/03/2024 becomes 06/03/2028.
  EXPECT_EQ(sink.rows[2][5], "06/03/2028");
}

TEST_F(XlsbReaderTest, WithoutRelationsFallsBackToTheUsualNames) {
  // Without rels or shared strings the sheet is found as xl/worksheets/sheet1.bin, and styles.bin
  // still makes style 1 a date.
  std::string sheet = XlsbRecord(kBeginSheetData) + RowHeader(0) + Cell(kCellSt, 0, 0, Wide(u"x")) +
                      Cell(kCellReal, 1, 1, Bytes().F64(45356)) + XlsbRecord(kEndSheetData);
  test::CollectingSink sink;
  XlsbReader().Read(Write({{"xl/workbook.bin", WorkbookPart()},
                           {"xl/worksheets/sheet1.bin", sheet},
                           {"xl/styles.bin", StylesPart()}}),
                    sink, {});
  EXPECT_EQ(sink.titles, (Row{"x", "05/03/2024"}));
}

TEST_F(XlsbReaderTest, RecordHeadersTakeSevenBitsABytes) {
  // Type 617 = 0x269 and size 300 = 0x12C, 7 bits at a time, low first.
  std::string record = XlsbRecord(617, std::string(300, 'x'));
  // 617 = 0x269 gives 0x69|0x80 = 0xE9, then 617 >> 7 = 4, so E9 04; 300 gives AC 02.
  ASSERT_EQ(record.substr(0, 4), "\xE9\x04\xAC\x02");
  std::vector<std::pair<std::uint32_t, std::size_t>> seen;
  XlsbRecordSplitter splitter("teil.bin", [&](std::uint32_t type, std::string_view data) {
    seen.emplace_back(type, data.size());
    return true;
  });
  std::string part = record + XlsbRecord(0, "\x01\x02");
  // Byte-by-byte feeding checks that headers and payloads split across Feed calls are put back
  // together.
  for (char c : part) ASSERT_TRUE(splitter.Feed(&c, 1));  // a piece for every byte
  splitter.Finish();
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::size_t>>{{617, 300}, {0, 2}}));

  // A type may take at most two bytes and a size at most four; one more continuation byte is
  // rejected while feeding.
  const std::string bad_headers[] = {
      std::string("\x80\x80\x01\x00", 4),          // a type of three bytes
      std::string("\x01\x80\x80\x80\x80\x01", 6),  // a size of five bytes
  };
  for (const auto& bad : bad_headers) {
    XlsbRecordSplitter broken("teil.bin", [](std::uint32_t, std::string_view) { return true; });
    EXPECT_THROW(broken.Feed(bad.data(), bad.size()), Exception);
  }
  XlsbRecordSplitter cut("teil.bin", [](std::uint32_t, std::string_view) { return true; });
  // 100 of the 304 bytes go in without an error; only Finish finds the record unfinished.
  cut.Feed(record.data(), 100);
  EXPECT_THROW(cut.Finish(), Exception);
}

TEST_F(XlsbReaderTest, DamagedRecordsEndInAnException) {
  const std::string damaged = Utf8ToAnsi(
      "besch\xC3\xA4"
      "digt");
  struct Case {
    const char* what;
    std::string sheet;
    std::string message_part;
  };
  // Each sheet replaces daten.bin. The message must contain the damage text and the part name or
  // cause given in message_part.
  const Case cases[] = {
      // The last record claims 100 bytes; three are there.
      {"length past the end",
       XlsbRecord(kBeginSheetData) + RowHeader(0) + std::string("\x06\x64\x00\x00\x00", 5),
       "daten.bin"},
      // A text of two billion characters in a record of a few bytes.
      {"text count", SheetPart(RowHeader(0) + Cell(kCellSt, 0, 0, Bytes().U32(0x7FFFFFFF))),
       "daten.bin"},
      {"short cell", SheetPart(RowHeader(0) + XlsbRecord(kCellReal, Bytes().U32(0))), "daten.bin"},
      {"missing string", SheetPart(RowHeader(0) + Cell(kCellIsst, 0, 0, Bytes().U32(3))),
       "fehlenden Text"},
  };
  for (const auto& c : cases) {
    std::string message = Fails(Write(Workbook(c.sheet)));
    EXPECT_NE(message.find(damaged), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find(c.message_part), std::string::npos) << c.what << ": " << message;
  }
  auto broken_book = Workbook();
  // A sheet entry that announces a 40-character id with no bytes behind it; the error names
  // workbook.bin.
  broken_book["xl/workbook.bin"] = XlsbRecord(kBundleSh, Bytes().U32(0).U32(1).U32(40));
  EXPECT_NE(Fails(Write(broken_book)).find("workbook.bin"), std::string::npos);
}

TEST_F(XlsbReaderTest, BoundsAndPasswordsHold) {
  SheetReadOptions options;
  options.max_cells = 10;
  EXPECT_EQ(Fails(Write(Workbook()), options), "Die Tabelle hat zu viele Zellen (mehr als 10).");
  options = {};
  // 600000 UTF-16 characters take 1,200,000 bytes unpacked, over the 1,048,576-byte cap, though
  // they deflate small.
  options.max_unpacked_bytes = 1024 * 1024;
  std::string big =
      SheetPart(RowHeader(0) + Cell(kCellSt, 0, 0, Wide(std::u16string(600000, u'a'))));
  EXPECT_EQ(Fails(Write(Workbook(big)), options),
            Utf8ToAnsi("Die Arbeitsmappe ist zu groß: sie entpackt zu mehr als 1 MB."));

  // A compound file under an .xlsb name yields the encryption message, not a zip error.
  std::string ole = test::CompoundFileBytes({{"EncryptedPackage", std::string(300, 'y')}});
  std::string path = dir_.path() + "geheim.xlsb";
  dir_.WriteFile(path, ole);
  EXPECT_EQ(Fails(path), EncryptedWorkbookMessage());
}

TEST_F(XlsbReaderTest, ReadsFromMemoryAndUnderAnXlsName) {
  // XlsReader is given the zip under an .xls name; its output must equal that of ReadBytes on the
  // same bytes.
  std::string path = Write(Workbook(), "umbenannt.xls");
  test::CollectingSink from_file, from_memory;
  XlsReader().Read(path, from_file, {});
  XlsbReader().ReadBytes(dir_.ReadFile(path), from_memory, {});
  EXPECT_EQ(from_file.titles.front(), "Artikel");
  EXPECT_EQ(from_file.titles, from_memory.titles);
  EXPECT_EQ(from_file.rows, from_memory.rows);
}

TEST_F(XlsbReaderTest, KnowsItsExtension) {
  XlsbReader reader;
  EXPECT_TRUE(reader.SupportsFile("a/liste.xlsb"));
  // Extension matching ignores case.
  EXPECT_TRUE(reader.SupportsFile("LISTE.XLSB"));
  EXPECT_FALSE(reader.SupportsFile("l.xlsx"));
  EXPECT_FALSE(reader.SupportsFile("l.xls"));
}

}  // namespace
}  // namespace av
