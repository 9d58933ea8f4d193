/*
 * Checks the suggestion format, which passes each non-null text value of the search columns to a
 * word sink in file order instead of loading records. Collect sets the columns and sink, then
 * records the texts, the load result and any error. CollectBoth runs it over a MemoryStream and
 * over a stream that hides its bytes. Both runs must make the same calls and leave the dataset
 * empty.
 */
#include "engine/fast_suggest_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "engine/stream.h"
#include "engine/virtual_dataset.h"
#include "support/dataset_fixtures.h"
#include "support/record_file_builder.h"

namespace av {
namespace {

using test::OpenTextDataset;
using Texts = std::vector<std::string>;

// A stream that does not hand out its bytes: the format reads with the
// reader alone.
class PlainStream : public Stream {
 public:
  explicit PlainStream(std::string bytes) : inner_(std::move(bytes)) {}
  std::size_t Read(void* b, std::size_t n) override { return inner_.Read(b, n); }
  void Write(const void* b, std::size_t n) override { inner_.Write(b, n); }
  std::int64_t Seek(std::int64_t o, SeekOrigin s) override { return inner_.Seek(o, s); }

 private:
  MemoryStream inner_;
};

struct Reading {
  Texts texts;
  std::string error;
  // Stays -1 when LoadFromStream throws, so a failed load is told apart from one returning 0.
  std::int64_t result = -1;
};

Reading Collect(TVirtualDataSet& ds, Stream& stream, const std::string& columns) {
  TFastSuggestBinaryStreamFormat format;
  format.SetSearchColumns(columns);
  Reading run;
  // Each view is copied into an owned string as it arrives.
  format.SetWordSink([&](std::string_view text) { run.texts.emplace_back(text); });
  try {
    run.result = ds.LoadFromStream(stream, format);
  } catch (const Exception& e) {
    run.error = e.what();
  }
  return run;
}

// Both ways of reading must make the same calls.
Reading CollectBoth(TVirtualDataSet& ds, const std::string& bytes, const std::string& columns) {
  MemoryStream memory(bytes);
  const Reading direct = Collect(ds, memory, columns);
  PlainStream plain(bytes);
  const Reading read = Collect(ds, plain, columns);
  EXPECT_EQ(direct.texts, read.texts);
  EXPECT_EQ(direct.error, read.error);
  // Both runs share the dataset, which must still hold no record, so the format only calls the
  // sink.
  EXPECT_EQ(ds.RecordCount(), 0);
  return direct;
}

// The usual, grouped, long-string, wide and raw code-page forms all reach the sink, and a null
// value makes no call. The last, hand-written record gives one call with an empty text.
TEST(FastSuggestFormatTest, HandsTheMarkedTextsToTheSinkInFileOrder) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"Nr", "Text", "Gruppe"});
  test::RecordFileBuilder file;
  file.Usual({"1", "Kabel rot", "Elektro"});
  file.Usual({"2", "", Utf8ToAnsi("Sanitär")});  // null: no call
  file.Usual({"3", Utf8ToAnsi("Übergangsstück"), ""});
  file.Groups({{"4", "erste", "x"}, {"4", "zweite", "y"}});  // both groups count
  file.LongStrings({"5", "lang", "z"});
  file.Wide({"6", Utf8ToAnsi("wide ä"), "w"});
  file.RawAnsi({"7", Utf8ToAnsi("roh ö"), "r"});
  file.Raw(
      std::string("\x01\x02\x00\x08\x06\x01"
                  "8\x08\x14\x02\x00\x00\x00\xC3\x28\x09\x00",
                  17));
  const Reading run = CollectBoth(ds, file.Finish(), "text, gruppe");
  // 0 records are loaded; the texts go only to the sink.
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.texts,
            (Texts{"Kabel rot", "Elektro", Utf8ToAnsi("Sanitär"), Utf8ToAnsi("Übergangsstück"),
                   "erste", "x", "zweite", "y", "lang", "z", Utf8ToAnsi("wide ä"), "w",
                   Utf8ToAnsi("roh ö"), "r", ""}));  // malformed UTF-8 reads as the empty text
}

// An empty or unknown column list makes no calls, a quoted name still selects its field, and an
// empty file makes no calls.
TEST(FastSuggestFormatTest, NoColumnsNoCalls) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"Nr", "Text"});
  test::RecordFileBuilder file;
  file.Usual({"1", "Kabel"});
  const std::string bytes = file.Finish();
  EXPECT_EQ(CollectBoth(ds, bytes, "").texts, Texts{});
  EXPECT_EQ(CollectBoth(ds, bytes, "Preis").texts, Texts{});
  EXPECT_EQ(CollectBoth(ds, bytes, "\"Text\"").texts, Texts{"Kabel"});
  EXPECT_EQ(CollectBoth(ds, "", "Text").texts, Texts{});  // an empty file
}

// Only fields up to index 255 are passed, so F256 and F299 are dropped although named. In the
// typed dataset, the integer field Menge is named but only the text ab reaches the sink.
TEST(FastSuggestFormatTest, FieldsBeyondIndex255AndNonTextFieldsAreNeverPassed) {
  TVirtualDataSet ds;
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) names.push_back("F" + std::to_string(i));
  OpenTextDataset(ds, names);
  test::Values values(300, "");
  values[3] = "drei";
  values[255] = "zweihundertfuenfundfuenfzig";
  values[256] = "zu weit";
  values[299] = "viel zu weit";
  test::RecordFileBuilder file;
  file.Usual(values);
  EXPECT_EQ(CollectBoth(ds, file.Finish(), "F3,F255,F256,F299").texts,
            (Texts{"drei", "zweihundertfuenfundfuenfzig"}));

  TVirtualDataSet typed;
  typed.AddFieldDef("Menge", FieldType::kInteger);
  typed.AddFieldDef("Text", FieldType::kString, 20);
  typed.Open();
  test::RecordFileBuilder numbers;
  numbers.Raw(
      std::string("\x01\x02\x00\x08\x02\x07\x08\x06\x02"
                  "ab\x00",
                  12));
  EXPECT_EQ(CollectBoth(typed, numbers.Finish(), "Menge,Text").texts, (Texts{"ab"}));
}

// The texts of the records before the damaged one are delivered. Then the read error ends the run
// with the same message either way.
TEST(FastSuggestFormatTest, ADamagedFileFailsAfterTheCallsBeforeIt) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"Nr", "Text"});
  test::RecordFileBuilder file;
  file.Usual({"1", "eins"});
  file.Usual({"2", "zwei"});
  file.Raw(
      std::string("\x01\x02\x00\x08\x06\x01"
                  "3\x07",
                  8));  // a null flag of 07
  const std::string bytes = file.Finish();
  const Reading run = CollectBoth(ds, bytes, "Text");
  EXPECT_EQ(run.texts, (Texts{"eins", "zwei"}));
  EXPECT_EQ(run.error,
            "TXReader.EReadError: SInvalidPropertyValue: TXReader.ReadBoolean Stream.Size=" +
                std::to_string(bytes.size()) + " At " + std::to_string(bytes.size()));
}

}  // namespace
}  // namespace av
