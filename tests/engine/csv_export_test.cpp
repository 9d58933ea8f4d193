/*
 * Exercises TToCSVStreamFormat, which writes a quoted header line and then one quoted line per
 * record. Records come either from an open dataset or from a binary record file or stream read
 * against a structure dataset whose fields give the columns. QuoteCsvValue is checked on its own
 * first. The later tests cover column choice and captions, empty, missing and damaged input,
 * non-text field types, and whether the two ways of reading records agree. MakeTextDataset and
 * AddRow build the text datasets the tests use.
 */
#include "engine/csv_export.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "engine/stream.h"
#include "engine/tx_reader.h"
#include "engine/tx_writer.h"
#include "engine/virtual_dataset.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::ScratchDir;

// Every field is a string of size 100, and the dataset is opened only after all definitions are
// added.
void MakeTextDataset(TVirtualDataSet& ds, std::initializer_list<const char*> names) {
  for (const char* name : names) ds.AddFieldDef(name, FieldType::kString, 100);
  ds.Open();
}

// Values go to the fields by position starting at field 0; Post stores the row begun by Append.
void AddRow(TVirtualDataSet& ds, std::initializer_list<const char*> values) {
  ds.Append();
  int i = 0;
  for (const char* value : values) ds.Fields(i++).SetAsString(value);
  ds.Post();
}

TEST(QuoteCsvValue, DoublesQuotesAndKeepsEverythingElse) {
  EXPECT_EQ(QuoteCsvValue(""), "\"\"");
  EXPECT_EQ(QuoteCsvValue("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(QuoteCsvValue("x,y;z\r\n"), "\"x,y;z\r\n\"");  // line breaks go only from values
  EXPECT_EQ(QuoteCsvValue("\"\""), "\"\"\"\"\"\"");
}

TEST(CsvExport, FieldsInDatasetOrderWithCaptionsAndCleanValues) {
  ScratchDir dir;
  TVirtualDataSet ds;
  MakeTextDataset(ds, {"A", "B", "C", "D"});
  // The first value holds quotes and a CR LF pair, the second is empty, and the fourth belongs to
  // field D, which gets no column.
  AddRow(ds, {"Rohr \"Kupfer\"\r\n15mm", "", "Gr\xF6\xDF" "e", "nicht exportiert"});
  AddRow(ds, {"x", "y", "z", "w"});

  TToCSVStreamFormat format;
  // AddColumn numbers fields from 1, so 3 is field C and 1 is field A.
  format.AddColumn(3, "Spalte C");  // the grid shows C, A, B
  format.AddColumn(1, "Spalte A");
  format.AddColumn(2, "");          // no caption: the field name
  format.AddColumn(1, "anders");    // the first caption stays
  // The result counts records, not lines: two rows give 2 although the file has three lines.
  EXPECT_EQ(format.ExportDataset(ds, dir.path() + "out.csv"), 2);
  // Columns come out in the dataset's field order A, B, C, not in the order they were added.
  // Quotes are doubled, the CR LF inside the first value is dropped, and the empty value still
  // gets its pair of quotes.
  EXPECT_EQ(dir.ReadFile(dir.path() + "out.csv"),
            "\"Spalte A\",\"B\",\"Spalte C\"\r\n"
            "\"Rohr \"\"Kupfer\"\"15mm\",\"\",\"Gr\xF6\xDF" "e\"\r\n"
            "\"x\",\"y\",\"z\"\r\n");
  // After the export the cursor stands on the first record.
  EXPECT_EQ(ds.RecNo(), 1);
}

// With no records only the header is written, and the count is 0.
TEST(CsvExport, DatasetWithoutRecordsGivesTheHeaderOnly) {
  ScratchDir dir;
  TVirtualDataSet ds;
  MakeTextDataset(ds, {"Nr", "Text"});
  TToCSVStreamFormat format;
  EXPECT_EQ(format.ExportDataset(ds, dir.path() + "leer.csv"), 0);
  EXPECT_EQ(dir.ReadFile(dir.path() + "leer.csv"), "\"Nr\",\"Text\"\r\n");
}

TEST(CsvExport, RecordFileIsStreamedFromHandBuiltBytes) {
  ScratchDir dir;
  TVirtualDataSet structure;
  MakeTextDataset(structure, {"A", "B"});
  // Two records: ("A1", null) and ("B2", "Größe" as UTF-8 under tag 20).
  const std::string file(
      "TPF0\x01"
      "\x01\x02\x00\x08\x06\x02" "A1" "\x09\x00"
      "\x01\x02\x00\x08\x06\x02" "B2" "\x08\x14\x07\x00\x00\x00" "Gr\xC3\xB6\xC3\x9F" "e\x00"
      "\x00",
      5 + 10 + 22 + 1);
  // The explicit length of 38 bytes (5 + 10 + 22 + 1) given to the string above is needed because
  // the literal holds NUL bytes, at which a C-string constructor would stop.
  dir.WriteFile(dir.path() + "main.file", file);
  TToCSVStreamFormat format;
  // The null second field of the first record becomes an empty quoted value, and the UTF-8 text of
  // the second record comes out as the same bytes the dataset test above expects for its third
  // field.
  EXPECT_EQ(format.ExportRecordFile(structure, dir.path() + "main.file", dir.path() + "all.csv"),
            2);
  EXPECT_EQ(dir.ReadFile(dir.path() + "all.csv"),
            "\"A\",\"B\"\r\n\"A1\",\"\"\r\n\"B2\",\"Gr\xF6\xDF" "e\"\r\n");
}

TEST(CsvExport, EmptyAndMissingRecordFiles) {
  ScratchDir dir;
  TVirtualDataSet structure;
  MakeTextDataset(structure, {"A"});
  // A file of zero bytes holds no signature, yet the export still writes the header and counts 0
  // records.
  dir.WriteFile(dir.path() + "empty.file", "");
  TToCSVStreamFormat format;
  EXPECT_EQ(format.ExportRecordFile(structure, dir.path() + "empty.file", dir.path() + "e.csv"), 0);
  EXPECT_EQ(dir.ReadFile(dir.path() + "e.csv"), "\"A\"\r\n");
  // A missing input file throws IoError before any output file is created, which the next check
  // confirms.
  EXPECT_THROW(format.ExportRecordFile(structure, dir.path() + "fehlt.file", dir.path() + "m.csv"),
               IoError);
  EXPECT_FALSE(dir.Exists(dir.path() + "m.csv"));
}

TEST(CsvExport, DamagedRecordFileKeepsTheLinesWrittenSoFar) {
  TVirtualDataSet structure;
  MakeTextDataset(structure, {"A"});
  // The second record breaks off in the middle of its string.
  MemoryStream records(std::string("TPF0\x01\x01\x02\x00\x08\x06\x01" "a\x00\x01\x02\x00\x08\x06\x09" "ab", 21));
  MemoryStream out;
  TToCSVStreamFormat format;
  try {
    // The first record reaches out before the read error of the second one surfaces, so the
    // exception leaves a header and one data line behind.
    format.ExportRecordStream(structure, records, out);
    FAIL() << "no error";
  } catch (const EReadError& error) {
    // Here the error carries only this short text, unlike the detailed reader message expected
    // after many parsed records further down.
    EXPECT_STREQ(error.what(), "SReadError");
  }
  EXPECT_EQ(out.Bytes(), "\"A\"\r\n\"a\"\r\n");
}

TEST(CsvExport, OtherFieldTypesAsText) {
  TVirtualDataSet structure;
  structure.AddFieldDef("Menge", FieldType::kInteger);
  structure.AddFieldDef("Preis", FieldType::kFloat);
  structure.AddFieldDef("Lager", FieldType::kBoolean);
  structure.AddFieldDef("Datum", FieldType::kDate);
  structure.AddFieldDef("Zeit", FieldType::kDateTime);
  structure.Open();
  MemoryStream records;
  {
    // The writer lives in its own block so that it is destroyed before the stream is rewound and
    // read.
    TXWriter w(records, 1024);
    w.WriteSignature();
    w.WriteListBegin();
    w.WriteListBegin();
    w.WriteInteger(0);
    // Each of the five field values is preceded by WriteBoolean(false), the flag a later test
    // calls the null flag.
    w.WriteBoolean(false);
    w.WriteInteger(-12);
    w.WriteBoolean(false);
    w.WriteFloat(12.5);
    w.WriteBoolean(false);
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    w.WriteFloat(46380);  // 24.12.2026
    w.WriteBoolean(false);
    w.WriteFloat(46380.75);
    w.WriteListEnd();
    w.WriteListEnd();
  }
  // Rewinding is needed because writing left the position at the end of the data.
  records.SetPosition(0);
  MemoryStream out;
  TToCSVStreamFormat format;
  EXPECT_EQ(format.ExportRecordStream(structure, records, out), 1);
  // The float is written with a decimal comma and the boolean as True. The fraction .75 of the
  // date-time value is three quarters of a day, which gives 18:00:00.
  EXPECT_EQ(out.Bytes(),
            "\"Menge\",\"Preis\",\"Lager\",\"Datum\",\"Zeit\"\r\n"
            "\"-12\",\"12,5\",\"True\",\"24.12.2026\",\"24.12.2026 18:00:00\"\r\n");
}

}  // namespace
}  // namespace av

namespace av {
namespace {

// A structure and records that take the byte-parsing path, and variations
// that must take the reader path for some records: both give the same CSV.
TEST(CsvExport, ParsedAndReadRecordsGiveTheSameLines) {
  TVirtualDataSet structure;
  structure.AddFieldDef("A", FieldType::kString, 3);  // values are cut to 3 characters
  structure.AddFieldDef("B", FieldType::kString, 100);
  structure.Open();
  const std::string plain =
      std::string("\x01\x02\x00\x08\x06\x05" "abcde" "\x08\x14\x02\x00\x00\x00\xC3\xA4\x00", 20);
  // Two groups: the second sets both fields again.
  const std::string groups = std::string(
      "\x01\x02\x00\x09\x09\x02\x01\x08\x0C\x02\x00\x00\x00" "xy" "\x08\x06\x01" "z\x00", 20);
  // Invalid UTF-8 under tag 20 reads as empty; a NUL ends a text.
  const std::string odd =
      std::string("\x01\x03\x00\x01\x08\x14\x01\x00\x00\x00\xC3\x08\x06\x03" "a\x00" "b\x00", 18);
  // std::string(1, '\0') appends the closing zero byte; adding a "\0" literal would add nothing,
  // since it reads as an empty C string.
  const std::string file = "TPF0\x01" + plain + groups + odd + plain + std::string(1, '\0');
  MemoryStream records(file);
  MemoryStream out;
  TToCSVStreamFormat format;
  // Four records: plain twice, groups and odd. The two copies of plain must give identical lines.
  EXPECT_EQ(format.ExportRecordStream(structure, records, out), 4);
  // The first value "abcde" is cut to "abc" by the field size of 3. In groups, the values of the
  // second group replace those of the first.
  EXPECT_EQ(out.Bytes(),
            "\"A\",\"B\"\r\n"
            "\"abc\",\"\xE4\"\r\n"
            "\"xy\",\"z\"\r\n"
            "\"\",\"a\"\r\n"
            "\"abc\",\"\xE4\"\r\n");
}

TEST(CsvExport, DamageAfterParsedRecordsReportsTheReadersMessage) {
  TVirtualDataSet structure;
  structure.AddFieldDef("A", FieldType::kString, 100);
  structure.Open();
  std::string file = "TPF0\x01";
  // Each record is 10 bytes, so the file is 5 + 300 * 10 + 4 = 3009 bytes, which is the size and
  // position in the expected message.
  for (int i = 0; i < 300; ++i) file += std::string("\x01\x02\x00\x08\x06\x03" "abc\x00", 10);
  file += std::string("\x01\x02\x00\x07", 4);  // tag 7 is no null flag
  MemoryStream records(file);
  MemoryStream out;
  TToCSVStreamFormat format;
  try {
    format.ExportRecordStream(structure, records, out);
    FAIL() << "no error";
  } catch (const EReadError& error) {
    // The reader's message, with the stream position a sequential reading
    // with its 1024-byte buffer has at that point: the end of the data.
    EXPECT_STREQ(error.what(),
                 "TXReader.EReadError: SInvalidPropertyValue: TXReader.ReadBoolean "
                 "Stream.Size=3009 At 3009");
  }
  // 301 line breaks: the header plus all 300 records written before the broken tail threw.
  EXPECT_EQ(std::count(out.Bytes().begin(), out.Bytes().end(), '\n'), 301);
}

}  // namespace
}  // namespace av
