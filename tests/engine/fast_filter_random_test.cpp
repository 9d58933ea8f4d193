// The filter scanner against a plain implementation of the rule it follows:
// every record walked with the reader, every word searched byte by byte in
// the record's bytes with the umlaut fold, candidates read in full and
// checked against the search columns. Generated records (of every form a
// reader takes, with planted look-alikes of record boundaries), generated
// queries; the records found, their order and the errors must be the same.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "common/error.h"
#include "engine/fast_filter_format.h"
#include "engine/folded_word_finder.h"
#include "engine/stream.h"
#include "engine/stream_format.h"
#include "engine/string_list_ex.h"
#include "engine/tx_reader.h"
#include "engine/virtual_dataset.h"
#include "support/dataset_fixtures.h"
#include "support/record_file_builder.h"

namespace av {
namespace {

using test::OpenTextDataset;
using test::Values;

// The generated records fill all four fields, and the column choices name them in varied case.
const std::vector<std::string> kFields = {"A", "B", "C", "D"};

// --- the plain implementation ----------------------------------------------------------

// The lower-case letters' UTF-8 forms and their upper-case letters' forms.
const std::map<std::string, std::string>& CasePairsUtf8() {
  // Built once: for each byte from 0x80 up whose upper-case form differs, maps the lower-case
  // letter's UTF-8 bytes to its upper-case letter's.
  static const std::map<std::string, std::string> pairs = [] {
    std::map<std::string, std::string> m;
    for (int c = 0x80; c < 256; ++c) {
      const auto lower = static_cast<unsigned char>(c);
      if (AnsiUpper(lower) == lower) continue;
      m[AnsiToUtf8(std::string(1, static_cast<char>(lower)))] =
          AnsiToUtf8(std::string(1, static_cast<char>(AnsiUpper(lower))));
    }
    return m;
  }();
  return pairs;
}

// Two-byte lower-case forms replaced by their upper-case forms, then every
// byte through the upper-case table.
std::string PlainFold(std::string_view bytes) {
  // A matched two-byte sequence is replaced and then skipped, so its second byte is never paired
  // with the next one. After that, AnsiUpper folds ASCII and any remaining single bytes.
  std::string out(bytes);
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    const auto it = CasePairsUtf8().find(out.substr(i, 2));
    if (it != CasePairsUtf8().end()) {
      out.replace(i, 2, it->second);
      ++i;
    }
  }
  for (char& c : out) c = static_cast<char>(AnsiUpper(static_cast<unsigned char>(c)));
  return out;
}

// An empty text or word never matches. utf8 chooses between folding raw record bytes and
// upper-casing decoded field values in the code page.
bool PlainContains(std::string_view text, std::string_view word, bool utf8) {
  if (text.empty() || word.empty()) return false;
  const std::string t = utf8 ? PlainFold(text) : AnsiUpperCase(text);
  const std::string w = utf8 ? PlainFold(word) : AnsiUpperCase(word);
  return t.find(w) != std::string::npos;
}

// The rows the dataset holds after a scan, and the message of the exception that ended it, empty
// if none.
struct Outcome {
  std::vector<std::vector<std::string>> rows;
  std::string error;
};

std::vector<std::vector<std::string>> Rows(TVirtualDataSet& ds) {
  std::vector<std::vector<std::string>> rows;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    std::vector<std::string> row;
    for (int i = 0; i < ds.FieldCount(); ++i) row.push_back(ds.Fields(i).AsString());
    rows.push_back(row);
  }
  return rows;
}

Outcome PlainScan(const std::string& bytes, const std::string& query, const std::string& columns,
                  std::int64_t max) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, kFields);
  Outcome outcome;
  std::vector<std::string> words;
  // The query is converted to UTF-8, the form the byte search works in, before splitting with
  // comma-text rules; empty pieces such as an empty quoted phrase are dropped.
  for (const std::string& w : CommaTextSplit(AnsiToUtf8(query))) {
    if (!w.empty()) words.push_back(w);
  }
  std::vector<int> search;
  // Each listed name selects every field equal to it ignoring case. Sorting and removing
  // duplicates makes a name listed twice count once.
  for (const std::string& name : CommaTextSplit(columns)) {
    for (int i = 0; i < static_cast<int>(kFields.size()); ++i) {
      if (AnsiSameText(name, kFields[static_cast<std::size_t>(i)])) search.push_back(i);
    }
  }
  std::sort(search.begin(), search.end());
  search.erase(std::unique(search.begin(), search.end()), search.end());
  // An empty file, no words or an empty column list give no rows and no error. A list of only
  // unknown names still scans, so read errors still surface.
  if (bytes.empty() || words.empty() || CommaTextSplit(columns).empty()) return outcome;
  MemoryStream stream(bytes);
  ds.SetLoadingMode(true);
  try {
    TXReader reader(stream, 16384);
    reader.ReadSignature();
    reader.ReadListBegin();
    // Walks a record by skipping. A record is a list of groups, each a leading value, then one
    // boolean per field followed by a value when it is false.
    while (!reader.EndOfList()) {
      const std::int64_t start = reader.Position();
      reader.ReadListBegin();
      do {
        reader.SkipValue();
        for (std::size_t f = 0; f < kFields.size(); ++f) {
          if (!reader.ReadBoolean()) reader.SkipValue();
        }
      } while (!reader.EndOfList());
      // The span runs from the record's list begin to just before its list end. Each folded word
      // must occur in it to make the record a candidate.
      const std::int64_t end = reader.Position();
      reader.ReadListEnd();
      const std::string span =
          bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
      bool all = true;
      for (const std::string& w : words) all = all && PlainContains(span, w, true);
      if (all) {
        // A candidate is reread from its start into an appended record. It is posted only if each
        // word occurs in the decoded value of some search column.
        reader.SetPosition(start);
        ds.Append();
        ReadRecordValues(reader, ds);
        bool accept = true;
        for (const std::string& w : words) {
          bool found = false;
          for (const int i : search)
            found = found || PlainContains(ds.Fields(i).AsString(), Utf8ToAnsi(w), false);
          accept = accept && found;
        }
        accept ? ds.Post() : ds.Cancel();
      }
      // The limit is checked after every record walked, against the dataset's total. A rejected
      // record can therefore end the scan when the count already equals max.
      if (max != 0 && ds.RecordCount() == max) break;
    }
  } catch (const Exception& e) {
    outcome.error = e.what();
    // An error during a read leaves a record being appended; cancelling it keeps only posted rows
    // in the outcome.
    if (ds.State() != DataSetState::kBrowse) ds.Cancel();
  }
  outcome.rows = Rows(ds);
  return outcome;
}

// Rows are collected even after an exception, so partial results are compared as well as errors.
Outcome FastScan(const std::string& bytes, const std::string& query, const std::string& columns,
                 std::int64_t max, int threads, std::size_t chunk) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, kFields);
  MemoryStream stream(bytes);
  TFastFilterBinaryStreamFormat format;
  format.SetQuery(query);
  format.SetSearchColumns(columns);
  format.SetMaxResults(max);
  format.SetScanThreads(threads);
  format.SetChunkSize(chunk);
  Outcome outcome;
  try {
    ds.LoadFromStream(stream, format);
  } catch (const Exception& e) {
    outcome.error = e.what();
  }
  outcome.rows = Rows(ds);
  return outcome;
}

// --- generated files and queries ---------------------------------------------------------

const char* const kVocabularyUtf8[] = {
    "Kabel", "kabel",  "KABELBINDER", "Öl",   "öl",   "Heizöl", "ÖLWANNE", "Übergang",
    "über",  "Straße", "STRASSE",     "Café", "CAFÉ", "Škoda",  "škoda",   "Œuvre",
    "œuvre", "ÿ",      "Ÿ",           "×",    "÷",    "3x1,5",  "M8",      "rot",
    "Rohr",  "rohr",   "Žaba",        "ž",    "Ægir", "æ",      "€",       "µm",
    "a",     "ab",     "b",           "ä",    "Ä",    "é",      "É",       "ñ"};

// Converts the UTF-8 source words to the code page, covering accented letters in both cases, ß
// against ss, and letters without case.
std::vector<std::string> Vocabulary() {
  std::vector<std::string> words;
  for (const char* w : kVocabularyUtf8) words.push_back(Utf8ToAnsi(w));
  return words;
}

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : rng_(seed), words_(Vocabulary()) {}

  // Uniform from 0 to n - 1; every choice draws from the one seeded engine, so a run is
  // repeatable.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Each of upper-casing, lower-casing and cutting a two-byte piece from position 0 or 1 happens
  // with chance 1/6. Half the time the word is left as is. Pieces let words match inside other
  // words.
  std::string Word() {
    std::string w = words_[static_cast<std::size_t>(Below(static_cast<int>(words_.size())))];
    switch (Below(6)) {
      case 0:
        return AnsiUpperCase(w);
      case 1:
        return AnsiLowerCase(w);
      case 2:  // a piece of it
        if (w.size() > 2) return w.substr(static_cast<std::size_t>(Below(2)), 2);
        return w;
      default:
        return w;
    }
  }

  // One value in five is empty. The others join one to three words, with a comma one time in three
  // and a space otherwise.
  std::string Value() {
    if (Below(5) == 0) return "";
    std::string v;
    const int n = 1 + Below(3);
    for (int i = 0; i < n; ++i) {
      if (i > 0) v += Below(3) == 0 ? "," : " ";
      v += Word();
    }
    return v;
  }

  Values Record() {
    Values values;
    for (std::size_t i = 0; i < kFields.size(); ++i) values.push_back(Value());
    return values;
  }

  // Mostly usual records; now and then every other form a reader takes, and
  // values that look like record boundaries.
  std::string File(int records, bool damage) {
    test::RecordFileBuilder file;
    for (int r = 0; r < records; ++r) {
      Values values = Record();
      if (Below(40) == 0)
        values[static_cast<std::size_t>(Below(4))] = std::string("x\0\x01\x02\0y", 6);
      // Each special form is used for one record in 30, the usual form for 25 in 30. Groups puts
      // an unrelated record before the real values, so its words can make a candidate without
      // deciding it.
      switch (Below(30)) {
        case 0:
          file.Groups({Record(), values});
          break;
        case 1:
          file.WideInteger(values, static_cast<std::int16_t>(300 + Below(100)));
          break;
        case 2:
          file.LongStrings(values);
          break;
        case 3:
          file.RawAnsi(values);
          break;
        case 4:
          file.Wide(values);
          break;
        default:
          file.Usual(values);
          break;
      }
    }
    if (damage) {
      // The damaged file ends with a value cut short, so both scans must stop with the same read
      // error after the same records.
      file.Raw(std::string("\x01\x02\x00\x08\x06\x02", 6));  // a value cut short
      return file.FinishTruncated();
    }
    return file.Finish();
  }

  // Words are joined by a space or a comma with equal chance; one word in ten becomes a quoted
  // phrase of two words.
  std::string Query() {
    std::string q;
    const int n = 1 + Below(3);
    for (int i = 0; i < n; ++i) {
      if (i > 0) q += Below(2) == 0 ? " " : ",";
      std::string w = Word();
      if (Below(10) == 0) w = "\"" + w + " " + Word() + "\"";
      q += w;
    }
    return q;
  }

  std::string Columns() {
    // Varied case and spacing, including X, which names no field.
    static const char* const kChoices[] = {"A", "b", "A,B", "C, D", "a,b,c,d", "B,  C", "X", "D"};
    return kChoices[Below(8)];
  }

 private:
  std::mt19937 rng_;
  std::vector<std::string> words_;
};

TEST(FastFilterRandomTest, FindsWhatThePlainMethodFinds) {
  // A fixed seed keeps the generated files and queries the same on every run.
  Generator gen(20240611);
  int found = 0;
  for (int round = 0; round < 60; ++round) {
    // Every tenth round uses a damaged file.
    const bool damage = round % 10 == 9;
    const std::string bytes = gen.File(300 + gen.Below(400), damage);
    for (int q = 0; q < 8; ++q) {
      const std::string query = gen.Query();
      const std::string columns = gen.Columns();
      // One query in three gets a limit from 1 to 20; the rest run unlimited.
      const std::int64_t max = gen.Below(3) == 0 ? 1 + gen.Below(20) : 0;
      const Outcome plain = PlainScan(bytes, query, columns, max);
      found += static_cast<int>(plain.rows.size());
      // One thread in one piece, several threads over small chunks, and the
      // vector loops of the word search.
      const Outcome one = FastScan(bytes, query, columns, max, 1, 1 << 20);
      // The threaded run alternates between the SSE2 and plain word search. The best unit is
      // restored before any assertion, so a failing ASSERT cannot leave a forced unit for later
      // tests.
      FoldedWordFinder::UseVectorUnit(q % 2 == 0 ? FoldedWordFinder::VectorUnit::kSse2
                                                 : FoldedWordFinder::VectorUnit::kPlain);
      const Outcome many = FastScan(bytes, query, columns, max, 3, 512);
      FoldedWordFinder::UseVectorUnit(FoldedWordFinder::VectorUnit::kBest);
      ASSERT_EQ(one.rows, plain.rows) << "query " << query << " columns " << columns;
      ASSERT_EQ(one.error, plain.error) << "query " << query;
      ASSERT_EQ(many.rows, plain.rows) << "query " << query << " columns " << columns;
      ASSERT_EQ(many.error, plain.error) << "query " << query;
    }
  }
  // Guards against queries that all miss, which would let both scans agree trivially.
  EXPECT_GT(found, 500);  // the queries do find things
}

TEST(FastFilterRandomTest, LargeFilesWithLookAlikeBoundariesAreWalkedExactly) {
  // Big enough for the interleaved walk (pieces of several KiB) and for
  // several chunks per helper; many values hold "00 01 02 00".
  Generator gen(77);
  // 20000 records searched over all four columns with no limit, so every match is compared.
  const std::string bytes = gen.File(20000, false);
  for (int q = 0; q < 6; ++q) {
    const std::string query = gen.Query();
    const Outcome plain = PlainScan(bytes, query, "a,b,c,d", 0);
    const Outcome fast = FastScan(bytes, query, "a,b,c,d", 0, 3, 64 * 1024);
    ASSERT_EQ(fast.rows, plain.rows) << query;
    ASSERT_EQ(fast.error, plain.error) << query;
  }
}

}  // namespace
}  // namespace av
