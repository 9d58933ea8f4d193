/*
 * Tests OdsReader on ODS zips written into a scratch directory. Only the first table is read: its
 * first row gives the titles and the later rows give text built from the typed value attributes
 * rather than the shown text. Repeated rows and cells are expanded, and empty rows at the end are
 * dropped. The cell count and the unpacked size are bounded by SheetReadOptions, a manifest
 * marking content.xml as encrypted is refused, and damaged files end in an exception. The reader
 * is chosen by file extension.
 */
#include "sources/sheets/ods_reader.h"

#include <gtest/gtest.h>

#include "common/code_page.h"
#include "common/error.h"
#include "sources/sheets/test_workbook.h"
#include "sources/sheets/zip_archive.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

// Declares the office, table and text namespaces the cells use; kTail closes the same elements.
const char kHead[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet>)";
const char kTail[] = "</office:spreadsheet></office:body></office:document-content>";

// Row 1 leaves column 3 untitled and ends in a long run of empty cells; row
// 3 repeats twice and holds a covered cell that carries a value; row 5 is
// empty; a million empty rows close the table; the second table is not read.
const char kTables[] =
    R"(<table:table table:name="Eins"><table:table-column table:number-columns-repeated="3"/>
<table:table-row><table:table-cell office:value-type="string"><text:p>Artikel</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Preis</text:p></table:table-cell><table:table-cell/><table:table-cell office:value-type="string"><text:p>Größe</text:p></table:table-cell><table:table-cell table:number-columns-repeated="16380"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>A<text:s text:c="2"/>1</text:p><text:p>zwei<text:tab/>x</text:p><office:annotation><text:p>Notiz</text:p></office:annotation></table:table-cell><table:table-cell office:value-type="float" office:value="12.5"><text:p>12,50</text:p></table:table-cell><table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>WAHR</text:p></table:table-cell><table:table-cell office:value-type="date" office:date-value="2024-03-05"><text:p>05.03.24</text:p></table:table-cell></table:table-row>
<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="2" table:number-columns-spanned="2" office:value-type="percentage" office:value="0.15"><text:p>15%</text:p></table:table-cell><table:covered-table-cell office:value-type="float" office:value="9"><text:p>9</text:p></table:covered-table-cell><table:table-cell office:value-type="time" office:time-value="PT10H30M00S"><text:p>10:30</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:number-columns-repeated="4"/></table:table-row>
<table:table-row><table:table-cell office:value-type="currency" office:currency="EUR" office:value="-3"><text:p>-3,00 €</text:p></table:table-cell><table:table-cell table:number-columns-repeated="2"/><table:table-cell office:value-type="date" office:date-value="2024-03-05T10:30:00"/><table:table-cell table:number-columns-repeated="1000"/></table:table-row>
<table:table-row table:number-rows-repeated="1048570"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
</table:table>
<table:table table:name="Zwei"><table:table-row><table:table-cell office:value-type="string"><text:p>nicht lesen</text:p></table:table-cell></table:table-row></table:table>)";

class OdsReaderTest : public ::testing::Test {
 protected:
  // Zips a mimetype entry and content.xml; the manifest is added only when one is given.
  std::string Write(const std::string& tables, const std::string& manifest = "") {
    std::string path = dir_.path() + "liste.ods";
    std::map<std::string, std::string> entries = {
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"content.xml", kHead + tables + kTail}};
    if (!manifest.empty()) entries["META-INF/manifest.xml"] = manifest;
    test::WriteZip(path, entries);
    return path;
  }
  // Returns the exception's message, or records a failure and returns "" when Read succeeds.
  std::string Fails(const std::string& path, const SheetReadOptions& options = {}) {
    test::CollectingSink sink;
    try {
      OdsReader().Read(path, sink, options);
    } catch (const Exception& e) {
      return e.what();
    }
    ADD_FAILURE() << "no exception";
    return "";
  }
  test::ScratchDir dir_;
};

TEST_F(OdsReaderTest, ReadsTheFirstTableAsText) {
  test::CollectingSink sink;
  OdsReader().Read(Write(kTables), sink, {});
  using Row = std::vector<std::string>;
  // The third title stays empty, and the 16380 empty cells at the row's end add no columns, so
  // rows have four.
  EXPECT_EQ(sink.titles, (Row{"Artikel", "Preis", "",
                              "Gr\xF6\xDF"
                              "e"}));
  ASSERT_EQ(sink.rows.size(), 5u);
  // text:s c="2" gives two spaces and text:tab a tab, paragraphs join with a newline, and the
  // annotation is left out. The float comes from office:value ("12,5", not the shown "12,50").
  EXPECT_EQ(sink.rows[0], (Row{"A  1\nzwei\tx", "12,5", "True", "05/03/2024"}));
  // The percentage repeated over two columns fills both; the covered cell takes the third column
  // and shows nothing, though it carries 9. The time duration becomes "10:30:00".
  EXPECT_EQ(sink.rows[1], (Row{"0,15", "0,15", "", "10:30:00"}));
  EXPECT_EQ(sink.rows[2], sink.rows[1]);
  // The empty row is kept because data follows it, while the 1048570 empty rows at the end add
  // nothing.
  EXPECT_EQ(sink.rows[3], (Row{"", "", "", ""}));
  EXPECT_EQ(sink.rows[4], (Row{"-3", "", "", "05/03/2024 10:30:00"}));
}

TEST_F(OdsReaderTest, RepeatedCellsCountAgainstTheCellBound) {
  // 100000 rows of 1000 repeated cells count as 100000000 cells, far above the bound, though the
  // XML is short.
  std::string tables =
      R"(<table:table><table:table-row table:number-rows-repeated="100000"><table:table-cell table:number-columns-repeated="1000" office:value-type="float" office:value="1"/></table:table-row></table:table>)";
  SheetReadOptions options;
  options.max_cells = 100000;
  EXPECT_EQ(Fails(Write(tables), options), "Die Tabelle hat zu viele Zellen (mehr als 100000).");
}

TEST_F(OdsReaderTest, AZipBombStopsAtTheUnpackedBound) {
  std::string tables = kTables;
  // 3 MB of blanks before the first row make content.xml unpack to more than the 1 MB bound.
  tables.insert(tables.find("<table:table-row>"), std::string(3 * 1024 * 1024, ' '));
  SheetReadOptions options;
  options.max_unpacked_bytes = 1024 * 1024;
  EXPECT_EQ(Fails(Write(tables), options),
            Utf8ToAnsi("Die Arbeitsmappe ist zu groß: sie entpackt zu mehr als 1 MB."));
}

TEST_F(OdsReaderTest, EncryptedDocumentsAreRefused) {
  // An encryption-data element on content.xml in the manifest marks the document as encrypted.
  std::string manifest =
      R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="content.xml"><manifest:encryption-data manifest:checksum-type="SHA1/1K"/></manifest:file-entry></manifest:manifest>)";
  EXPECT_EQ(Fails(Write(kTables, manifest)), EncryptedWorkbookMessage());
}

TEST_F(OdsReaderTest, DamagedFilesEndInAnException) {
  // Unclosed XML ends in a message that names content.xml.
  EXPECT_NE(Fails(Write("<table:table><table:table-row>")).find("content.xml"), std::string::npos);
  std::string path = dir_.path() + "leer.ods";
  test::WriteZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
  EXPECT_EQ(Fails(path), "Die Datei ist keine OpenOffice-Tabelle (es fehlt content.xml).");
  // An empty file is no zip at all and must still end in an exception with a message.
  dir_.WriteFile(path, "");
  EXPECT_NE(Fails(path), "");
}

TEST_F(OdsReaderTest, ChoosesTheReaderByExtension) {
  // The extension is compared regardless of case, and a text document's ".odt" is refused.
  EXPECT_TRUE(OdsReader().SupportsFile("liste.ODS"));
  EXPECT_FALSE(OdsReader().SupportsFile("liste.odt"));
  EXPECT_NE(dynamic_cast<OdsReader*>(NewSheetReaderFor("a.ods").get()), nullptr);
  EXPECT_EQ(NewSheetReaderFor("a.csv"), nullptr);
  EXPECT_NE(NewSheetReaderFor("a.xlsx"), nullptr);
}

}  // namespace
}  // namespace av
