/*
 * Tests TCSVReader, which splits text from a string, or from the current position of a stream,
 * into rows and fields at a given separator. Rows are visited with First and Next. RowIndex,
 * FieldCount, GetField, RawField and Eof describe the current row, and Next past the end throws.
 * Fields copies one row out, and ReadAllRows copies all rows in a loop that checks Eof before
 * using a row. The cases cover quoting, CR handling, NUL, unclosed quotes, other separators, index
 * bounds and wide rows.
 */
#include "engine/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "engine/stream.h"

namespace av {
namespace {

using namespace std::string_view_literals;
using Row = std::vector<std::string>;

// Goes through GetField, so each value comes back without its outer quotes and with doubled quotes
// made single.
Row Fields(const TCSVReader& reader) {
  Row row;
  for (int i = 0; i < reader.FieldCount(); ++i) row.push_back(reader.GetField(i));
  return row;
}

// The consumer loop of the structure file: use the row, then Next, until Eof.
std::vector<Row> ReadAllRows(TCSVReader& reader) {
  std::vector<Row> rows;
  // Because Eof is checked before each use, a row that is read with Eof already set, such as a
  // last row without a line break, is left out.
  reader.First();
  while (!reader.Eof()) {
    rows.push_back(Fields(reader));
    reader.Next();
  }
  return rows;
}

// Catches the base Exception and checks its exact message text.
void ExpectPastEof(TCSVReader& reader) {
  try {
    reader.Next();
    FAIL() << "Next after the last row did not throw";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Try to read past eof");
  }
}

TEST(CsvReaderTest, TwoQuotedLinesWithFinalBreak) {
  TCSVReader reader("\"a\",\"b\",\"c\"\r\n\"d\",\"e\",\"f\"\r\n"sv, ',');
  // Before First no row is read, so the index is -1.
  EXPECT_EQ(reader.RowIndex(), -1);
  reader.First();
  EXPECT_EQ(reader.RowIndex(), 0);
  EXPECT_EQ(Fields(reader), (Row{"a", "b", "c"}));
  EXPECT_FALSE(reader.Eof());
  reader.Next();
  EXPECT_EQ(reader.RowIndex(), 1);
  EXPECT_EQ(Fields(reader), (Row{"d", "e", "f"}));
  EXPECT_FALSE(reader.Eof());
  // After the final break, Next yields a third row at index 2 with no fields, flagged Eof.
  reader.Next();
  EXPECT_EQ(reader.RowIndex(), 2);
  EXPECT_EQ(reader.FieldCount(), 0);
  EXPECT_TRUE(reader.Eof());
  ExpectPastEof(reader);
}

TEST(CsvReaderTest, TwoQuotedLinesWithoutFinalBreak) {
  TCSVReader reader("\"a\",\"b\",\"c\"\r\n\"d\",\"e\",\"f\""sv, ',');
  reader.First();
  EXPECT_EQ(Fields(reader), (Row{"a", "b", "c"}));
  EXPECT_FALSE(reader.Eof());
  reader.Next();
  EXPECT_EQ(reader.RowIndex(), 1);
  EXPECT_EQ(Fields(reader), (Row{"d", "e", "f"}));
  // Without a final break the last row is readable but already reports Eof, so a loop that stops
  // at Eof never uses it.
  EXPECT_TRUE(reader.Eof());
  ExpectPastEof(reader);
  // Further calls keep throwing.
  ExpectPastEof(reader);
}

TEST(CsvReaderTest, FirstRewinds) {
  TCSVReader reader("x,y\r\nz\r\n"sv, ',');
  reader.First();
  reader.Next();
  reader.Next();
  ASSERT_TRUE(reader.Eof());
  // First restarts from the beginning even after Eof was reached.
  reader.First();
  EXPECT_FALSE(reader.Eof());
  EXPECT_EQ(reader.RowIndex(), 0);
  EXPECT_EQ(Fields(reader), (Row{"x", "y"}));
}

TEST(CsvReaderTest, RowsByTheScanRules) {
  struct Case {
    const char* what;
    std::string_view content;
    std::vector<Row> rows;  // as the consumer loop sees them
  };
  const Case cases[] = {
      {"empty fields", "a,,b\r\n,\r\n"sv, {{"a", "", "b"}, {"", ""}}},
      {"a row of only its CR has no fields", "a\r\n\r\nb\r\n"sv, {{"a"}, {}, {"b"}}},
      {"quoted separator and row end", "\"x,y\r\nz\",2\r\n"sv, {{"x,y\r\nz", "2"}}},
      {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\r\n"sv, {{"say \"hi\"", ""}}},
      {"quote inside an unquoted field", "ab\"c,d\r\n"sv, {{"ab\"c", "d"}}},
      // The span runs to the separator; only the outer bytes are dropped.
      {"text after a closing quote", "\"ab\"cd,x\r\n"sv, {{"ab\"c", "x"}}},
      {"blanks are kept", " a , b \r\n"sv, {{" a ", " b "}}},
      {"the byte after CR is always skipped", "a\rb\r\nc\r\n"sv, {{"a"}, {}, {"c"}}},
      {"last row without break is not used", "a\r\nb"sv, {{"a"}}},
      {"no rows", ""sv, {}},
  };
  // Each case gets a fresh reader and goes through the same consumer loop that reads the structure
  // file.
  for (const Case& c : cases) {
    TCSVReader reader(c.content, ',');
    EXPECT_EQ(ReadAllRows(reader), c.rows) << c.what;
  }
}

TEST(CsvReaderTest, EmptyContentIsOneEmptyRowAtEof) {
  TCSVReader reader(""sv, ',');
  reader.First();
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(reader.RowIndex(), 0);
  // Empty content still counts as one row at index 0, with no fields.
  EXPECT_EQ(reader.FieldCount(), 0);
  ExpectPastEof(reader);
}

TEST(CsvReaderTest, NulInTheContentEndsTheData) {
  // The row is cut off at the NUL: the fields stored before it stay, the row
  // is not counted, and no further row follows.
  TCSVReader reader("a,b\0c\r\nd\r\n"sv, ',');
  reader.First();
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(reader.RowIndex(), -1);
  EXPECT_EQ(Fields(reader), (Row{"a"}));
}

TEST(CsvReaderTest, UnclosedQuoteRunsToTheEnd) {
  TCSVReader reader("a,\"bc\r\nd,e\r\n"sv, ',');
  reader.First();
  // Only the field before the opening quote is stored. The quoted part runs to the end of the
  // text, line breaks included, so the reader ends at Eof.
  EXPECT_TRUE(reader.Eof());
  EXPECT_EQ(Fields(reader), (Row{"a"}));
}

TEST(CsvReaderTest, OtherSeparator) {
  // With ';' as separator, commas are ordinary characters, and a quoted ';' stays inside its
  // field.
  TCSVReader reader("a;b,c;\"d;e\"\r\n"sv, ';');
  reader.First();
  EXPECT_EQ(Fields(reader), (Row{"a", "b,c", "d;e"}));
}

TEST(CsvReaderTest, RawFieldAndGetFieldBounds) {
  TCSVReader reader("\"q\"\"x\",plain\r\n"sv, ',');
  reader.First();
  // RawField returns the field as written, outer quotes and doubled quotes included.
  EXPECT_EQ(reader.RawField(0), "\"q\"\"x\"");
  EXPECT_EQ(reader.GetField(0), "q\"x");
  EXPECT_EQ(reader.RawField(1), "plain");
  // The row has two fields, so index 2 and a negative index are both out of range.
  EXPECT_THROW(reader.GetField(2), Exception);
  EXPECT_THROW(reader.GetField(-1), Exception);
}

TEST(CsvReaderTest, AnyNumberOfFields) {
  // 100 separators make 101 fields: the last one arrives at the row end with
  // the table full. Then rows of 250 and of 3 fields.
  std::string content;
  const int counts[] = {101, 250, 3};
  for (const int count : counts) {
    for (int i = 0; i < count; ++i) {
      if (i > 0) content += ',';
      content += "f" + std::to_string(i);
    }
    content += "\r\n";
  }
  TCSVReader reader(content, ',');
  reader.First();
  // The rows with 101, 250 and 3 fields are read in order; in each, the first, last and middle
  // fields are checked.
  for (const int count : counts) {
    ASSERT_FALSE(reader.Eof());
    ASSERT_EQ(reader.FieldCount(), count);
    EXPECT_EQ(reader.GetField(0), "f0");
    EXPECT_EQ(reader.GetField(count - 1), "f" + std::to_string(count - 1));
    EXPECT_EQ(reader.GetField(count / 2), "f" + std::to_string(count / 2));
    reader.Next();
  }
  EXPECT_TRUE(reader.Eof());
}

TEST(CsvReaderTest, StructureFileText) {
  const std::string text =
      "ID,3,0\r\n"
      "Artikelnummer,1,100\r\n"
      "Langtext,1,400\r\n"
      "\"Preis, netto\",1,100\r\n"
      "\"Ma\"\"\xDF\",1,100\r\n";
  // Names may be quoted to hold the separator or a doubled quote; a byte above 127 passes through
  // unchanged.
  TCSVReader reader(text, ',');
  EXPECT_EQ(ReadAllRows(reader), (std::vector<Row>{{"ID", "3", "0"},
                                                   {"Artikelnummer", "1", "100"},
                                                   {"Langtext", "1", "400"},
                                                   {"Preis, netto", "1", "100"},
                                                   {"Ma\"\xDF", "1", "100"}}));
  // The loop ends on the empty row after the last break, at index 5 with no fields.
  EXPECT_EQ(reader.RowIndex(), 5);
  EXPECT_EQ(reader.FieldCount(), 0);
}

TEST(CsvReaderTest, ReadsFromTheStreamPosition) {
  MemoryStream stream(std::string("skip\r\nName,1,100\r\nText,1,400\r\n"));
  // Position 6 skips the six bytes of "skip\r\n", so the reader starts at the first structure row.
  stream.SetPosition(6);
  TCSVReader reader(stream, ',');
  EXPECT_EQ(ReadAllRows(reader), (std::vector<Row>{{"Name", "1", "100"}, {"Text", "1", "400"}}));
}

}  // namespace
}  // namespace av
