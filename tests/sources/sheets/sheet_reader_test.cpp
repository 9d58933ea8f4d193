#include "sources/sheets/sheet_reader.h"

#include <gtest/gtest.h>

#include "sources/sheets/test_workbook.h"

namespace av {
namespace {

using Row = std::vector<std::string>;

TEST(SheetReaderTest, ChoosesTheReaderByExtension) {
  for (const char* name : {"a.xlsx", "a.XLSM", "a.xltx", "a.xltm", "a.xlsb", "a.xls", "a.ods"})
    EXPECT_NE(NewSheetReaderFor(name), nullptr) << name;
  for (const char* name : {"a.csv", "a.xl", "a", "a.xls.txt", "a.odt"})
    EXPECT_EQ(NewSheetReaderFor(name), nullptr) << name;
}

// The same sheet saved by a real spreadsheet program (see
// data/sheets/README.md) in every format it writes comes out the same:
// row 4 is empty, A5:B5 are merged, G3 and C5, E5 and C6 hold formulas.
TEST(SheetReaderTest, FilesWrittenBySpreadsheetProgramsReadAlike) {
  for (const char* name : {"artikel.xlsx", "artikel.ods", "artikel.xls", "artikel95.xls"}) {
    SCOPED_TRACE(name);
    std::string path = std::string(AV_SHEETS_DATA_DIR) + name;
    auto reader = NewSheetReaderFor(path);
    ASSERT_NE(reader, nullptr);
    test::CollectingSink sink;
    reader->Read(path, sink, {});
    EXPECT_EQ(sink.titles, (Row{"Artikel", "Preis", "Menge", "Datum", "Aktiv", "",
                                "Gr\xF6\xDF"
                                "e"}));
    ASSERT_EQ(sink.rows.size(), 5u);
    EXPECT_EQ(sink.rows[0],
              (Row{"A-1", "12,5", "3", "05/03/2024", "True", "", "Ma\xDF 5 \x80 \"gro\xDF\""}));
    EXPECT_EQ(sink.rows[1], (Row{"B-2", "0,1", "-7", "05/03/2024 10:30:00", "False", "", "25"}));
    EXPECT_EQ(sink.rows[2], (Row{"", "", "", "", "", "", ""}));
    EXPECT_EQ(sink.rows[3], (Row{"Zusammen", "", "#DIV/0!", "12:00:00", "abc", "", "1234567,891"}));
    EXPECT_EQ(sink.rows[4], (Row{"1E+20", "100000", "True", "", "", "", ""}));
  }
}

}  // namespace
}  // namespace av
