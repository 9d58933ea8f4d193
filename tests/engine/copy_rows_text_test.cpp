/*
 * Tests CopyRowsText, which turns dataset rows into text: a title line from the listed columns'
 * titles, then one line per row, with every value quoted, inner quotes doubled, fields joined by
 * commas and each line ended by CR LF. Rows come from the selection when one is given and from the
 * current record otherwise, and the current record is restored afterwards. A last test checks that
 * StoredValueText gives each field's own AsString text.
 */
#include "engine/copy_rows_text.h"

#include <gtest/gtest.h>

#include "engine/stored_value_text.h"
#include "support/dataset_fixtures.h"

namespace av {
namespace {

class CopyRowsTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::OpenTextDataset(dataset_, {"Nr", "Text", "Preis"});
    test::AppendRows(
        dataset_,
        {{"1", "Rohr \"15\"", "1,50"}, {"2", "Zeile\r\nzwei", ""}, {"3", "Muffe", "0,20"}});
    // Record 2 holds the value with a line break; it is the row copied when nothing is selected.
    dataset_.SetRecNo(2);
  }
  TVirtualDataSet dataset_;
  // Visible columns in the grid's order, one with its own title.
  const std::vector<CopyColumn> columns_{{1, "Kurz\"text"}, {0, "Nr"}};
};

TEST_F(CopyRowsTextTest, WithoutSelectionTheTitleLineAndTheCurrentRow) {
  // Columns appear in the order of columns_, not in field order, and the CR LF inside
  // "Zeile\r\nzwei" is dropped from the value.
  EXPECT_EQ(test::Hex(CopyRowsText(dataset_, columns_, {})),
            // "Kurz""text","Nr" CR LF "Zeilezwei","2" CR LF
            "22 4B 75 72 7A 22 22 74 65 78 74 22 2C 22 4E 72 22 0D 0A "
            "22 5A 65 69 6C 65 7A 77 65 69 22 2C 22 32 22 0D 0A");
  EXPECT_EQ(dataset_.RecNo(), 2);
}

TEST_F(CopyRowsTextTest, SelectedRowsInSelectionOrder) {
  // Record 9 is beyond the three rows and adds no line; the other rows keep the selection's order.
  EXPECT_EQ(CopyRowsText(dataset_, columns_, {3, 1, 9}),
            "\"Kurz\"\"text\",\"Nr\"\r\n"
            "\"Muffe\",\"3\"\r\n"
            "\"Rohr \"\"15\"\"\",\"1\"\r\n");
  EXPECT_EQ(dataset_.RecNo(), 2);
}

TEST_F(CopyRowsTextTest, EmptyDatasetGivesTheTitleLineOnly) {
  TVirtualDataSet empty;
  test::OpenTextDataset(empty, {"Nr"});
  EXPECT_EQ(CopyRowsText(empty, {{0, "Nr"}}, {}), "\"Nr\"\r\n");
}

TEST(StoredValueTextTest, MatchesTheFieldText) {
  TVirtualDataSet ds;
  ds.AddFieldDef("S", FieldType::kString, 20);
  ds.AddFieldDef("I", FieldType::kInteger);
  ds.AddFieldDef("F", FieldType::kFloat);
  ds.AddFieldDef("C", FieldType::kCurrency);
  ds.AddFieldDef("B", FieldType::kBoolean);
  ds.AddFieldDef("D", FieldType::kDate);
  ds.AddFieldDef("L", FieldType::kLargeint);
  ds.Open();
  ds.Append();
  ds.Fields(0).SetAsString("Rohr");
  ds.Fields(1).SetAsInteger(-42);
  ds.Fields(2).SetAsFloat(1.5);
  ds.Fields(3).SetAsFloat(2.25);
  ds.Fields(4).SetAsBoolean(true);
  ds.Fields(5).SetAsString("24.12.2024");
  ds.Fields(6).SetAsLargeInt(1234567890123);
  ds.Post();
  ds.Append();
  // An appended record with no values checks that empty fields also match AsString.
  ds.Post();
  for (int record = 0; record < 2; ++record) {
    ds.SetRecNo(record + 1);
    for (int f = 0; f < ds.FieldCount(); ++f) {
      EXPECT_EQ(StoredValueText(ds, record, f), ds.Fields(f).AsString()) << record << " " << f;
    }
  }
  // A float's text uses a decimal comma, as AsString gives it.
  EXPECT_EQ(StoredValueText(ds, 0, 2), "1,5");
}

}  // namespace
}  // namespace av
