#include "search/word_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace av {
namespace {

using Words = std::vector<std::string>;

TEST(WordStoreTest, OrdersByBytesAndKeepsCaseVariants) {
  struct Case {
    Words inserted;
    Words expected;
  };
  const Case cases[] = {
      // Upper-case ASCII (0x41-0x5A) before lower case (0x61-0x7A) before
      // Windows-1252 letters above 0x7F (Ä = 0xC4).
      {{"\xC4pfel", "apfel", "Zange"}, {"Zange", "apfel", "\xC4pfel"}},
      {{"kabel", "Kabel", "KABELSCHUH", "kabel"}, {"KABELSCHUH", "Kabel", "kabel"}},
      // A word comes before its longer continuations; a control byte sorts
      // low, 0x80 (the euro sign) above "z".
      {{"ab", "a", "a\x01", "\x80", "z"}, {"a", "a\x01", "ab", "z", "\x80"}},
      {{"M8x40", "M10x40", "M8x40 "}, {"M10x40", "M8x40", "M8x40 "}},
  };
  for (const Case& c : cases) {
    WordStore store;
    for (const std::string& word : c.inserted) store.Insert(word);
    EXPECT_EQ(store.ToVector(), c.expected);
    WordStore bulk;
    bulk.InsertAll(c.inserted);
    EXPECT_EQ(bulk.ToVector(), c.expected);
  }
}

TEST(WordStoreTest, InsertReportsExactDuplicatesOnly) {
  WordStore store;
  EXPECT_TRUE(store.Insert("Kabel"));
  EXPECT_FALSE(store.Insert("Kabel"));
  EXPECT_TRUE(store.Insert("kabel"));
  EXPECT_TRUE(store.Insert("Kabel "));
  EXPECT_EQ(store.Size(), 3u);
  EXPECT_TRUE(store.Contains("kabel"));
  EXPECT_FALSE(store.Contains("KABEL"));
}

TEST(WordStoreTest, InsertAllMergesIntoExistingWords) {
  WordStore store;
  store.Insert("mitte");
  store.Insert("Anfang");
  // Some words fall before or between the present ones, some repeat them,
  // some repeat each other.
  store.InsertAll({"zuletzt", "mitte", "Anfang", "davor", "zuletzt", "Zwischen", "0815"});
  EXPECT_EQ(store.ToVector(), (Words{"0815", "Anfang", "Zwischen", "davor", "mitte", "zuletzt"}));
}

TEST(WordStoreTest, LowerBoundClearAndSwap) {
  WordStore store;
  store.InsertAll({"Bohrer", "Dose", "Kabel"});
  EXPECT_EQ(*store.LowerBound("C"), "Dose");
  EXPECT_EQ(*store.LowerBound("Dose"), "Dose");
  EXPECT_EQ(store.LowerBound("L"), store.end());
  WordStore other;
  other.Insert("x");
  store.Swap(other);
  EXPECT_EQ(store.ToVector(), Words{"x"});
  EXPECT_EQ(other.Size(), 3u);
  other.Clear();
  EXPECT_TRUE(other.Empty());
}

}  // namespace
}  // namespace av
