/*
 * Checks FoldedWordFinder against the Horspool search FindNoCaseUtf8 on random data built from
 * letters of both cases, UTF-8 umlauts, lone lead and continuation bytes, tags and NUL. It runs
 * once for each vector unit the suite is instantiated with. The fixture picks the unit through a
 * static call before each test, which is why TearDown sets kBest back afterwards. A second test
 * fixes how the limit of Find applies to where an occurrence starts, and ByteHistogram gets its
 * own check of how much of the data it samples.
 */
#include "engine/folded_word_finder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "engine/no_case_search.h"

namespace av {
namespace {

constexpr std::size_t npos = std::string_view::npos;
using Unit = FoldedWordFinder::VectorUnit;

// Restores the default loop after each test.
class FoldedWordFinderTest : public ::testing::TestWithParam<Unit> {
 protected:
  void SetUp() override { FoldedWordFinder::UseVectorUnit(GetParam()); }
  void TearDown() override { FoldedWordFinder::UseVectorUnit(Unit::kBest); }
};

// Every occurrence in [from, to) by the plain Horspool search over the whole
// data (the fold looks at the neighbours inside the data).
std::vector<std::size_t> Plain(const std::string& data, const std::string& word, std::size_t from,
                               std::size_t to) {
  std::vector<std::size_t> hits;
  const TBMRec rec = MakeUtf8WordRec(word);
  // Each hit restarts the search one byte later, so overlapping occurrences are all kept; a hit at
  // or past to ends the loop, since the search itself runs over the whole data.
  for (std::size_t p = from; (p = FindNoCaseUtf8(data, rec, p)) != npos && p < to; ++p) {
    hits.push_back(p);
  }
  return hits;
}

std::vector<std::size_t> Fast(const FoldedWordFinder& finder, const std::string& data,
                              std::size_t from, std::size_t to) {
  std::vector<std::size_t> hits;
  // Find stops at the limit itself and answers npos there, so no check of p against to is needed
  // in this loop.
  for (std::size_t p = from; (p = finder.Find(data, p, to)) != npos; ++p) hits.push_back(p);
  return hits;
}

TEST_P(FoldedWordFinderTest, FindsEveryOccurrenceTheHorspoolSearchFinds) {
  std::mt19937 rng(4711);
  // Bytes that matter: letters of both cases, UTF-8 umlauts of both cases,
  // lone lead and continuation bytes, tags and NUL.
  const std::vector<std::string> pieces = {"a",
                                           "A",
                                           "b",
                                           "B",
                                           "k",
                                           "K",
                                           " ",
                                           "\x00",
                                           "\x01",
                                           "\x06",
                                           "\x14",
                                           AnsiToUtf8(Utf8ToAnsi("ä")),
                                           AnsiToUtf8(Utf8ToAnsi("Ä")),
                                           AnsiToUtf8(Utf8ToAnsi("ÿ")),
                                           AnsiToUtf8(Utf8ToAnsi("Ÿ")),
                                           "\xC3",
                                           "\xBF",
                                           "\x84",
                                           "@",
                                           "`",
                                           "1"};
  // The two adjacent literals below join into one, so the list holds a single word of two tag
  // bytes followed by a, not two words.
  const std::vector<std::string> words = {
      "a",
      "ab",
      "KaB",
      AnsiToUtf8(Utf8ToAnsi("äb")),
      AnsiToUtf8(Utf8ToAnsi("ÄÄ")),
      AnsiToUtf8(Utf8ToAnsi("ÿa")),
      AnsiToUtf8(Utf8ToAnsi("Ÿ")),
      "@b",
      "`B",
      "a b 1",
      "\x01\x06"
      "a",
      "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"};
  for (int round = 0; round < 40; ++round) {
    std::string data;
    const int n = std::uniform_int_distribution<int>(0, 3000)(rng);
    for (int i = 0; i < n; ++i) {
      data += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    }
    const ByteHistogram histogram = ByteHistogram::Sample(data);
    for (const std::string& word : words) {
      const FoldedWordFinder finder(word, histogram);
      // from lies in [0, size] and to may pass the end by up to 9 bytes; for 10 bytes of data and
      // from 10, to reaches at most 29.
      const std::size_t from = data.empty() ? 0 : rng() % (data.size() + 1);
      const std::size_t to = from + rng() % (data.size() + 10);
      // The limit size + 1 lets an occurrence start anywhere in the data, including its last byte.
      EXPECT_EQ(Fast(finder, data, 0, data.size() + 1), Plain(data, word, 0, data.size() + 1))
          << word;
      EXPECT_EQ(Fast(finder, data, from, to), Plain(data, word, from, to)) << word;
    }
  }
}

TEST_P(FoldedWordFinderTest, AnOccurrenceMayEndAfterTheLimit) {
  const std::string data = "xxxxKABELxxxx";
  const FoldedWordFinder finder("kabel", ByteHistogram::Sample(data));
  // The match starts at 4, below the limit 5, and counts though it ends at 9; with limit 4 its
  // start is not below the limit, and a search from 5 has already passed it.
  EXPECT_EQ(finder.Find(data, 0, 5), 4u);
  EXPECT_EQ(finder.Find(data, 0, 4), npos);
  EXPECT_EQ(finder.Find(data, 5, 100), npos);
}

INSTANTIATE_TEST_SUITE_P(Loops, FoldedWordFinderTest,
                         ::testing::Values(Unit::kBest, Unit::kSse2, Unit::kPlain));

TEST(ByteHistogramTest, CountsUpToThreeSlices) {
  EXPECT_EQ(ByteHistogram::Sample("").total, 0u);
  const ByteHistogram small = ByteHistogram::Sample("aab");
  EXPECT_EQ(small.total, 3u);
  EXPECT_EQ(small.counts['a'], 2u);
  const std::string big(1 << 20, 'x');
  // Short data is counted whole; 1 MiB is counted only in three slices of 64 KiB, 196608 bytes.
  EXPECT_EQ(ByteHistogram::Sample(big).total, 3u * 64 * 1024);
}

}  // namespace
}  // namespace av
