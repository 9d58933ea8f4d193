/*
 * Checks the filtering load format against small files written by the ordinary binary format.
 * Store saves rows through a dataset with three text fields and returns the bytes. Find loads
 * those bytes through TFastFilterBinaryStreamFormat, set from a Search, and returns the Nr column
 * the dataset then holds. The tests pin down the matching rule: each query word must occur,
 * ignoring case, in at least one search column. They also cover quoting, empty queries and column
 * lists, the result limit under one or several threads, the streams accepted, and what a read
 * error leaves in the dataset.
 */
#include "engine/fast_filter_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "engine/mapped_file_stream.h"
#include "engine/stream.h"
#include "engine/stream_format.h"
#include "engine/tx_reader.h"
#include "engine/tx_writer.h"
#include "engine/virtual_dataset.h"
#include "support/dataset_fixtures.h"
#include "support/record_file_builder.h"
#include "support/scratch_dir.h"

namespace av {
namespace {

using test::AppendRows;
using test::Column;
using test::OpenTextDataset;

// Test texts are written in UTF-8 source and converted to the Windows-1252 form that stored values
// and queries use, so an umlaut takes one byte.
std::string A(const char* utf8) {
  return Utf8ToAnsi(utf8);
}

// Store and Find both open their dataset with these names, so the saved record layout and the
// loading dataset agree; Nr is column 0, which Find returns.
const std::vector<std::string> kFields = {"Nr", "Text", "Gruppe"};

// Serializes the rows through the ordinary binary format into memory and returns the raw bytes,
// which tests reload or search for byte patterns.
std::string Store(const std::vector<std::vector<std::string>>& rows) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, kFields);
  AppendRows(ds, rows);
  MemoryStream stream;
  TBinaryStreamFormat format;
  ds.SaveToStream(stream, format);
  return stream.Bytes();
}

// Members are in brace-list order, so a test can give just the query, or the query and columns,
// and so on; max 0 means no limit, as the 5000 matches found with max 0 below show.
struct Search {
  std::string query;  // Windows-1252
  std::string columns = "Nr,Text";
  std::int64_t max = 0;
  int threads = 1;
  std::size_t chunk = TFastFilterBinaryStreamFormat::kDefaultChunkSize;
};

// The "Nr" of every record found.
std::vector<std::string> Find(const std::string& bytes, const Search& search) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, kFields);
  MemoryStream stream(bytes);
  TFastFilterBinaryStreamFormat format;
  format.SetQuery(search.query);
  format.SetSearchColumns(search.columns);
  format.SetMaxResults(search.max);
  format.SetScanThreads(search.threads);
  format.SetChunkSize(search.chunk);
  // The dataset starts empty here, so the count the load returns must equal the records it now
  // holds.
  const std::int64_t count = ds.LoadFromStream(stream, format);
  EXPECT_EQ(count, ds.RecordCount());
  return Column(ds, 0);
}

using Nrs = std::vector<std::string>;

// The search columns default to Nr and Text, so a word found only in Gruppe does not count. Spaces
// and commas both separate words, and every word must be found.
TEST(FastFilterFormatTest, EveryWordMustBeInASearchColumn) {
  const std::string bytes = Store({
      {"1", "Kupferrohr 15 mm", "Rohre"},
      {"2", "Rohrschelle", "rot"},  // rot only outside the search columns
      {"3", "Rohr rot lackiert", "Farben"},
      {"4", "ROHRBOGEN", "Rohre"},
      {"5", "Schlauch", "Rohrzubehoer"},  // rohr only outside
  });
  EXPECT_EQ(Find(bytes, {"rohr"}), (Nrs{"1", "2", "3", "4"}));
  EXPECT_EQ(Find(bytes, {"rohr rot"}), (Nrs{"3"}));
  EXPECT_EQ(Find(bytes, {"rohr,rot"}), (Nrs{"3"}));
  EXPECT_EQ(Find(bytes, {"Rohrzubehoer"}), Nrs{});
  // Adding Gruppe to the search columns makes record 5 match.
  EXPECT_EQ(Find(bytes, {"Rohrzubehoer", "Gruppe"}), (Nrs{"5"}));
}

// Both Nr (Rohr 1) and Text (Stahlrohr) contain rohr, but rot lies only in Gruppe. The record
// fails until Gruppe is searched as well.
TEST(FastFilterFormatTest, RohrInTwoColumnsAndRotOutsideIsRejected) {
  const std::string bytes = Store({{"Rohr 1", "Stahlrohr", "rot"}});
  EXPECT_EQ(Find(bytes, {"rohr rot"}), Nrs{});
  EXPECT_EQ(Find(bytes, {"rohr rot", "Nr,Text,Gruppe"}), (Nrs{"Rohr 1"}));
}

// The quoted phrase spans the bytes between two stored values, so it occurs in the raw record
// bytes but in no single field value. It must never match, even with all columns searched.
TEST(FastFilterFormatTest, AWordAcrossTwoValuesIsNotFound) {
  // "abc" then the next field's flag 08, tag 06 and length 03, then "def".
  const std::string bytes = Store({{"abc", "def", ""}});
  const std::string across =
      "c\x08\x06\x03"
      "d";
  EXPECT_NE(bytes.find(across), std::string::npos);
  EXPECT_EQ(Find(bytes, {"\"" + across + "\""}), Nrs{});
  EXPECT_EQ(Find(bytes, {"\"" + across + "\"", "Nr,Text,Gruppe"}), Nrs{});
  // bc lies inside abc (Nr) and de inside def (Text), so each word is within one value and the
  // record is found.
  EXPECT_EQ(Find(bytes, {"bc,de"}), (Nrs{"abc"}));
}

// Case folding covers accented letters, so Ü matches ü and Ö matches ö. It does not turn ß into
// ss, nor ö into o.
TEST(FastFilterFormatTest, UmlautsMatchInEitherCase) {
  const std::string bytes = Store({
      {"1", A("Übergangsstück"), ""},
      {"2", A("Heizöl"), ""},
      {"3", A("ÖLWANNE"), ""},
      {"4", A("Café"), ""},
      {"5", "Strasse", ""},
  });
  EXPECT_EQ(Find(bytes, {A("übergang")}), (Nrs{"1"}));
  EXPECT_EQ(Find(bytes, {A("ÜBERGANGSSTÜCK")}), (Nrs{"1"}));
  EXPECT_EQ(Find(bytes, {A("öl")}), (Nrs{"2", "3"}));
  EXPECT_EQ(Find(bytes, {A("Öl")}), (Nrs{"2", "3"}));
  EXPECT_EQ(Find(bytes, {A("CAFÉ")}), (Nrs{"4"}));
  EXPECT_EQ(Find(bytes, {A("straße")}), Nrs{});
  EXPECT_EQ(Find(bytes, {"ol"}), Nrs{});
}

// Unquoted, 3x1,5 splits at the comma into 3x1 and 5, which record 2 also holds. Quoted, the comma
// or the space stays inside one word, and only record 3 holds the contiguous text Kabel 3x1.
TEST(FastFilterFormatTest, QuotedPhrasesAreOneWord) {
  const std::string bytes = Store({
      {"1", "Kabel NYM 3x1,5", ""},
      {"2", "Kabel 5 m 3x1", ""},
      {"3", "Kabel 3x1,5 grau", ""},
  });
  EXPECT_EQ(Find(bytes, {"kabel 3x1,5"}), (Nrs{"1", "2", "3"}));  // 3x1 and 5
  EXPECT_EQ(Find(bytes, {"\"3x1,5\" kabel"}), (Nrs{"1", "3"}));
  EXPECT_EQ(Find(bytes, {"\"kabel 3x1\""}), (Nrs{"3"}));
}

// Queries made only of separators, blanks or an empty quoted phrase yield no words. No words finds
// no record rather than every record.
TEST(FastFilterFormatTest, AQueryWithoutWordsFindsNothing) {
  const std::string bytes = Store({{"1", "a", ""}, {"2", "b", ""}});
  for (const char* query : {"", ",", " , ,", "\"\"", "   "}) {
    EXPECT_EQ(Find(bytes, {query}), Nrs{}) << query;
  }
}

// Column names are matched ignoring case and surrounding blanks, and may be quoted; unknown names
// are dropped. A list that names no existing field finds nothing.
TEST(FastFilterFormatTest, SearchColumnsNamingNothingFindNothing) {
  const std::string bytes = Store({{"1", "Kabel", "Kabel"}});
  EXPECT_EQ(Find(bytes, {"kabel", ""}), Nrs{});
  EXPECT_EQ(Find(bytes, {"kabel", "  "}), Nrs{});
  EXPECT_EQ(Find(bytes, {"kabel", "Preis,Menge"}), Nrs{});
  EXPECT_EQ(Find(bytes, {"kabel", "preis,  TEXT"}), (Nrs{"1"}));  // ignoring case
  EXPECT_EQ(Find(bytes, {"kabel", "\"Gruppe\""}), (Nrs{"1"}));
}

// Every sixth row (i % 6 == 5) lacks kabel, so kabel matches 5000 of the 6000 rows, and the first
// 1000 matches are the first indices that skip those rows.
TEST(FastFilterFormatTest, MaxResultsStopsAfterThatManyRecordsInFileOrder) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 6000; ++i) {
    rows.push_back(
        {std::to_string(i), i % 6 == 5 ? "Schlauch" : "Kabel Nr " + std::to_string(i), ""});
  }
  const std::string bytes = Store(rows);
  Nrs first;
  for (int i = 0; first.size() < 1000; ++i) {
    if (i % 6 != 5) first.push_back(std::to_string(i));
  }
  // One thread, and several threads over small chunks.
  EXPECT_EQ(Find(bytes, {"kabel", "Nr,Text", 1000}), first);
  // Three threads over 4096-byte chunks must still return exactly the first 1000 matches in file
  // order, not whichever chunks finish first.
  EXPECT_EQ(Find(bytes, {"kabel", "Nr,Text", 1000, 3, 4096}), first);
  EXPECT_EQ(Find(bytes, {"kabel", "Nr,Text", 0, 3, 4096}).size(), 5000u);
  // Schlauch occurs in 6000 / 6 = 1000 rows, so the limit is reached exactly at the last of them.
  EXPECT_EQ(Find(bytes, {"schlauch", "Nr,Text", 1000, 3, 4096}).size(), 1000u);
}

// PlainStream wraps a MemoryStream but is not one, so the format cannot reach its bytes and
// refuses it with an exception naming the two accepted stream kinds.
TEST(FastFilterFormatTest, TheStreamMustHoldItsBytes) {
  class PlainStream : public Stream {
   public:
    explicit PlainStream(std::string bytes) : inner_(std::move(bytes)) {}
    std::size_t Read(void* b, std::size_t n) override { return inner_.Read(b, n); }
    void Write(const void* b, std::size_t n) override { inner_.Write(b, n); }
    std::int64_t Seek(std::int64_t o, SeekOrigin s) override { return inner_.Seek(o, s); }

   private:
    MemoryStream inner_;
  };
  PlainStream stream(Store({{"1", "a", ""}}));
  TVirtualDataSet ds;
  OpenTextDataset(ds, kFields);
  TFastFilterBinaryStreamFormat format;
  format.SetQuery("a");
  format.SetSearchColumns("Text");
  try {
    ds.LoadFromStream(stream, format);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "WorkStream must InheritsFrom TMemoryStream or TMappedFileStream");
  }
  // An empty stream or query is answered before the stream is looked at.
  PlainStream empty("");
  EXPECT_EQ(ds.LoadFromStream(empty, format), 0);
}

// A mapped file is the other accepted stream; the query ROHR matches Rohr ignoring case.
TEST(FastFilterFormatTest, ReadsAMappedFile) {
  test::ScratchDir dir;
  dir.WriteFile("main.file", Store({{"1", "Kabel", ""}, {"2", "Rohr", ""}}));
  TMappedFileStream stream(dir.path() + "main.file");
  TVirtualDataSet ds;
  OpenTextDataset(ds, kFields);
  TFastFilterBinaryStreamFormat format;
  format.SetQuery("ROHR");
  format.SetSearchColumns("Text");
  EXPECT_EQ(ds.LoadFromStream(stream, format), 1);
  EXPECT_EQ(Column(ds, 1), (Nrs{"Rohr"}));
  EXPECT_EQ(ds.RecNo(), 1);  // on the first record after the load
}

// AcceptRecord checks the current record's field values in the dataset, not the file bytes,
// against the same words and search columns, so edits change the verdict.
TEST(FastFilterFormatTest, AcceptRecordTriesEveryWordInAnyColumn) {
  const std::string bytes = Store({{"Kabel", "rot", "blau"}});
  TVirtualDataSet ds;
  OpenTextDataset(ds, kFields);
  MemoryStream stream(bytes);
  TFastFilterBinaryStreamFormat format;
  format.SetQuery("kabel,ROT");
  format.SetSearchColumns("Nr,Text");
  ASSERT_EQ(ds.LoadFromStream(stream, format), 1);
  EXPECT_TRUE(format.AcceptRecord(ds));
  ds.Edit();
  ds.Fields(1).SetAsString("blau");
  EXPECT_FALSE(format.AcceptRecord(ds));  // rot is nowhere now
  // Nr is a search column, so once it holds both words the record is acceptable again.
  ds.Fields(0).SetAsString("rot Kabel");
  EXPECT_TRUE(format.AcceptRecord(ds));
}

TEST(FastFilterFormatTest, TheLimitCountsTheRecordsTheDatasetHolds) {
  // Long enough that the reserve (file size / 303 bytes per record) takes
  // the two records held before.
  const std::string pad(100, 'x');
  const std::string bytes = Store({{"1", "Kabel", pad},
                                   {"2", "Rohr", pad},
                                   {"3", "Kabel", pad},
                                   {"4", "", pad},
                                   {"5", "", pad},
                                   {"6", "", pad}});
  struct Case {
    const char* query;
    std::vector<std::string> found;  // after the two records held before
  };
  // Holding MaxResults records already: the scan stops after the first record
  // unless that one is taken (then the dataset never holds exactly 2 again).
  const Case cases[] = {{"rohr", {}}, {"kabel", {"1", "3"}}};
  // For rohr, record 1 is rejected and the count stays at 2, so the scan ends before record 2. For
  // kabel, record 1 raises the count to 3, which never equals 2 again, so record 3 is found too.
  for (const Case& c : cases) {
    TVirtualDataSet ds;
    OpenTextDataset(ds, kFields);
    AppendRows(ds, {{"a", "", ""}, {"b", "", ""}});
    ds.SetRecordCapacity(1000);
    MemoryStream stream(bytes);
    TFastFilterBinaryStreamFormat format;
    format.SetQuery(c.query);
    format.SetSearchColumns("Text");
    format.SetMaxResults(2);
    ds.LoadFromStream(stream, format);
    Nrs expected = {"a", "b"};
    expected.insert(expected.end(), c.found.begin(), c.found.end());
    EXPECT_EQ(Column(ds, 0), expected) << c.query;
  }
}

// The load throws the list-capacity error, whose message carries the capacity 0. The record held
// before the load is left in place.
TEST(FastFilterFormatTest, ReservingFailsForADatasetThatHoldsTooMuch) {
  // One record of about 20 bytes reserves room for none; the dataset holds one.
  const std::string bytes = Store({{"1", "Kabel", ""}});
  TVirtualDataSet ds;
  OpenTextDataset(ds, kFields);
  AppendRows(ds, {{"a", "", ""}});
  MemoryStream stream(bytes);
  TFastFilterBinaryStreamFormat format;
  format.SetQuery("kabel");
  format.SetSearchColumns("Text");
  try {
    ds.LoadFromStream(stream, format);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), A("Die Kapazität der Liste ist erschöpft (0)"));
  }
  EXPECT_EQ(ds.RecordCount(), 1);
}

// A record written as several value groups is judged by what its last group leaves in each field.
// Record 1 ends with Text null, record 2 ends with Kabel in Text, and record 3 ends with Schlauch
// in Text and Kabel in Gruppe.
TEST(FastFilterFormatTest, TheLastGroupOfARecordCounts) {
  test::RecordFileBuilder file;
  file.Groups({{"1", "Kabel", ""}, {"1", "", ""}});  // Text is null in the end
  file.Groups({{"2", "", ""}, {"2", "Kabel", ""}});
  file.Groups({{"3", "Rohr", ""}, {"3", "Schlauch", "Kabel"}});
  const std::string bytes = file.Finish();
  EXPECT_EQ(Find(bytes, {"kabel", "Text"}), (Nrs{"2"}));
  EXPECT_EQ(Find(bytes, {"kabel", "Gruppe"}), (Nrs{"3"}));
  // Rohr appears only in the first group of record 3, which the second group overwrites, so
  // nothing is found.
  EXPECT_EQ(Find(bytes, {"rohr", "Text"}), Nrs{});
}

// The file is written by hand with TXWriter. The expected message comes from reading the same
// record directly, so the test does not depend on the message text.
TEST(FastFilterFormatTest, ACandidateIsReadInFullEvenWhenItIsRejected) {
  // A large-integer field holding a float beyond its range: reading the
  // candidate fails, although its search column would reject it anyway.
  auto structure = [](TVirtualDataSet& ds) {
    ds.AddFieldDef("Menge", FieldType::kLargeint);
    ds.AddFieldDef("Text", FieldType::kString, 20);
    ds.AddFieldDef("Gruppe", FieldType::kString, 20);
    ds.Open();
  };
  // One list holding one record: a leading integer, then a false boolean before each field value,
  // with a float too large for the large-integer field as the first value.
  MemoryStream file;
  {
    TXWriter w(file, 1024);
    w.WriteSignature();
    w.WriteListBegin();
    w.WriteListBegin();
    w.WriteInteger(0);
    w.WriteBoolean(false);
    w.WriteFloat(1e30);
    w.WriteBoolean(false);
    w.WriteString("Kabel");
    w.WriteBoolean(false);
    w.WriteString("rot");
    w.WriteListEnd();
    w.WriteListEnd();
  }
  // What reading the record fails with.
  std::string expected;
  {
    TVirtualDataSet ds;
    structure(ds);
    MemoryStream stream(file.Bytes());
    TXReader reader(stream, 16384);
    reader.ReadSignature();
    reader.ReadListBegin();
    ds.SetLoadingMode(true);
    ds.Append();
    try {
      ReadRecordValues(reader, ds);
    } catch (const Exception& e) {
      expected = e.what();
    }
  }
  // Fails early if the direct read succeeded, since then the final comparison would prove nothing.
  ASSERT_NE(expected, "");
  TVirtualDataSet ds;
  structure(ds);
  MemoryStream stream(file.Bytes());
  TFastFilterBinaryStreamFormat format;
  // rot lies in Gruppe, outside the Text search column, so the record would be rejected anyway.
  // The load must still fail, because a candidate is read completely before its columns are
  // checked.
  format.SetQuery("rot");
  format.SetSearchColumns("Text");
  try {
    ds.LoadFromStream(stream, format);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), expected);
  }
}

// Records 1, 2, 3 and 5 are well formed; the raw bytes between them damage the file. The load ends
// in a read error reported at the end of the stream. The matches 1 and 3 found before the damage
// stay, and loading mode is switched off.
TEST(FastFilterFormatTest, ADamagedFileKeepsTheRecordsFoundBeforeTheDamage) {
  test::RecordFileBuilder file;
  file.Usual({"1", "Kabel", ""});
  file.Usual({"2", "Rohr", ""});
  file.Usual({"3", "Kabel", ""});
  file.Raw(
      std::string("\x01\x02\x00\x08\x06\x01"
                  "4\x07",
                  8));  // a null flag of 07
  file.Usual({"5", "Kabel", ""});
  const std::string bytes = file.Finish();
  TVirtualDataSet ds;
  OpenTextDataset(ds, kFields);
  MemoryStream stream(bytes);
  TFastFilterBinaryStreamFormat format;
  format.SetQuery("kabel");
  format.SetSearchColumns("Text");
  try {
    ds.LoadFromStream(stream, format);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "TXReader.EReadError: SInvalidPropertyValue: TXReader.ReadBoolean Stream.Size=" +
                  std::to_string(bytes.size()) + " At " + std::to_string(bytes.size()));
  }
  EXPECT_EQ(Column(ds, 0), (Nrs{"1", "3"}));
  EXPECT_FALSE(ds.LoadingMode());
}

}  // namespace
}  // namespace av
