/*
 * Tests the column layout file: the exact CR LF bytes written, parsing that skips unknown or
 * broken lines, matching a saved layout to the current fields, and the file name and folder used
 * to save and load it.
 */
#include "shell/column_layout.h"

#include <gtest/gtest.h>

#include "support/dataset_fixtures.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

TEST(ColumnLayoutTest, FileBytes) {
  // "Preis, netto" keeps its comma and blank, because the name is the last part of the line.
  const ColumnLayout layout{{{"Text", 250, true}, {"Nr", 80, false}, {"Preis, netto", 96, true}},
                            "Text"};
  // "Selected=Text" CR LF "Column=250,1,Text" CR LF "Column=80,0,Nr" CR LF
  // "Column=96,1,Preis, netto" CR LF
  EXPECT_EQ(test::Hex(FormatColumnLayout(layout)),
            "53 65 6C 65 63 74 65 64 3D 54 65 78 74 0D 0A "
            "43 6F 6C 75 6D 6E 3D 32 35 30 2C 31 2C 54 65 78 74 0D 0A "
            "43 6F 6C 75 6D 6E 3D 38 30 2C 30 2C 4E 72 0D 0A "
            "43 6F 6C 75 6D 6E 3D 39 36 2C 31 2C 50 72 65 69 73 2C 20 6E 65 74 74 6F 0D 0A");
  EXPECT_EQ(ParseColumnLayout(FormatColumnLayout(layout)), layout);
  // An empty selection writes no Selected line.
  EXPECT_EQ(FormatColumnLayout({{{"A", 10, true}}, ""}), "Column=10,1,A\r\n");
}

TEST(ColumnLayoutTest, ParsingSkipsWhatItDoesNotUnderstand) {
  // Version is ignored, and the Column key is matched without case. A width that is not a number
  // ("x") becomes 0. Column=5 has too few parts and Column=7,1, has an empty name, so both lines
  // are skipped.
  const ColumnLayout layout = ParseColumnLayout(
      "Version=3\nCOLUMN=x,1,Nr\ncolumn=12,0,Text\r\nColumn=5\nColumn=7,1,\nSelected=Nr\n");
  EXPECT_EQ(layout, (ColumnLayout{{{"Nr", 0, true}, {"Text", 12, false}}, "Nr"}));
}

TEST(ColumnLayoutTest, ArrangeKeepsSavedOrderAndAppendsNewFields) {
  // The saved "preis" matches the field "Preis" without case and takes the field's spelling. "Weg"
  // has no field and is dropped. Nr's saved width of 0 is replaced by the default 100, and Text
  // and Einheit are appended visible with that default.
  const ColumnLayout saved{{{"preis", 90, true}, {"Weg", 50, true}, {"Nr", 0, false}}, ""};
  const std::vector<ColumnLayoutEntry> arranged =
      ArrangeColumns({"Nr", "Text", "Preis", "Einheit"}, saved, 100);
  EXPECT_EQ(
      arranged,
      (std::vector<ColumnLayoutEntry>{
          {"Preis", 90, true}, {"Nr", 100, false}, {"Text", 100, true}, {"Einheit", 100, true}}));
}

TEST(ColumnLayoutTest, SavedInTheSourceFolderUnderTheSettingsKey) {
  test::ScratchDir scratch;
  // The file name is the key with ":" removed and ".columns" appended.
  const std::string key = GridSettingsKey("Katalog: 2024");
  EXPECT_EQ(key, "CSVResponse.Katalog: 2024");
  EXPECT_EQ(ColumnLayoutFileName(key), "CSVResponse.Katalog 2024.columns");
  // Nothing has been saved yet, so loading yields no value.
  EXPECT_FALSE(LoadColumnLayout(scratch.path(), key).has_value());
  const ColumnLayout layout{{{"Nr", 40, true}}, "Nr"};
  SaveColumnLayout(scratch.path(), key, layout);
  EXPECT_EQ(scratch.ReadFile("CSVResponse.Katalog 2024.columns"),
            "Selected=Nr\r\nColumn=40,1,Nr\r\n");
  EXPECT_EQ(LoadColumnLayout(scratch.path(), key), layout);
}

}  // namespace
}  // namespace av
