/*
 * Exercises TVirtualDataSet saving to and loading from the binary record stream: the exact bytes
 * per field type, round trips of every accepted type, and tags the writer never emits. It also
 * covers damaged input, structure files, and saving to files with retries and failures. Most load
 * checks run twice on the same bytes, once from a MemoryStream and once from PlainStream, so the
 * direct decoder and the TXReader path must give equal records and equal errors. File tests
 * install a FaultEnv through platform::ScopedEnv to fail file creation or appends and to count the
 * waits between attempts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "engine/stream.h"
#include "engine/stream_format.h"
#include "engine/tx_reader.h"
#include "engine/tx_writer.h"
#include "engine/virtual_dataset.h"
#include "support/dataset_fixtures.h"
#include "support/fault_env.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::AppendRows;
using test::Column;
using test::Hex;
using test::OpenTextDataset;
using test::Unhex;

// A stream that does not hand out its bytes, so loading goes through the
// reader alone.
class PlainStream : public Stream {
 public:
  // Every call is forwarded to a MemoryStream that holds the bytes.
  explicit PlainStream(std::string bytes) : inner_(std::move(bytes)) {}
  std::size_t Read(void* buffer, std::size_t count) override { return inner_.Read(buffer, count); }
  void Write(const void* buffer, std::size_t count) override { inner_.Write(buffer, count); }
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
    return inner_.Seek(offset, origin);
  }
  void SetSize(std::int64_t size) override { inner_.SetSize(size); }

 private:
  MemoryStream inner_;
};

// Each save uses a fresh format with its default buffer size.
std::string Save(TVirtualDataSet& ds) {
  MemoryStream stream;
  TBinaryStreamFormat format;
  ds.SaveToStream(stream, format);
  return stream.Bytes();
}

// Loads the stream and returns the error message, or "" when loading
// succeeded.
std::string Load(TVirtualDataSet& ds, Stream& stream) {
  TBinaryStreamFormat format;
  try {
    ds.LoadFromStream(stream, format);
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

std::string LoadBytes(TVirtualDataSet& ds, const std::string& bytes) {
  MemoryStream stream(bytes);
  return Load(ds, stream);
}

// Every saved file starts with these four bytes; a file whose first byte differs is rejected as no
// image.
const char kSignature[] = "54 50 46 30";

TEST(RecordStoreTest, EmptyStoreBytes) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A", "B"});
  // An empty store is the signature, 01 and a closing 00, with no record between them.
  EXPECT_EQ(Hex(Save(ds)), "54 50 46 30 01 00");
  TVirtualDataSet loaded;
  OpenTextDataset(loaded, {"A", "B"});
  EXPECT_EQ(LoadBytes(loaded, Unhex("54 50 46 30 01 00")), "");
  EXPECT_EQ(loaded.RecordCount(), 0);
}

// Each expected record is 01, the group number 0 as the integer 02 00, then per field the flag 08
// and a tagged value, or the flag 09 for null, then 00. Integers take the smallest tag that holds
// them: 127 fits one byte under 02, 128 needs two under 03, and -32769 four under 04. Floats,
// currency, large integers and dates all go out under 05 with ten value bytes.
TEST(RecordStoreTest, RecordBytesByFieldType) {
  struct Case {
    FieldType type;
    int size;
    std::string value;  // set with SetAsString; "" is null
    const char* record;
  };
  const Case cases[] = {
      {FieldType::kString, 10, "A1", "01 02 00 08 06 02 41 31 00"},
      {FieldType::kString, 10, "", "01 02 00 09 00"},
      {FieldType::kInteger, 0, "127", "01 02 00 08 02 7F 00"},
      {FieldType::kInteger, 0, "128", "01 02 00 08 03 80 00 00"},
      {FieldType::kInteger, 0, "-32769", "01 02 00 08 04 FF 7F FF FF 00"},
      {FieldType::kBoolean, 0, "True", "01 02 00 08 09 00"},
      {FieldType::kBoolean, 0, "False", "01 02 00 08 08 00"},
      {FieldType::kFloat, 0, "1", "01 02 00 08 05 00 00 00 00 00 00 00 80 FF 3F 00"},
      {FieldType::kCurrency, 0, "-2", "01 02 00 08 05 00 00 00 00 00 00 00 80 00 C0 00"},
      {FieldType::kLargeint, 0, "1", "01 02 00 08 05 00 00 00 00 00 00 00 80 FF 3F 00"},
      // 2 January 1900 is day 3.
      {FieldType::kDate, 0, "02.01.1900", "01 02 00 08 05 00 00 00 00 00 00 00 C0 00 40 00"},
      {FieldType::kString, 10, Utf8ToAnsi("Größe"),
       "01 02 00 08 14 07 00 00 00 47 72 C3 B6 C3 9F 65 00"},
  };
  for (const Case& c : cases) {
    TVirtualDataSet ds;
    ds.AddFieldDef("F", c.type, c.size);
    ds.Open();
    AppendRows(ds, {{c.value}});
    EXPECT_EQ(Hex(Save(ds)), std::string(kSignature) + " 01 " + c.record + " 00") << c.value;
  }
}

TEST(RecordStoreTest, TwoStringFieldsA1AndEmpty) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A", "B"});
  AppendRows(ds, {{"A1", ""}});
  // SetAsString with "" leaves B null, so only the flag 09 is written for it.
  EXPECT_EQ(Hex(Save(ds)), "54 50 46 30 01 01 02 00 08 06 02 41 31 09 00 00");
}

TEST(RecordStoreTest, LongAsciiTextIsTag12) {
  TVirtualDataSet ds;
  ds.AddFieldDef("Lang", FieldType::kMemo);
  ds.Open();
  AppendRows(ds, {{std::string(300, 'x')}});
  const std::string bytes = Save(ds);
  // Skipping the signature and 01: record start, group 0, flag, tag 0C and the length 300 as four
  // bytes, 2C 01 00 00. The total adds the 300 text bytes and the two closing 00 bytes.
  EXPECT_EQ(Hex(bytes.substr(5, 9)), "01 02 00 08 0C 2C 01 00 00");
  EXPECT_EQ(bytes.size(), 5u + 9u + 300u + 2u);
}

TEST(RecordStoreTest, EveryAcceptedTypeSurvivesSaveAndLoad) {
  struct Column {
    FieldType type;
    int size;
    std::string value;
  };
  const std::vector<Column> columns = {
      {FieldType::kString, 20, Utf8ToAnsi("Schraube ä")},
      {FieldType::kSmallint, 0, "-5"},
      {FieldType::kInteger, 0, "100000"},
      {FieldType::kWord, 0, "65000"},
      {FieldType::kBoolean, 0, "True"},
      {FieldType::kFloat, 0, "1,25"},
      {FieldType::kCurrency, 0, "12,3456"},
      {FieldType::kBCD, 0, "-7,5"},
      {FieldType::kDate, 0, "24.12.2023"},
      {FieldType::kTime, 0, "12:30:15"},
      {FieldType::kDateTime, 0, "24.12.2023 06:00:00"},
      {FieldType::kBytes, 5, std::string("a\0b", 3)},
      {FieldType::kVarBytes, 5, "xy"},
      {FieldType::kAutoInc, 0, "7"},
      {FieldType::kBlob, 0, std::string("bin\0ary", 7)},
      {FieldType::kMemo, 0, std::string(1000, 'm')},
      {FieldType::kGraphic, 0, "g"},
      {FieldType::kFmtMemo, 0, "f"},
      {FieldType::kParadoxOle, 0, "p"},
      {FieldType::kDBaseOle, 0, "d"},
      {FieldType::kTypedBinary, 0, "t"},
      {FieldType::kFixedChar, 4, "fc"},
      {FieldType::kWideString, 8, Utf8ToAnsi("wide ä")},
      {FieldType::kLargeint, 0, "1234567890123"},
      {FieldType::kADT, 0, ""},
  };
  TVirtualDataSet ds;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    ds.AddFieldDef("F" + std::to_string(i), columns[i].type, columns[i].size);
  }
  ds.Open();
  ds.Append();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    ds.Fields(static_cast<int>(i)).SetAsString(columns[i].value);
  }
  ds.Post();
  // Only field 0 is cleared here, and the load check below expects every field of this record to
  // read as null.
  ds.Append();  // a record of nulls
  ds.Fields(0).Clear();
  ds.Post();
  const std::string bytes = Save(ds);

  for (bool through_reader : {false, true}) {
    TVirtualDataSet loaded;
    for (const FieldDef& def : ds.FieldDefs()) loaded.AddFieldDef(def.name, def.type, def.size);
    loaded.Open();
    MemoryStream direct(bytes);
    PlainStream plain(bytes);
    // The cast gives both branches of the conditional the type Stream&.
    ASSERT_EQ(Load(loaded, through_reader ? static_cast<Stream&>(plain) : direct), "");
    ASSERT_EQ(loaded.RecordCount(), 2);
    loaded.First();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      EXPECT_EQ(loaded.Fields(static_cast<int>(i)).AsString(), columns[i].value)
          << FieldTypeName(columns[i].type) << " reader " << through_reader;
    }
    loaded.Next();
    for (int i = 0; i < loaded.FieldCount(); ++i) EXPECT_TRUE(loaded.Fields(i).IsNull()) << i;
    // Saving the loaded dataset gives back the same bytes, so loading keeps everything the writer
    // stores.
    EXPECT_EQ(Save(loaded), bytes);
  }
}

TEST(RecordStoreTest, CurrencyIsExactAndDateZeroReadsAsNull) {
  TVirtualDataSet ds;
  ds.AddFieldDef("Betrag", FieldType::kCurrency);
  ds.AddFieldDef("Tag", FieldType::kDateTime);
  ds.Open();
  ds.Append();
  ds.Fields(0).SetAsFloat(12.3456);
  ds.Fields(1).SetAsDateTime(0);  // 30 December 1899, 00:00
  ds.Post();
  // In memory the zero date is a value, not null; only after saving and loading does it read as
  // null.
  EXPECT_FALSE(ds.Fields(1).IsNull());
  const std::string bytes = Save(ds);
  // 14 bytes: flag and tag, ten value bytes, and the two closing bytes.
  EXPECT_EQ(Hex(bytes.substr(bytes.size() - 14)),
            "08 05 00 00 00 00 00 00 00 00 00 00 00 00");  // the date as 0.0, then the two ends
  TVirtualDataSet loaded;
  loaded.AddFieldDef("Betrag", FieldType::kCurrency);
  loaded.AddFieldDef("Tag", FieldType::kDateTime);
  loaded.Open();
  ASSERT_EQ(LoadBytes(loaded, bytes), "");
  EXPECT_EQ(loaded.Fields(0).AsString(), "12,3456");
  // Currency keeps 12.3456 exactly, so the double compares equal after the round trip.
  EXPECT_EQ(loaded.Fields(0).AsFloat(), 12.3456);
  EXPECT_TRUE(loaded.Fields(1).IsNull());
}

// Files our writer never produces but a reader must take.
TEST(RecordStoreTest, UnusualValidTags) {
  struct Case {
    const char* name;
    FieldType type;
    const char* records;
    std::vector<std::string> a;  // field A of each record, as text
    std::vector<std::string> b;
  };
  // In the first case the record carries a second group, 02 05, whose values replace the first: A
  // ends null and B holds y. In the date case day 0 in A reads as null, while day 1 in B reads as
  // 31.12.1899.
  const Case cases[] = {
      {"two value groups",
       FieldType::kString,
       "01 02 00 08 06 01 78 09 02 05 09 08 06 01 79 00",
       {""},
       {"y"}},
      {"tag 18 and tag 12",
       FieldType::kString,
       "01 02 00 08 12 02 00 00 00 41 00 E4 00 08 0C 03 00 00 00 61 62 63 00",
       {Utf8ToAnsi("Aä")},
       {"abc"}},
      {"tag 20 with bad UTF-8",
       FieldType::kString,
       "01 02 00 08 14 01 00 00 00 C3 09 00",
       {""},
       {""}},
      {"tag 19 and tag 2 into floats",
       FieldType::kFloat,
       "01 02 00 08 13 05 00 00 00 00 00 00 00 08 02 FB 00",
       {"5"},
       {"-5"}},
      {"an integer group number of tag 4",
       FieldType::kString,
       "01 04 01 00 00 00 08 06 01 61 09 00",
       {"a"},
       {""}},
      {"date 0 is null",
       FieldType::kDate,
       "01 02 00 08 05 00 00 00 00 00 00 00 00 00 00 08 02 01 00",
       {""},
       {"31.12.1899"}},
  };
  for (const Case& c : cases) {
    for (bool through_reader : {false, true}) {
      TVirtualDataSet ds;
      ds.AddFieldDef("A", c.type, 10);
      ds.AddFieldDef("B", c.type, 10);
      ds.Open();
      const std::string bytes = Unhex(std::string(kSignature) + " 01 " + c.records + " 00");
      MemoryStream direct(bytes);
      PlainStream plain(bytes);
      // ASSERT stops the whole test at the first case that fails to load.
      ASSERT_EQ(Load(ds, through_reader ? static_cast<Stream&>(plain) : direct), "") << c.name;
      EXPECT_EQ(Column(ds, 0), c.a) << c.name << " reader " << through_reader;
      EXPECT_EQ(Column(ds, 1), c.b) << c.name << " reader " << through_reader;
    }
  }
}

// The record count shows that records before the damage are kept, and every case must leave
// loading mode off and views enabled, with the dataset back in browse state.
TEST(RecordStoreTest, DamagedFilesFailAndKeepEarlierRecords) {
  const std::string good = "01 02 00 08 06 01 61 00";  // one string field "a"
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
    int records;
  };
  // Only the first signature byte differs.
  const std::string no_image = Unhex("58 50 46 30 01 00");
  const std::string bad_flag =
      Unhex(std::string(kSignature) + " 01" + " " + good + " 01 02 00 06 00");
  // 02 stands where a record should start, so the reader meets an integer there and fails.
  const std::string bad_list = Unhex(std::string(kSignature) + " 01 " + good + " 02 00 00");
  // The text claims 5 bytes but the file ends after one.
  const std::string cut = Unhex(std::string(kSignature) + " 01 " + good + " 01 02 00 08 06 05 61");
  const std::string no_end = Unhex(std::string(kSignature) + " 01 " + good);
  // The group number after 01 is 08, not an integer, so not even the first record is kept.
  const std::string bad_int = Unhex(std::string(kSignature) + " 01 01 08 00");
  const Case cases[] = {
      {"no TPF0", no_image, "TXReader.EReadError: SInvalidImage At 6", 0},
      {"flag of tag 6", bad_flag,
       "TXReader.EReadError: SInvalidPropertyValue: TXReader.ReadBoolean Stream.Size=18 At 18", 1},
      {"integer where a record starts", bad_list,
       "TXReader.EReadError: SInvalidPropertyValue: TXReader.CheckValue ValueType: 1 "
       "Stream.Size=16 At 16",
       1},
      {"cut inside a text", cut, "SReadError", 1},
      {"no end of the list", no_end, "SReadError", 1},
      {"no group number", bad_int,
       "TXReader.EReadError: SInvalidPropertyValue: TXReader.ReadInteger ReadValue invalid "
       "Stream.Size=8 At 8",
       0},
  };
  for (const Case& c : cases) {
    for (bool through_reader : {false, true}) {
      TVirtualDataSet ds;
      OpenTextDataset(ds, {"A"});
      MemoryStream direct(c.bytes);
      PlainStream plain(c.bytes);
      EXPECT_EQ(Load(ds, through_reader ? static_cast<Stream&>(plain) : direct), c.message)
          << c.name << " reader " << through_reader;
      EXPECT_EQ(ds.RecordCount(), c.records) << c.name;
      EXPECT_FALSE(ds.LoadingMode());
      EXPECT_FALSE(ds.ViewsDisabled());
      EXPECT_EQ(ds.State(), DataSetState::kBrowse);
    }
  }
}

// The direct decoder and the reader must agree on every prefix and every
// single-byte change of a file that spans several codec buffers.
TEST(RecordStoreTest, DirectDecodingMatchesTheReader) {
  // 400 records with texts of up to 295 characters make the file span more than three buffers of
  // 16384 bytes, as the assertion below requires.
  TVirtualDataSet source;
  source.AddFieldDef("Nr", FieldType::kInteger);
  source.AddFieldDef("Text", FieldType::kString, 300);
  source.AddFieldDef("Preis", FieldType::kCurrency);
  source.Open();
  for (int i = 0; i < 400; ++i) {
    source.Append();
    source.Fields(0).SetAsInteger(i * 1000 - 70000);
    source.Fields(1).SetAsString(std::string(static_cast<std::size_t>(i % 290), 'a' + i % 26) +
                                 (i % 3 == 0 ? Utf8ToAnsi(" Größe") : ""));
    // Every fourth price stays null.
    if (i % 4 != 0) source.Fields(2).SetAsFloat(i / 7.0);
    source.Post();
  }
  const std::string bytes = Save(source);
  ASSERT_GT(bytes.size(), 3u * 16384u);

  // ASSERT inside this lambda only returns from the lambda, so a mismatch is reported and the
  // loops go on with the next variant.
  auto compare = [&](const std::string& variant, const std::string& what) {
    TVirtualDataSet a;
    TVirtualDataSet b;
    for (TVirtualDataSet* ds : {&a, &b}) {
      for (const FieldDef& def : source.FieldDefs()) ds->AddFieldDef(def.name, def.type, def.size);
      ds->Open();
    }
    MemoryStream direct(variant);
    PlainStream plain(variant);
    const std::string message_a = Load(a, direct);
    const std::string message_b = Load(b, plain);
    ASSERT_EQ(message_a, message_b) << what;
    ASSERT_EQ(a.RecordCount(), b.RecordCount()) << what;
    for (int f = 0; f < 3; ++f) ASSERT_EQ(Column(a, f), Column(b, f)) << what;
  };
  // Prefixes every 97 bytes, from the empty file up to the whole one.
  for (std::size_t cut = 0; cut <= bytes.size(); cut += 97) {
    compare(bytes.substr(0, cut), "cut at " + std::to_string(cut));
  }
  // Starting at 4 leaves the signature intact; each chosen byte is XORed with 0x5A.
  for (std::size_t pos = 4; pos < bytes.size(); pos += 131) {
    std::string changed = bytes;
    changed[pos] = static_cast<char>(changed[pos] ^ 0x5A);
    compare(changed, "byte changed at " + std::to_string(pos));
  }
}

TEST(RecordStoreTest, LoadingAppendsPostsAndLandsOnTheFirstRecord) {
  TVirtualDataSet source;
  OpenTextDataset(source, {"A"});
  AppendRows(source, {{"x"}, {"y"}});
  const std::string bytes = Save(source);
  EXPECT_TRUE(source.Eof());  // saving walked to the end

  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A"});
  ds.Fields(0).SetReadOnly(true);  // loading mode fills it all the same
  ds.SetLoadingMode(true);
  // Loading mode is on only while the old row is appended despite the read-only field.
  AppendRows(ds, {{"old"}});
  ds.SetLoadingMode(false);
  TBinaryStreamFormat format;
  MemoryStream stream(bytes);
  // LoadFromStream returns the number of records it loaded, 2, and places them after old.
  EXPECT_EQ(ds.LoadFromStream(stream, format), 2);
  // Afterwards the current record is the first one, not the last one loaded.
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_TRUE(ds.Bof());
  EXPECT_EQ(Column(ds, 0), (std::vector<std::string>{"old", "x", "y"}));
  ds.Last();
  EXPECT_EQ(ds.RecordStatus(), 2);
  EXPECT_FALSE(ds.LoadingMode());
}

// The one-record helpers that scanners and exporters use.
TEST(RecordStoreTest, RecordValuesHelpers) {
  TVirtualDataSet source;
  OpenTextDataset(source, {"A", "B"});
  AppendRows(source, {{"x", "y"}, {"A1", ""}});
  MemoryStream out;
  {
    // No Flush is called: leaving this scope is what puts the bytes in out.
    TXWriter writer(out, 1024);
    // Index 1 is the second record, A1 and empty, written without the signature or the list end.
    WriteRecordValues(writer, source, 1);
  }
  EXPECT_EQ(Hex(out.Bytes()), "01 02 00 08 06 02 41 31 09 00");

  TVirtualDataSet target;
  OpenTextDataset(target, {"A", "B"});
  AppendRows(target, {{"alt", "alt"}});
  target.Edit();
  // Rewind so the reader starts at the record written above.
  out.SetPosition(0);
  TXReader reader(out, 1024);
  // The target is in edit state; the null B replaces alt.
  ReadRecordValues(reader, target);
  target.Post();
  EXPECT_EQ(target.Fields(0).AsString(), "A1");
  EXPECT_TRUE(target.Fields(1).IsNull());
  EXPECT_EQ(target.RecordStatus(), 1);
}

TEST(RecordStoreTest, BufferSizeHasAFloor) {
  TBinaryStreamFormat format;
  EXPECT_EQ(format.BufferSize(), 16384u);
  // A size below the floor is raised to 16384, while a larger one is kept.
  format.SetBufferSize(100);
  EXPECT_EQ(format.BufferSize(), 16384u);
  format.SetBufferSize(65536);
  EXPECT_EQ(format.BufferSize(), 65536u);
}

TEST(RecordStoreTest, StructureFileBytesAndIdRule) {
  TVirtualDataSet ds;
  ds.AddFieldDef("Preis", FieldType::kString, 100);
  ds.AddFieldDef("Anzahl", FieldType::kInteger, 0);
  MemoryStream stream;
  ds.SaveStructure(stream);
  // Each field is a line of quoted name, type number and size ending in CRLF; String is 1 and
  // Integer 3 here.
  EXPECT_EQ(stream.Bytes(), "\"Preis\",\"1\",\"100\"\r\n\"Anzahl\",\"3\",\"0\"\r\n");
  // The stream is rewound after writing.
  EXPECT_EQ(stream.Position(), 0);

  TVirtualDataSet loaded;
  loaded.AddFieldDef("Alt", FieldType::kString, 1);
  MemoryStream text(
      std::string("\"ID\",\"1\",\"0\"\r\n\"Name\",\"1\",\"50\"\r\n\"id2\",\"x\",\"-\"\r\n\"Preis\","
                  "\"6\",\"0\"\r\n"));
  // Loading replaces the earlier def Alt and, with false, leaves the dataset closed.
  loaded.LoadStructure(text, false);
  EXPECT_FALSE(loaded.Active());
  const std::vector<FieldDef>& defs = loaded.FieldDefs();
  ASSERT_EQ(defs.size(), 4u);
  EXPECT_EQ(defs[0].name, "ID");
  // A field named ID declared with type 1 becomes an Integer.
  EXPECT_EQ(defs[0].type, FieldType::kInteger);
  EXPECT_EQ(defs[1].type, FieldType::kString);
  EXPECT_EQ(defs[1].size, 50);
  EXPECT_EQ(defs[2].type, FieldType::kUnknown);  // not numbers: 0
  EXPECT_EQ(defs[2].size, 0);
  // Type 6 maps to kFloat.
  EXPECT_EQ(defs[3].type, FieldType::kFloat);

  MemoryStream id_only(std::string("\"ID\",\"1\",\"0\"\r\n\"id\",\"1\",\"0\"\r\n"));
  EXPECT_THROW(loaded.LoadStructure(id_only, true), Exception);  // names differ only in case
  MemoryStream lower(std::string("\"id\",\"1\",\"0\"\r\n"));
  // With true the dataset is opened.
  loaded.LoadStructure(lower, true);
  EXPECT_TRUE(loaded.Active());
  EXPECT_EQ(loaded.Fields(0).DataType(), FieldType::kString);  // only "ID" exactly
}

TEST(RecordStoreTest, StructureFromFile) {
  test::ScratchDir dir;
  dir.WriteFile("csv.struct", "\"Nr\",\"1\",\"20\"\r\n");
  TVirtualDataSet ds;
  // With a path, LoadStructure returns whether the file was read; FieldByName finds Nr under nr.
  EXPECT_TRUE(ds.LoadStructure(dir.path() + "csv.struct", true));
  EXPECT_EQ(ds.FieldByName("nr").Size(), 20);
  // A missing file gives false and keeps the structure and the open dataset from before.
  EXPECT_FALSE(ds.LoadStructure(dir.path() + "fehlt.struct", true));
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(ds.FieldCount(), 1);
}

TEST(RecordStoreTest, FilesRoundTripAndMissingOrEmptyFilesLoadNothing) {
  test::ScratchDir dir;
  test::FaultEnv env;
  platform::ScopedEnv use(env);
  env.SkipSleep();
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A", "B"});
  AppendRows(ds, {{"A1", ""}});
  TBinaryStreamFormat format;
  ds.SaveToFile(dir.path() + "korb.file", format);
  EXPECT_EQ(Hex(dir.ReadFile("korb.file")), "54 50 46 30 01 01 02 00 08 06 02 41 31 09 00 00");

  TVirtualDataSet loaded;
  OpenTextDataset(loaded, {"A", "B"});
  // LoadFromFile returns the number of records loaded.
  EXPECT_EQ(loaded.LoadFromFile(dir.path() + "korb.file", format), 1);
  EXPECT_EQ(loaded.Fields(0).AsString(), "A1");
  // A missing file and an empty file each load nothing and keep the record already there.
  EXPECT_EQ(loaded.LoadFromFile(dir.path() + "fehlt.file", format), 0);
  dir.WriteFile("leer.file", "");
  EXPECT_EQ(loaded.LoadFromFile(dir.path() + "leer.file", format), 0);
  EXPECT_EQ(loaded.RecordCount(), 1);
}

TEST(RecordStoreTest, SaveToFileRetriesThenReports) {
  test::ScratchDir dir;
  test::FaultEnv env;
  platform::ScopedEnv use(env);
  env.SkipSleep();
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A"});
  AppendRows(ds, {{"neu"}});
  TBinaryStreamFormat format;
  dir.WriteFile("korb.file", "alt");

  // Three failed creations cost three waits totalling 300 ms, and the fourth attempt writes the
  // new file.
  env.FailNewWritableFile(3, "korb.file");
  ds.SaveToFile(dir.path() + "korb.file", format);
  EXPECT_EQ(env.counts().sleeps, 3);
  EXPECT_EQ(env.counts().slept_ms, 300);
  EXPECT_NE(dir.ReadFile("korb.file"), "alt");

  dir.WriteFile("korb.file", "alt");
  // Always failing: ten attempts with nine waits between them, then IoError, and the old file
  // stays. The counts carry on from the first part, hence 3 + 9.
  env.FailNewWritableFile(test::FaultEnv::kAlways, "korb.file");
  EXPECT_THROW(ds.SaveToFile(dir.path() + "korb.file", format), IoError);
  EXPECT_EQ(env.counts().sleeps, 3 + 9);  // ten attempts in all
  EXPECT_EQ(dir.ReadFile("korb.file"), "alt");

  // On a closed dataset saving throws at once, and its message is compared as code-page text.
  ds.Close();
  EXPECT_EQ(
      [&] {
        try {
          ds.SaveToFile(dir.path() + "korb.file", format);
        } catch (const Exception& e) {
          return std::string(e.what());
        }
        return std::string();
      }(),
      Utf8ToAnsi("Operation bei geschlossener Datenmenge nicht ausführbar"));
}

TEST(RecordStoreTest, AFailedWriteLeavesTheOldFile) {
  test::ScratchDir dir;
  test::FaultEnv env;
  platform::ScopedEnv use(env);
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"A"});
  // 2000 rows of 90 bytes give a file of more than 180000 bytes.
  for (int i = 0; i < 2000; ++i) AppendRows(ds, {{std::string(90, 'x')}});
  dir.WriteFile("korb.file", "alt");
  // The first append to the file fails; the old contents must survive, and views must end up
  // enabled.
  env.FailAppend(1, "korb.file");
  TBinaryStreamFormat format;
  EXPECT_THROW(ds.SaveToFile(dir.path() + "korb.file", format), IoError);
  EXPECT_EQ(dir.ReadFile("korb.file"), "alt");
  EXPECT_FALSE(ds.ViewsDisabled());
}

}  // namespace
}  // namespace av
