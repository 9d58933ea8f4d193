/*
 * Tests the article transfer: TPutOVParser turning dataset rows into the JSON order document,
 * FieldValueText formatting one row's values by mode and decimal separator, CurrentOrderFromText
 * reading the host's order answer, and TCSVRequest::SendCollected asking a pipe host for its order
 * and then sending the document. The tests share three helpers: Fill builds a dataset of string
 * fields, DecimalSeparator swaps the process-wide number format for one scope, and SetUpParser
 * maps kFields onto the parser's field lists. The number format is global, so every expected price
 * text depends on the DecimalSeparator object alive in that scope.
 */
#include "hostlink/article_transfer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "engine/field.h"
#include "engine/virtual_dataset.h"
#include "hostlink/pipe_test_server.h"
#include "sources/csv_request.h"
#include "sources/csv_setup.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::AnswerWith;
using test::PipeTestServer;
using test::ScratchDir;

// A dataset of text fields with the given rows.
void Fill(TVirtualDataSet& ds, const std::vector<std::string>& names,
          const std::vector<std::vector<std::string>>& rows) {
  // Every column is a string of width 100, so prices reach the code under test as text and any
  // numeric conversion happens there.
  for (const auto& name : names) ds.AddFieldDef(name, FieldType::kString, 100);
  ds.Open();
  for (const auto& row : rows) {
    ds.Append();
    // Only the first row.size() columns are set, so a short row such as {"m", "B"} leaves Nr,
    // Lang, Preis and Leer empty.
    for (std::size_t i = 0; i < row.size(); ++i) ds.Fields(static_cast<int>(i)).SetAsString(row[i]);
    ds.Post();
  }
  // Rewinds to the first record; the send test moves the cursor afterwards with Last() or First()
  // to choose which row AddRow takes.
  ds.First();
}

// Scope guard that saves the current number format, installs the given decimal separator, and
// restores the saved format on destruction, so a case inside a loop does not leak its separator
// into the next case.
class DecimalSeparator {
 public:
  explicit DecimalSeparator(char separator) : saved_(CurrentNumberFormat()) {
    NumberFormat format = saved_;
    format.decimal_separator = separator;
    // The thousand separator must differ from the decimal one: ',' gives '.', and '.' gives ','.
    format.thousand_separator = separator == ',' ? '.' : ',';
    SetNumberFormat(format);
  }
  ~DecimalSeparator() { SetNumberFormat(saved_); }

 private:
  NumberFormat saved_;
};

// Fill assigns row values by position, so in {"Stk", "Kabel", "4711", "rot", "12.5"} the "12.5"
// lands in Preis; Leer is always left empty and serves as a blank field in the FieldValueText
// cases.
const std::vector<std::string> kFields = {"Einheit", "Text", "Nr", "Lang", "Preis", "Leer"};

// Each parser field list names one column, and PriceFactor 1 keeps the price value unchanged so
// only its formatting is tested.
void SetUpParser(TPutOVParser& parser, TVirtualDataSet& ds) {
  parser.dataset = &ds;
  parser.PartUnitFields = "Einheit";
  parser.Description1Fields = "Text";
  parser.PartNumberFields = "Nr";
  parser.DescriptionLongFields = "Lang";
  parser.PriceFields = "Preis";
  parser.PriceFactor = 1;
}

TEST(TPutOVParserTest, BuildsTheArticleDocumentByteForByte) {
  DecimalSeparator comma(',');
  TVirtualDataSet ds;
  Fill(ds, kFields, {{"Stk", "Kabel", "4711", "rot", "12.5"}});
  TPutOVParser parser;
  SetUpParser(parser, ds);
  parser.Run("TCSVRequest");  // no host: the text is built all the same
  EXPECT_FALSE(parser.BuildFailed());
  EXPECT_FALSE(parser.HostAnswered());
  // With ',' as separator the stored "12.5" becomes "12,50": two decimals in the current format.
  // Quantity is "1" and Adress holds one empty object in every document shown here.
  EXPECT_EQ(parser.SentText(),
            "{\"Order\":[{\"Parts\":[{\"Unit\":\"Stk\",\"Quantity\":\"1\",\"Description1\":"
            "\"Kabel\",\"Number\":\"4711\",\"LongText\":\"rot\",\"Price\":\"12,50\"}],"
            "\"Adress\":[{}],\"NettoPrices\":true,\"TaxImport\":false,\"UpdateParts\":false,"
            "\"AppendMode\":true}],\"Description\":\"TCSVRequest\"}");
  EXPECT_EQ(ds.RecordCount(), 1);  // kept without EmptyAfterSend
}

TEST(TPutOVParserTest, EmptyRowsGiveAnEmptyPartsListAndRowsKeepTheirOrder) {
  TVirtualDataSet empty;
  Fill(empty, kFields, {});
  TPutOVParser parser;
  SetUpParser(parser, empty);
  parser.Run("TCSVRequest");
  // With no rows Parts is an empty array while the rest of the document keeps the same shape.
  EXPECT_EQ(parser.SentText(),
            "{\"Order\":[{\"Parts\":[],\"Adress\":[{}],\"NettoPrices\":true,\"TaxImport\":false,"
            "\"UpdateParts\":false,\"AppendMode\":true}],\"Description\":\"TCSVRequest\"}");

  // The point separator applies only to the second parser; the first document was already checked
  // under the default format.
  DecimalSeparator point('.');
  TVirtualDataSet two;
  // The embedded quotes in "A \"1\"" must appear escaped in the JSON, and both short rows leave
  // Nr, Lang and Preis empty.
  Fill(two, kFields, {{"m", "A \"1\""}, {"Stk", "B"}});
  TPutOVParser second;
  SetUpParser(second, two);
  second.PriceFactor = 0;  // a setup without factor
  second.EmptyAfterSend = true;
  second.Run("TCSVRequest");
  // An empty price is written as ".00" with no leading zero, matching the FieldValueText case
  // where "0.5" becomes ",50".
  EXPECT_EQ(second.SentText(),
            "{\"Order\":[{\"Parts\":[{\"Unit\":\"m\",\"Quantity\":\"1\",\"Description1\":"
            "\"A \\\"1\\\"\",\"Number\":\"\",\"LongText\":\"\",\"Price\":\".00\"},{\"Unit\":"
            "\"Stk\",\"Quantity\":\"1\",\"Description1\":\"B\",\"Number\":\"\",\"LongText\":\"\","
            "\"Price\":\".00\"}],\"Adress\":[{}],\"NettoPrices\":true,\"TaxImport\":false,"
            "\"UpdateParts\":false,\"AppendMode\":true}],\"Description\":\"TCSVRequest\"}");
  // With EmptyAfterSend the dataset is cleared after the document has been built.
  EXPECT_EQ(two.RecordCount(), 0);
}

// Per case: separator, field list, mode, factor, stored price, expected text. Mode 5 multiplies
// and gives two decimals (12.5 × 1.2 = "15,00"), and 0.125 rounds to ",13". Mode 4 only swaps the
// separator ("12,5"). Mode 6 gives the price, then price × factor in brackets. Mode 0 gives the
// raw text. Unparseable prices give ",00", while an unknown field gives "". Names may be separated
// by commas or spaces, and quoted names work. An empty field between two values leaves a double
// space.
TEST(FieldValueTextTest, ModesAndSeparators) {
  const struct {
    char separator;
    const char* fields;
    int mode;
    double factor;
    const char* price;
    const char* expected;
  } cases[] = {
      {',', "Preis", 5, 1.2, "12.5", "15,00"},
      {',', "Preis", 4, 1.2, "12.5", "12,5"},
      {',', "Preis", 6, 2, "12.5", "12,50 [25,00]"},
      {',', "Preis", 5, 1, "0.5", ",50"},
      {',', "Preis", 5, 1, "0", ",00"},
      {',', "Preis", 5, 1, "1.234,50", ",00"},
      {',', "Preis", 5, 1, "teuer", ",00"},
      {',', "Preis", 5, 1, "0.125", ",13"},
      {'.', "Preis", 5, 1.2, "12.5", "15.00"},
      {'.', "Preis", 4, 1, "12.5", "12.5"},
      {'.', "Preis", 6, 2, "3", "3.00 [6.00]"},
      {',', "Preis", 0, 1, "12.5", "12.5"},
      {',', "Text,Nr", 0, 1, "", "Kabel 4711"},
      {',', "Leer Text, Fehlt ,\"Nr\"", 0, 1, "", "Kabel 4711"},
      {',', "Text,Leer,Nr", 0, 1, "", "Kabel  4711"},
      {',', "Fehlt", 5, 1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fields) + " mode " + std::to_string(c.mode) + " " + c.price);
    DecimalSeparator separator(c.separator);
    TVirtualDataSet ds;
    Fill(ds, kFields, {{"Stk", "Kabel", "4711", "rot", c.price, ""}});
    EXPECT_EQ(FieldValueText(c.fields, &ds, c.mode, c.factor), c.expected);
  }
  // A dataset that was never opened and a null dataset both give the empty text rather than
  // failing.
  TVirtualDataSet closed;
  EXPECT_EQ(FieldValueText("Text", &closed, 0, 1), "");
  EXPECT_EQ(FieldValueText("Text", nullptr, 0, 1), "");
}

TEST(CurrentOrderTest, ReadsTheTypeAndCleansTheAddress) {
  // Builds a 60-character address to show the cut: the first 50 characters are kept and ".." is
  // appended.
  const std::string sixty(60, 'x');
  const struct {
    std::string answer;
    bool type3;
    std::string address;
  } cases[] = {
      {R"({"Order":[{"InternalType":3,"Adress":[{"AdressSmart":"Firma\u00ac\r\nWeg 1"}]}]})", true,
       "FirmaWeg 1"},
      {R"({"Order":[{"InternalType":"3","Adress":[{"AdressSmart":"  A\rB  "}]}]})", true, "A\rB"},
      {R"({"Order":[{"InternalType":1,"Adress":[{"AdressSmart":")" + sixty + R"("}]}]})", false,
       std::string(50, 'x') + ".."},
      {R"({"Order":[{"InternalType":3,"Adress":[{"AdressSmart":"A"},{"AdressSmart":"B"}]}]})", true,
       ""},
      {R"({"Order":[]})", false, ""},
      {R"({"Other":[{"InternalType":3}]})", false, ""},
      {"kein JSON", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const TCurrentOrder order = CurrentOrderFromText(c.answer);
    EXPECT_EQ(order.InternalType3, c.type3);
    EXPECT_EQ(order.Address, c.address);
  }
}

// The whole send through the request: the rows collected by AddRow, the
// setup's field lists, the host asked for its order and then given the
// document; a new source's categories drop the collected rows.
TEST(SendCollectedTest, SendsTheCollectedRowsToTheHost) {
  ScratchDir scratch;
  DecimalSeparator comma(',');
  TCSVRequest request(scratch.path() + "root");
  request.AddSource("Q");
  request.SetCurrentSource("Q");
  TCSVSetup setup;
  setup.PartUnit = "Einheit";
  setup.Description1 = "Text";
  setup.PartNumber = "Nr";
  setup.Price = "Preis";
  // A factor of 2 would double the price, so the unchanged "2" in the document shows that the
  // factor was skipped.
  setup.PriceFactor = 2;
  // SendCollected reads its field lists from this setup file in the source folder, not from the
  // TCSVSetup object.
  WriteSetup(request.SourceFolder(), setup);

  TVirtualDataSet grid;
  Fill(grid, kFields, {{"Stk", "A", "1", "", "1.5"}, {"m", "B", "2", "", "2"}});
  // AddRow takes only the current record, so moving to the last row collects just "m", "B", "2".
  grid.Last();
  request.AddRow(grid);
  request.AddRow(request.OutgoingRows());  // ignored
  ASSERT_EQ(request.OutgoingRows().RecordCount(), 1);

  MessageRef order_request, document;
  // The server accepts two connections. The static counter lives across both handler calls: the
  // first answers with the order type and captures the order request, the second answers empty and
  // captures the document.
  PipeTestServer server("OrvantaExchange", 2, [&](platform::PipeConnection& connection) {
    static int call = 0;
    if (call++ == 0)
      AnswerWith(uR"({"Order":[{"InternalType":3}]})", &order_request)(connection);
    else
      AnswerWith(u"", &document)(connection);
  });
  EXPECT_TRUE(request.SendCollected(true));
  server.Join();
  ASSERT_NE(order_request, nullptr);
  EXPECT_EQ(order_request->Data().ReadTextValue("COMMAND"), u"SIMPLEGETJSON");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->Data().ReadTextValue("COMMAND"), u"OUTDATA");
  // The document goes out with INDEX 11, the same index the ipc_values tests use for OUTDATA.
  EXPECT_EQ(document->Data().ReadIntegerValue("INDEX"), 11);
  // InternalType 3: the price as it stands, not multiplied.
  EXPECT_EQ(document->Data().ReadTextValue("DATA"),
            u"{\"Order\":[{\"Parts\":[{\"Unit\":\"m\",\"Quantity\":\"1\",\"Description1\":\"B\","
            u"\"Number\":\"2\",\"LongText\":\"\",\"Price\":\"2\"}],\"Adress\":[{}],"
            u"\"NettoPrices\":true,\"TaxImport\":false,\"UpdateParts\":false,"
            u"\"AppendMode\":true}],\"Description\":\"TCSVRequest\"}");
  // A successful send empties the collected rows, while SentColumnNames still lists the sent
  // columns, with Preis at position 3.
  EXPECT_EQ(request.OutgoingRows().RecordCount(), 0);
  EXPECT_EQ(request.SentColumnNames()[3], "Preis");

  grid.First();
  request.AddRow(grid);
  // Adding a row after the send makes the outgoing dataset active again; ListCategories then
  // throws.
  EXPECT_TRUE(request.OutgoingRows().Active());
  StringList categories;
  TVirtualDataSet view;
  EXPECT_ANY_THROW(request.ListCategories(categories, view));  // no csv.struct yet
}

}  // namespace
}  // namespace av
