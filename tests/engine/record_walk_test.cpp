/*
 * Tests the record walkers, which scan a store from a given offset, collect one start and end
 * offset per record and report why and where they stopped. The Plain and Interleaved helpers run
 * WalkRecords and WalkRecordsInterleaved into the same Walk value, so one equality compares spans,
 * stop offset and stop reason at once. WalkAll resumes after each record that stops a walk as
 * unusual, skipping it with a TXReader, so both walkers can be compared over a whole file of mixed
 * record forms. The walks begin at offset 5, right after the five header bytes shown in the first
 * test.
 */
#include "engine/record_walk.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/record_bytes.h"
#include "engine/stream.h"
#include "engine/tx_reader.h"
#include "support/record_file_builder.h"

namespace av {
namespace {

// Passed as the limit so that no record start can reach it, leaving only the list end or an
// unusual record to stop the walk.
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// Flattened walk result: parallel start and end offsets, one pair per record span, plus the stop
// offset and the reason; the defaulted == lets one EXPECT_EQ compare whole walks.
struct Walk {
  std::vector<std::size_t> starts;
  std::vector<std::size_t> ends;
  std::size_t stop = 0;
  WalkStop how = WalkStop::kLimit;
  bool operator==(const Walk&) const = default;
};

Walk Plain(const std::string& bytes, std::size_t start, std::size_t limit, int fields) {
  std::vector<RecordSpan> spans;
  Walk w;
  // The walker writes the stop offset through w.stop and returns the reason.
  w.how = WalkRecords(bytes, start, limit, fields, spans, w.stop);
  for (const RecordSpan& s : spans) {
    w.starts.push_back(s.start);
    w.ends.push_back(s.end);
  }
  return w;
}

Walk Interleaved(const std::string& bytes, std::size_t start, std::size_t limit, int fields) {
  std::vector<RecordSpan> spans;
  // A fresh scratch per call, so no state carries from one walk into the next.
  WalkScratch scratch;
  Walk w;
  w.how = WalkRecordsInterleaved(bytes, start, limit, fields, spans, w.stop, scratch);
  for (const RecordSpan& s : spans) {
    w.starts.push_back(s.start);
    w.ends.push_back(s.end);
  }
  return w;
}

// Walks on past records neither walk takes (a wide string), skipping each
// with the reader, so that the whole file is compared.
template <typename Walker>
Walk WalkAll(const std::string& bytes, std::size_t start, std::size_t limit, Walker walker) {
  Walk all;
  for (std::size_t pos = start;;) {
    // Three fields per record, matching the Usual records the interleaved test builds.
    const Walk part = walker(bytes, pos, limit, 3);
    all.starts.insert(all.starts.end(), part.starts.begin(), part.starts.end());
    all.ends.insert(all.ends.end(), part.ends.begin(), part.ends.end());
    all.stop = part.stop;
    all.how = part.how;
    // Only an unusual stop leaves records to take; a list end or a limit ends the whole walk with
    // that reason.
    if (part.how != WalkStop::kUnusual) return all;
    MemoryStream stream(bytes);
    TXReader reader(stream, 16384);
    // The reader starts on the refused record, which begins exactly at the stop offset.
    reader.SetPosition(static_cast<std::int64_t>(part.stop));
    reader.SkipValue();
    all.starts.push_back(part.stop);
    // Ends are inclusive, so the skipped record ends one byte before where the reader stands, as
    // the first test's span 5..14 is followed by a start at 15.
    all.ends.push_back(static_cast<std::size_t>(reader.Position()) - 1);
    pos = static_cast<std::size_t>(reader.Position());
  }
}

TEST(RecordWalkTest, SpansRunFromTheListTagToTheClosingTag) {
  test::RecordFileBuilder file;
  file.Usual({"A1", ""});
  file.Usual({"", "xyz"});
  const std::string bytes = file.Finish();
  // 54 50 46 30 01 | 01 02 00 08 06 02 41 31 09 00 | 01 02 00 09 08 06 03 78 79 7A 00 | 00
  const Walk w = Plain(bytes, 5, kNoLimit, 2);
  EXPECT_EQ(w.starts, (std::vector<std::size_t>{5, 15}));
  EXPECT_EQ(w.ends, (std::vector<std::size_t>{14, 25}));
  EXPECT_EQ(w.how, WalkStop::kListEnd);
  // With a list end the stop points at the closing byte itself, 26, right after the last span's
  // end at 25.
  EXPECT_EQ(w.stop, 26u);
  // A limit stops before the first record starting at or after it.
  const Walk limited = Plain(bytes, 5, 15, 2);
  EXPECT_EQ(limited.starts, (std::vector<std::size_t>{5}));
  EXPECT_EQ(limited.how, WalkStop::kLimit);
  // The stop is the start of the first record not taken, here equal to the limit because that
  // record begins exactly at 15.
  EXPECT_EQ(limited.stop, 15u);
}

TEST(RecordWalkTest, UnusualRecordsStopTheWalkAtTheirStart) {
  test::RecordFileBuilder file;
  file.Usual({"A", "B"});
  file.Raw(
      std::string("\x01\x02\x00\x08\x06\x01"
                  "C\x07\x00",
                  9));  // null flag 07
  const std::string bytes = file.Finish();
  const Walk w = Plain(bytes, 5, kNoLimit, 2);
  EXPECT_EQ(w.starts.size(), 1u);
  EXPECT_EQ(w.how, WalkStop::kUnusual);
  // The walk stops at the unusual record's start, directly after the last usual span's inclusive
  // end.
  EXPECT_EQ(w.stop, w.ends[0] + 1);

  test::RecordFileBuilder cut;
  cut.Usual({"A", "B"});
  const std::string truncated = cut.FinishTruncated();
  EXPECT_EQ(Plain(truncated, 5, kNoLimit, 2).how, WalkStop::kUnusual);  // no list end
  // Without the closing byte the walk runs out of bytes, so the stop lands on the cut file's size.
  EXPECT_EQ(Plain(truncated, 5, kNoLimit, 2).stop, truncated.size());
}

TEST(RecordWalkTest, InterleavedWalkEqualsThePlainWalkDespiteLookAlikes) {
  // Values that hold "00 01 02 00" make wrong guesses of record starts, and
  // records of other forms stop the fast lanes.
  test::RecordFileBuilder file;
  // Three of every 97 records take another form, each 7th from 3 embeds a look-alike boundary, and
  // each 11th from 5 gets a 300-byte value.
  for (int i = 0; i < 6000; ++i) {
    std::string text = "Artikel " + std::to_string(i);
    if (i % 7 == 3) text += std::string("\0\x01\x02\0\x08\x06", 6);
    if (i % 11 == 5) text += std::string(300, 'x');  // a LongString
    switch (i % 97) {
      case 13:
        file.Groups({{"a", text, ""}, {"b", "c", "d"}});
        break;
      case 41:
        file.WideInteger({"a", text, "e"}, 1000);
        break;
      case 77:
        file.Wide({"w", text, ""});
        break;
      default:
        file.Usual({std::to_string(i), text, i % 3 == 0 ? "" : "Gruppe"});
        break;
    }
  }
  const std::string bytes = file.Finish();
  ASSERT_GT(bytes.size(), 200000u);
  // Besides no limit, two offsets inside the file check that both walkers stop before the same
  // record.
  for (std::size_t limit : {kNoLimit, std::size_t{150000}, std::size_t{40000}}) {
    const Walk plain = WalkAll(bytes, 5, limit, Plain);
    EXPECT_EQ(WalkAll(bytes, 5, limit, Interleaved), plain) << limit;
    // Without a limit every one of the 6000 records must be found.
    EXPECT_GT(plain.starts.size(), limit == kNoLimit ? 5999u : 100u);
  }
  // From a later record start on.
  const Walk all = WalkAll(bytes, 5, kNoLimit, Plain);
  ASSERT_EQ(all.starts.size(), 6000u);
  // Starting at a real record start mid-file checks that neither walker relies on beginning at the
  // list head.
  const std::size_t later = all.starts[2500];
  EXPECT_EQ(WalkAll(bytes, later, kNoLimit, Interleaved), WalkAll(bytes, later, kNoLimit, Plain));
}

TEST(RecordWalkTest, GuessesFindTheBoundaryPattern) {
  const std::string bytes = std::string("TPF0\x01\x01\x02\x00\x09\x00\x01\x02\x00\x09\x00\x00", 16);
  EXPECT_EQ(record_bytes::GuessRecordStart(bytes, 0), 10u);  // the first needs a 00 before it
  // Searching from 11 finds no later start and yields npos.
  EXPECT_EQ(record_bytes::GuessRecordStart(bytes, 11), std::string_view::npos);
}

}  // namespace
}  // namespace av
