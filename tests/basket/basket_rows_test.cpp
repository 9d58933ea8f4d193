/*
 * Tests the basket row helpers: the display line for one row and for all rows, deleting the
 * current row, and sending every row to the host. A local pipe test server answers the requests.
 * The CommaSeparator fixture sets the default NumberFormat for each test and restores the previous
 * format afterwards. The expected texts depend on that format, with a comma as decimal separator
 * and ",50" for a price below one.
 */
#include "basket/basket_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/number_format.h"
#include "engine/virtual_dataset.h"
#include "hostlink/pipe_test_server.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"
#include "support/dataset_fixtures.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::AppendRows;
using test::OpenTextDataset;
using test::ScratchDir;

// The column order is deliberately different from the order of parts in a line. A line is
// Description1, Nr, Lang, then the price and the price times the factor in brackets. The unit does
// not appear.
const std::vector<std::string> kFields = {"Einheit", "Text", "Zusatz", "Nr", "Lang", "Preis"};

// Maps each basket role to a field name in kFields.
TBasketFields Fields() {
  TBasketFields fields;
  fields.Description1 = "Text";
  fields.DescriptionLong = "Lang";
  fields.PartNumber = "Nr";
  fields.Price = "Preis";
  fields.PartUnit = "Einheit";
  return fields;
}

class CommaSeparator : public ::testing::Test {
 protected:
  // The number format is process-wide, so it is saved here and restored in the destructor to keep
  // other tests unaffected.
  CommaSeparator() : saved_(CurrentNumberFormat()) { SetNumberFormat(NumberFormat{}); }
  ~CommaSeparator() override { SetNumberFormat(saved_); }

 private:
  NumberFormat saved_;
};

using BasketRowTextTest = CommaSeparator;

TEST_F(BasketRowTextTest, TextNumberLongTextAndBothPrices) {
  struct Case {
    std::vector<std::string> row;
    std::string description1;
    double factor;
    std::string line;
  };
  // Example from the first case: 12.5 times 1.2 is 15, so the line ends in "12,50 [15,00]".
  // Description1 may be a comma-separated list, and "Fehlt" is not a field. "1.234,50" does not
  // parse as a number, so it counts as zero.
  const std::vector<Case> cases = {
      {{"Stk", "Kabel", "", "4711", "rot", "12.5"}, "Text", 1.2, "Kabel 4711 rot 12,50 [15,00]"},
      // Empty parts keep their blanks; the line is not trimmed.
      {{"Stk", "", "", "4711", "", "12.5"}, "Text", 1, " 4711  12,50 [12,50]"},
      {{"Stk", "Kabel", "", "", "", ""}, "Text", 1, "Kabel   ,00 [,00]"},
      // Two Description1 fields joined by one blank; a missing field adds nothing.
      {{"m", "Kabel", "NYM", "1", "grau", "0.5"},
       "Text,Zusatz,Fehlt",
       2,
       "Kabel NYM 1 grau ,50 [1,00]"},
      // Without a price factor every multiplied price is zero.
      {{"m", "Rohr", "", "2", "", "3"}, "Text", 0, "Rohr 2  3,00 [,00]"},
      // A price that is no number counts as zero.
      {{"m", "Rohr", "", "2", "", "1.234,50"}, "Text", 1, "Rohr 2  ,00 [,00]"},
  };
  for (const Case& c : cases) {
    // Each case uses a fresh dataset with exactly one row.
    TVirtualDataSet ds;
    OpenTextDataset(ds, kFields);
    AppendRows(ds, {c.row});
    TBasketFields fields = Fields();
    fields.Description1 = c.description1;
    EXPECT_EQ(BasketRowText(ds, fields, c.factor), c.line) << c.line;
  }
}

TEST_F(BasketRowTextTest, EveryRowInOrderAndTheCursorStays) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, kFields);
  // An open dataset with no rows gives an empty list.
  EXPECT_TRUE(BasketRowTexts(ds, Fields(), 1).empty());
  AppendRows(ds, {{"Stk", "A", "", "1", "", "1"},
                  {"Stk", "B", "", "2", "", "2"},
                  {"Stk", "A", "", "1", "", "1"}});
  // The cursor is placed on row 2 to check that the texts are built for every row, duplicates
  // included, and that the cursor is put back afterwards.
  ds.SetRecNo(2);
  EXPECT_EQ(BasketRowTexts(ds, Fields(), 1),
            (std::vector<std::string>{"A 1  1,00 [1,00]", "B 2  2,00 [2,00]", "A 1  1,00 [1,00]"}));
  EXPECT_EQ(ds.RecNo(), 2);
  // A dataset that was never opened also gives an empty list.
  TVirtualDataSet closed;
  EXPECT_TRUE(BasketRowTexts(closed, Fields(), 1).empty());
}

TEST(DeleteBasketRowTest, DeletesTheCurrentRowUnlessEmpty) {
  TVirtualDataSet ds;
  // A dataset that is not open and an open dataset with no rows both return false.
  EXPECT_FALSE(DeleteBasketRow(ds));
  OpenTextDataset(ds, {"Nr"});
  EXPECT_FALSE(DeleteBasketRow(ds));
  AppendRows(ds, {{"1"}, {"2"}, {"3"}});
  ds.SetRecNo(2);
  // Deletes record 2, the row "2", and the other rows keep their order.
  EXPECT_TRUE(DeleteBasketRow(ds));
  EXPECT_EQ(test::Column(ds, 0), (std::vector<std::string>{"1", "3"}));
}

using SendBasketRowsTest = CommaSeparator;

// The basket is sent as one document and keeps its rows; an empty basket
// sends an empty "Parts" list.
TEST_F(SendBasketRowsTest, SendsAllRowsAndKeepsThem) {
  ScratchDir scratch;
  TCSVRequest request(scratch.path() + "root");
  request.AddSource("Q");
  request.SetCurrentSource("Q");
  TCSVSetup setup;
  setup.PartUnit = "Einheit";
  setup.Description1 = "Text";
  setup.PartNumber = "Nr";
  setup.Price = "Preis";
  // With factor 2, the sent prices double: 1.5 becomes "3,00" and 2 becomes "4,00".
  setup.PriceFactor = 2;
  WriteSetup(request.SourceFolder(), setup);

  TVirtualDataSet& rows = request.OutgoingRows();
  OpenTextDataset(rows, kFields);
  struct Case {
    std::vector<std::vector<std::string>> rows;
    std::u16string document;
  };
  const std::vector<Case> cases = {
      {{},
       u"{\"Order\":[{\"Parts\":[],\"Adress\":[{}],\"NettoPrices\":true,\"TaxImport\":false,"
       u"\"UpdateParts\":false,\"AppendMode\":true}],\"Description\":\"TCSVRequest\"}"},
      {{{"Stk", "A", "", "1", "", "1.5"}, {"m", "B", "", "2", "", "2"}},
       u"{\"Order\":[{\"Parts\":[{\"Unit\":\"Stk\",\"Quantity\":\"1\",\"Description1\":\"A\","
       u"\"Number\":\"1\",\"LongText\":\"\",\"Price\":\"3,00\"},{\"Unit\":\"m\",\"Quantity\":"
       u"\"1\",\"Description1\":\"B\",\"Number\":\"2\",\"LongText\":\"\",\"Price\":\"4,00\"}],"
       u"\"Adress\":[{}],\"NettoPrices\":true,\"TaxImport\":false,\"UpdateParts\":false,"
       u"\"AppendMode\":true}],\"Description\":\"TCSVRequest\"}"},
  };
  for (const Case& c : cases) {
    // Rows are added to those left by the previous case. The count check below still holds because
    // the first case adds none.
    AppendRows(rows, c.rows);
    // The cursor is moved to the last row, yet the sent document must contain every row.
    rows.Last();
    MessageRef document;
    int call = 0;
    // The server accepts two connections. The first gets a fixed reply, and the message received
    // on the second is stored in document and answered with empty text.
    test::PipeTestServer server("OrvantaExchange", 2, [&](platform::PipeConnection& connection) {
      if (call++ == 0) {
        test::AnswerWith(uR"({"Order":[{"InternalType":1}]})")(connection);
      } else {
        test::AnswerWith(u"", &document)(connection);
      }
    });
    EXPECT_TRUE(SendBasketRows(request, rows));
    server.Join();
    ASSERT_NE(document, nullptr);
    // The whole sent JSON text is compared with the expected text in one check.
    EXPECT_EQ(document->Data().ReadTextValue("DATA"), c.document);
    // Sending keeps the rows; it does not clear them.
    EXPECT_EQ(rows.RecordCount(), static_cast<int>(c.rows.size()));
  }
}

}  // namespace
}  // namespace av
