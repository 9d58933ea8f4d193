#include "sources/sheets/xls_reader.h"

#include <gtest/gtest.h>

#include "common/code_page.h"
#include "common/error.h"
#include "sources/sheets/test_binary.h"
#include "sources/sheets/test_workbook.h"
#include "sources/sheets/zip_archive.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using Row = std::vector<std::string>;
using test::BiffRecord;
using test::Bytes;

// BIFF8 record types.
enum : unsigned {
  kFormula = 0x0006,
  kEof = 0x000A,
  kDateMode = 0x0022,
  kFilePass = 0x002F,
  kContinue = 0x003C,
  kCodePage = 0x0042,
  kBoundSheet = 0x0085,
  kMulRk = 0x00BD,
  kXf = 0x00E0,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kDimensions = 0x0200,
  kNumber = 0x0203,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRk = 0x027E,
  kFormat = 0x041E,
  kBof = 0x0809,
};

std::string Bof(unsigned kind) {
  return BiffRecord(kBof, Bytes().U16(0x0600).U16(kind).U16(0x0DBB).U16(0x07CC).U32(0).U32(6));
}
std::string Eof() {
  return BiffRecord(kEof, "");
}
// A string with one byte per character (the low half of UTF-16).
std::string Narrow(std::string_view text, unsigned length_bytes = 2) {
  Bytes bytes;
  length_bytes == 2 ? bytes.U16(static_cast<unsigned>(text.size()))
                    : bytes.U8(static_cast<unsigned>(text.size()));
  return bytes.U8(0).Raw(text);
}
std::string Wide(std::u16string_view text) {
  return Bytes().U16(static_cast<unsigned>(text.size())).U8(1).Utf16(text);
}
std::string Cell(unsigned type, unsigned row, unsigned column, unsigned xf, std::string_view rest) {
  return BiffRecord(type, Bytes().U16(row).U16(column).U16(xf).Raw(rest));
}
// A formula's cached result with its (here empty) formula after it.
std::string Formula(unsigned row, unsigned column, unsigned xf, std::string_view value) {
  return Cell(kFormula, row, column, xf, Bytes().Raw(value).U16(0).U32(0).U16(0));
}
std::string Tagged(unsigned kind, unsigned value) {
  return Bytes().U8(kind).U8(0).U8(value).U8(0).U16(0).U16(0xFFFF);
}

struct Sheet {
  std::string name;
  unsigned kind;  // 0 worksheet, 2 chart
  std::string records;
};

// The Workbook stream: globals (with the sheet offsets filled in), then each
// sheet's substream.
std::string BiffWorkbook(const std::string& before_sheets, const std::vector<Sheet>& sheets,
                         const std::string& after_sheets) {
  auto sheet_entry = [](std::uint32_t offset, const Sheet& sheet) {
    return BiffRecord(kBoundSheet,
                      Bytes().U32(offset).U8(0).U8(sheet.kind).Raw(Narrow(sheet.name, 1)));
  };
  std::size_t offset = Bof(5).size() + before_sheets.size() + after_sheets.size() + Eof().size();
  for (const auto& sheet : sheets) offset += sheet_entry(0, sheet).size();
  std::string globals = Bof(5) + before_sheets;
  std::string substreams;
  for (const auto& sheet : sheets) {
    globals += sheet_entry(static_cast<std::uint32_t>(offset + substreams.size()), sheet);
    substreams += Bof(sheet.kind == 0 ? 0x10 : 0x20) + sheet.records + Eof();
  }
  return globals + after_sheets + Eof() + substreams;
}

std::string Globals() {
  return BiffRecord(kCodePage, Bytes().U16(1200)) + BiffRecord(kDateMode, Bytes().U16(0)) +
         BiffRecord(kFormat, Bytes().U16(164).Raw(Narrow("dd/mm/yyyy hh:mm"))) +
         BiffRecord(kFormat, Bytes().U16(165).Raw(Narrow("0.00\" m\""))) +
         // Cell styles 0-3: general, built-in date 14, the two formats above.
         BiffRecord(kXf, Bytes().U16(0).U16(0).Raw(std::string(16, '\0'))) +
         BiffRecord(kXf, Bytes().U16(0).U16(14).Raw(std::string(16, '\0'))) +
         BiffRecord(kXf, Bytes().U16(0).U16(164).Raw(std::string(16, '\0'))) +
         BiffRecord(kXf, Bytes().U16(0).U16(165).Raw(std::string(16, '\0')));
}

std::string Strings() {
  return BiffRecord(kSst, Bytes()
                              .U32(5)
                              .U32(5)
                              .Raw(Narrow("Artikel"))
                              .Raw(Narrow("Preis"))
                              .Raw(Narrow("Gr\xF6\xDF"
                                          "e"))
                              .Raw(Wide(u"\u20AC 5"))
                              .Raw(Narrow("falsch")));
}

std::string RkInt(int value, bool by_100 = false) {
  return Bytes().U32(static_cast<std::uint32_t>(value) << 2 | 2 | (by_100 ? 1 : 0));
}

// Row 1 leaves column 3 untitled; row 3 is empty. Every kind of cell the
// library reads and every kind our own pass adds.
std::string DataSheet() {
  return BiffRecord(kDimensions, Bytes().U32(0).U32(5).U16(0).U16(6).U16(0)) +
         Cell(kLabelSst, 0, 0, 0, Bytes().U32(0)) + Cell(kLabelSst, 0, 1, 0, Bytes().U32(1)) +
         Cell(kLabelSst, 0, 3, 0, Bytes().U32(2)) +
         // row 2
         Cell(kLabelSst, 1, 0, 0, Bytes().U32(3)) + Cell(kNumber, 1, 1, 0, Bytes().F64(12.5)) +
         Cell(kRk, 1, 2, 0, RkInt(12345, true)) + Cell(kBoolErr, 1, 3, 0, Bytes().U8(1).U8(0)) +
         Cell(kBoolErr, 1, 4, 0, Bytes().U8(0x07).U8(1)) +
         Cell(kNumber, 1, 5, 1, Bytes().F64(45356)) +
         // row 4: -7, 1.0 / 100 as a float RK, a date as an integer RK
         BiffRecord(kMulRk, Bytes()
                                .U16(3)
                                .U16(0)
                                .U16(0)
                                .Raw(RkInt(-7))
                                .U16(0)
                                .U32(0x3FF00001)
                                .U16(2)
                                .Raw(RkInt(45356))
                                .U16(2)) +
         Formula(3, 3, 0, Bytes().F64(2.5)) + Formula(3, 4, 0, Tagged(0, 0)) +
         // "ab" in the record, "cde" (two bytes a character) in a CONTINUE.
         BiffRecord(kString, Bytes().U16(5).U8(0).Raw("ab")) +
         BiffRecord(kContinue, Bytes().U8(1).Utf16(u"cde")) +
         Formula(3, 5, 2, Bytes().F64(45356.4375)) +
         // row 5
         Formula(4, 0, 0, Tagged(1, 1)) + Formula(4, 1, 0, Tagged(2, 0x2A)) +
         Formula(4, 2, 0, Tagged(3, 0)) + Cell(kNumber, 4, 3, 1, Bytes().F64(0.5)) +
         Cell(kNumber, 4, 4, 3, Bytes().F64(3.25)) + Cell(kNumber, 4, 5, 2, Bytes().F64(60));
}

std::string OtherSheet() {
  return BiffRecord(kDimensions, Bytes().U32(0).U32(1).U16(0).U16(1).U16(0)) +
         Cell(kLabelSst, 0, 0, 0, Bytes().U32(4));
}

// A chart sheet comes first; the first worksheet is the second entry. (A
// chart's series data starts with DIMENSIONS, as in files Excel writes.)
std::string HandWorkbook(const std::string& extra_globals = "",
                         const std::string& data_sheet = DataSheet()) {
  std::string chart = BiffRecord(kDimensions, Bytes().U32(0).U32(1).U16(0).U16(1).U16(0));
  return BiffWorkbook(
      extra_globals + Globals(),
      {{"Diagramm", 2, chart}, {"Daten", 0, data_sheet}, {"Andere", 0, OtherSheet()}}, Strings());
}

class XlsReaderTest : public ::testing::Test {
 protected:
  std::string WriteXls(const std::string& workbook_stream, const std::string& name = "Workbook") {
    std::string path = dir_.path() + "liste.xls";
    dir_.WriteFile(path, test::CompoundFileBytes({{name, workbook_stream}}));
    return path;
  }
  std::string Fails(const std::string& path, const SheetReadOptions& options = {}) {
    test::CollectingSink sink;
    try {
      XlsReader().Read(path, sink, options);
    } catch (const Exception& e) {
      return e.what();
    }
    ADD_FAILURE() << "no exception";
    return "";
  }
  test::ScratchDir dir_;
};

TEST_F(XlsReaderTest, ReadsEveryKindOfCell) {
  // Under 4096 bytes the stream lives in the container's mini stream; with
  // a large record before the end of the globals it gets sectors of its own.
  const std::string paddings[] = {"", BiffRecord(0x00EF, std::string(5000, '\0'))};
  for (const auto& padding : paddings) {
    SCOPED_TRACE(padding.size());
    test::CollectingSink sink;
    XlsReader().Read(WriteXls(HandWorkbook(padding)), sink, {});
    EXPECT_EQ(sink.titles, (Row{"Artikel", "Preis", "",
                                "Gr\xF6\xDF"
                                "e",
                                "", ""}));
    ASSERT_EQ(sink.rows.size(), 4u);
    EXPECT_EQ(sink.rows[0], (Row{"\x80 5", "12,5", "123,45", "True", "#DIV/0!", "05/03/2024"}));
    EXPECT_EQ(sink.rows[1], (Row{"", "", "", "", "", ""}));
    EXPECT_EQ(sink.rows[2],
              (Row{"-7", "0,01", "05/03/2024", "2,5", "abcde", "05/03/2024 10:30:00"}));
    EXPECT_EQ(sink.rows[3], (Row{"True", "#N/A", "", "12:00:00", "3,25", "29/02/1900"}));
  }
}

TEST_F(XlsReaderTest, PasswordsAreRefused) {
  // RC4 encryption: type 1, versions, salt, verifier and its hash.
  std::string file_pass =
      BiffRecord(kFilePass, Bytes().U16(1).U16(1).U16(1).Raw(std::string(48, '\x5A')));
  EXPECT_EQ(Fails(WriteXls(HandWorkbook(file_pass))), EncryptedWorkbookMessage());

  // An encrypted Office 2007+ workbook saved under an .xls name.
  std::string path = dir_.path() + "geheim.xls";
  dir_.WriteFile(path, test::CompoundFileBytes({{"EncryptionInfo", std::string(200, 'x')},
                                                {"EncryptedPackage", std::string(300, 'y')}}));
  EXPECT_EQ(Fails(path), EncryptedWorkbookMessage());
}

TEST_F(XlsReaderTest, CellBoundsHoldBeforeTheLibraryAllocates) {
  SheetReadOptions options;
  options.max_cells = 10;
  EXPECT_EQ(Fails(WriteXls(HandWorkbook()), options),
            "Die Tabelle hat zu viele Zellen (mehr als 10).");

  // 100 KB could announce a gigabyte of cells: every sheet's stated size
  // counts, the sheets not read as well.
  std::string huge = BiffRecord(kDimensions, Bytes().U32(0).U32(65536).U16(0).U16(256).U16(0));
  std::string stream = BiffWorkbook(
      Globals(), {{"Daten", 0, OtherSheet()}, {"A", 0, huge}, {"B", 0, huge}}, Strings());
  EXPECT_EQ(Fails(WriteXls(stream)), "Die Tabelle hat zu viele Zellen (mehr als 10000000).");
}

TEST_F(XlsReaderTest, OtherFilesGetAClearMessage) {
  const std::string not_xls = "Die Datei ist keine Excel-Arbeitsmappe (xls).";
  std::string path = dir_.path() + "text.xls";
  dir_.WriteFile(path, "Artikel;Preis\r\nA-1;12,5\r\n");
  EXPECT_EQ(Fails(path), not_xls);
  // A compound file without a workbook stream (a Word document, say).
  EXPECT_EQ(Fails(WriteXls(HandWorkbook(), "WordDocument")), not_xls);
  // A stream that does not start with a workbook BOF.
  EXPECT_EQ(Fails(WriteXls(BiffRecord(kSst, "") + HandWorkbook())), not_xls);
  // No worksheet at all, only a chart.
  EXPECT_EQ(Fails(WriteXls(BiffWorkbook(Globals(), {{"Diagramm", 2, ""}}, Strings()))),
            Utf8ToAnsi("Die Arbeitsmappe enthält kein Tabellenblatt."));
}

TEST_F(XlsReaderTest, DamagedFilesEndInAnException) {
  const std::string damaged = Utf8ToAnsi(
      "besch\xC3\xA4"
      "digt");
  // A record that claims more bytes than the stream holds.
  std::string too_long = Bytes().U16(kNumber).U16(0x4000);
  EXPECT_NE(Fails(WriteXls(HandWorkbook("", DataSheet() + too_long))).find(damaged),
            std::string::npos);
  // A cell record too short for its fields.
  std::string short_cell = BiffRecord(kBoolErr, Bytes().U16(1).U16(1));
  EXPECT_NE(Fails(WriteXls(HandWorkbook("", DataSheet() + short_cell))).find(damaged),
            std::string::npos);

  // Cut-off files and sector tables that run in a circle or out of the file.
  std::string good = dir_.ReadFile(WriteXls(HandWorkbook()));
  std::string path = dir_.path() + "kaputt.xls";
  for (std::size_t size : {std::size_t{600}, good.size() / 2, good.size() - 512}) {
    dir_.WriteFile(path, good.substr(0, size));
    EXPECT_NE(Fails(path).find(damaged), std::string::npos) << size;
  }
  std::string loop = good;
  loop.replace(512 + 4, 4, Bytes().U32(1));  // the directory's sector points to itself
  dir_.WriteFile(path, loop);
  EXPECT_NE(Fails(path).find(damaged), std::string::npos);
  std::string outside = good;
  outside.replace(48, 4, Bytes().U32(5000));  // the directory starts beyond the end
  dir_.WriteFile(path, outside);
  EXPECT_NE(Fails(path).find(damaged), std::string::npos);
}

TEST_F(XlsReaderTest, AnXlsxWorkbookUnderAnXlsNameIsReadAsXlsx) {
  std::string path = dir_.path() + "umbenannt.xls";
  dir_.WriteFile(path, dir_.ReadFile(std::string(AV_SHEETS_DATA_DIR) + "artikel.xlsx"));
  test::CollectingSink sink;
  XlsReader().Read(path, sink, {});
  EXPECT_EQ(sink.titles.front(), "Artikel");
  ASSERT_EQ(sink.rows.size(), 5u);
  EXPECT_EQ(sink.rows[0][1], "12,5");
}

TEST_F(XlsReaderTest, KnowsItsExtension) {
  XlsReader reader;
  EXPECT_TRUE(reader.SupportsFile("a/liste.xls"));
  EXPECT_TRUE(reader.SupportsFile("LISTE.XLS"));
  EXPECT_FALSE(reader.SupportsFile("l.xlsx"));
  EXPECT_FALSE(reader.SupportsFile("l.xlsb"));
  EXPECT_FALSE(reader.SupportsFile("xls"));
  EXPECT_FALSE(reader.SupportsFile("a.xls/liste"));
}

}  // namespace
}  // namespace av
