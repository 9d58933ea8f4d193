/*
 * Tests how TVirtualDataSet sorts by one field through SortByField and SortByOrderText. The cases
 * cover natural text order, direction 1 ascending, 2 descending and 0 unchanged, typed fields by
 * value, and the cursor with or without keeping the record by its ID. Random texts from a small
 * fixed generator then check two things: NaturalSortKey comparisons must agree with
 * NaturalCompare, and the dataset sort must match, row for row, a reference quicksort driven by
 * NaturalCompare. A last test feeds texts whose comparisons are not consistent and checks that the
 * sort still returns as many rows as it got.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/code_page.h"
#include "common/natural_compare.h"
#include "engine/natural_sort_key.h"
#include "engine/virtual_dataset.h"
#include "support/dataset_fixtures.h"

namespace av {
namespace {

using test::AppendRows;
using test::Column;
using test::OpenTextDataset;

using Texts = std::vector<std::string>;

// The name "TEXT" finds the field named "Text", so field names match without regard to case; false
// means the cursor is not kept by ID.
Texts SortedTexts(const Texts& texts, int direction) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"Text"});
  for (const std::string& t : texts) AppendRows(ds, {{t}});
  ds.SortByField("TEXT", direction, false);
  return Column(ds, 0);
}

TEST(DatasetSortTest, NaturalOrderOfShortAndLongTexts) {
  struct Case {
    Texts input;
    int direction;
    Texts expected;
  };
  // In these short texts digit runs compare by value, so 9 comes before 10 and both come before
  // the letter b; direction 2 reverses that order.
  const Case cases[] = {
      {{"10", "9", "b"}, 1, {"9", "10", "b"}},
      {{"10", "9", "b"}, 2, {"b", "10", "9"}},
      // "Artikel 10" has 10 characters: its digits compare as text.
      {{"Artikel 9", "Artikel 10"}, 1, {"Artikel 10", "Artikel 9"}},
      {{"a10", "a2", "A1"}, 1, {"A1", "a2", "a10"}},
      {{"Zange", Utf8ToAnsi("Öse"), "Abzweigdose"}, 1, {"Abzweigdose", Utf8ToAnsi("Öse"), "Zange"}},
      {{"b", "", "a"}, 1, {"", "a", "b"}},  // null sorts as the empty text
      {{"b", "", "a"}, 0, {"b", "", "a"}},  // direction 0 does nothing
  };
  // The message names the first input and the direction so that a failing case can be found.
  for (const Case& c : cases) {
    EXPECT_EQ(SortedTexts(c.input, c.direction), c.expected) << c.input[0] << " " << c.direction;
  }
}

TEST(DatasetSortTest, SortByOrderTextPicksTheDirection) {
  struct Case {
    const char* order;
    Texts expected;
  };
  // Letter case of the order text does not matter, and a text with neither word leaves the rows in
  // insertion order.
  const Case cases[] = {
      {"ASC", {"1", "2", "3"}},
      {"Descending", {"3", "2", "1"}},
      {"desc asc", {"1", "2", "3"}},  // "asc" wins
      {"keine", {"2", "3", "1"}},
  };
  for (const Case& c : cases) {
    TVirtualDataSet ds;
    OpenTextDataset(ds, {"Nr"});
    AppendRows(ds, {{"2"}, {"3"}, {"1"}});
    EXPECT_TRUE(SortByOrderText(&ds, "nr", c.order, false));
    EXPECT_EQ(Column(ds, 0), c.expected) << c.order;
  }
  // A null dataset is rejected with false.
  EXPECT_FALSE(SortByOrderText(nullptr, "nr", "ASC", false));
}

TEST(DatasetSortTest, UnknownFieldDoesNothing) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"Nr"});
  AppendRows(ds, {{"2"}, {"1"}});
  ds.SortByField("Text", 1, false);
  EXPECT_EQ(Column(ds, 0), (Texts{"2", "1"}));
  // An unknown field is ignored: the rows stay as they were and no sort field is recorded.
  EXPECT_EQ(ds.SortFieldName(), "");
  ds.SortByField("nr", 1, false);
  // The recorded name is the text passed in, here "nr", not the field's own spelling "Nr".
  EXPECT_EQ(ds.SortFieldName(), "nr");
}

TEST(DatasetSortTest, CursorKeepsItsPositionNumber) {
  TVirtualDataSet ds;
  OpenTextDataset(ds, {"Nr"});
  AppendRows(ds, {{"c"}, {"a"}, {"b"}});
  ds.SetRecNo(2);                 // "a"
  ds.SortByField("Nr", 1, true);  // no ID field: keep position has nothing to keep
  // After sorting to a, b, c, position 2 holds b, so the cursor now shows another record.
  EXPECT_EQ(ds.RecNo(), 2);
  EXPECT_EQ(ds.Fields(0).AsString(), "b");
}

TEST(DatasetSortTest, KeepPositionFollowsTheId) {
  TVirtualDataSet ds;
  ds.AddFieldDef("ID", FieldType::kInteger);
  ds.AddFieldDef("Name", FieldType::kString, 20);
  ds.Open();
  AppendRows(ds, {{"1", "c"}, {"2", "a"}, {"3", "b"}, {"4", "d"}});
  ds.SetRecNo(2);                   // ID 2, "a"
  ds.SortByField("Name", 2, true);  // d, c, b, a
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
  // After the descending sort d, c, b, a, ID 2 with "a" is the fourth record, and keeping the
  // position moves the cursor there.
  EXPECT_EQ(ds.RecNo(), 4);
  EXPECT_TRUE(ds.Eof() == false);
  ds.SetRecNo(1);                    // ID 4
  ds.SortByField("Name", 1, false);  // without keep: the position stays
  // Ascending gives a, b, c, d. Position 1 now holds "a", whose ID is 2, not the 4 it showed
  // before.
  EXPECT_EQ(ds.RecNo(), 1);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
}

TEST(DatasetSortTest, NumbersSortByValueWithNullAsZero) {
  TVirtualDataSet ds;
  ds.AddFieldDef("Zahl", FieldType::kInteger);
  ds.AddFieldDef("Preis", FieldType::kFloat);
  ds.AddFieldDef("Betrag", FieldType::kCurrency);
  ds.AddFieldDef("Tag", FieldType::kDate);
  ds.AddFieldDef("Ja", FieldType::kBoolean);
  ds.Open();
  AppendRows(ds, {{"10", "2,5", "1,5", "02.01.2000", "True"},
                  {"-3", "", "-1", "01.01.2000", "False"},
                  {"", "-1", "0,0001", "", "False"},
                  {"9", "10", "100", "03.01.2000", "True"}});
  ds.SortByField("Zahl", 1, false);
  // The null integer sorts as 0, between -3 and 9, and values compare as numbers, so 9 comes
  // before 10.
  EXPECT_EQ(Column(ds, 0), (Texts{"-3", "", "9", "10"}));
  ds.SortByField("Preis", 2, false);
  // Descending by value: 10, 2.5, the null as 0, then -1.
  EXPECT_EQ(Column(ds, 1), (Texts{"10", "2,5", "", "-1"}));
  ds.SortByField("Betrag", 1, false);
  EXPECT_EQ(Column(ds, 2), (Texts{"-1", "0,0001", "1,5", "100"}));
  ds.SortByField("Tag", 2, false);
  // Descending, the null date sorts last, below every real date.
  EXPECT_EQ(Column(ds, 3), (Texts{"03.01.2000", "02.01.2000", "01.01.2000", ""}));
  // Booleans sort by their text.
  ds.SortByField("Ja", 1, false);
  EXPECT_EQ(Column(ds, 4), (Texts{"False", "False", "True", "True"}));
}

// A small fixed generator, the same on every standard library.
class Lcg {
 public:
  // A 64-bit linear congruential generator. Unsigned multiplication wraps modulo 2^64, so the
  // sequence is the same on every platform.
  explicit Lcg(std::uint64_t seed) : state_(seed) {}
  std::uint32_t Below(std::uint32_t n) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the high 31 bits, since the low bits of such a generator repeat with short periods,
    // and reduces them to 0..n-1.
    return static_cast<std::uint32_t>(state_ >> 33) % n;
  }

 private:
  std::uint64_t state_;
};

// Texts made to hit every rule: case, umlauts and their base letters,
// digits next to superscripts, blanks, punctuation, short and long texts,
// and shared prefixes longer than a key's head.
std::string RandomText(Lcg& rng) {
  static const std::vector<std::string> prefixes = {"", "", "",
                                                    "Befestigungstechnik/Schrauben/Sechskant ",
                                                    "BEFESTIGUNGSTECHNIK/schrauben/SECHSKANT 1"};
  static const std::vector<std::string> pieces = {"a",
                                                  "A",
                                                  "b",
                                                  "B",
                                                  "s",
                                                  Utf8ToAnsi("ä"),
                                                  Utf8ToAnsi("Ä"),
                                                  Utf8ToAnsi("ß"),
                                                  "0",
                                                  "1",
                                                  "2",
                                                  "9",
                                                  "10",
                                                  "007",
                                                  Utf8ToAnsi("²"),
                                                  Utf8ToAnsi("¹"),
                                                  " ",
                                                  "-",
                                                  Utf8ToAnsi("–"),
                                                  ".",
                                                  "Rohr ",
                                                  "Kabel NYM-J 3x1,5",
                                                  "Schraube M8x40 ",
                                                  "z",
                                                  "Z",
                                                  "_"};
  // Three of the five prefixes are empty, so most texts have none; the two long prefixes share
  // starts that differ in letter case.
  std::string text = prefixes[rng.Below(prefixes.size())];
  // Below(9) gives 0 to 8 pieces, so empty texts and bare prefixes occur too.
  const std::uint32_t parts = rng.Below(9);
  for (std::uint32_t i = 0; i < parts; ++i) text += pieces[rng.Below(pieces.size())];
  return text;
}

// Reduces any comparison result to -1, 0 or 1, the values CompareNaturalKeys is expected to
// return.
int Sign(int v) {
  return (v > 0) - (v < 0);
}

TEST(NaturalSortKeyTest, AgreesWithNaturalCompare) {
  Lcg rng(7);
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back(RandomText(rng));
  std::vector<NaturalSortKey> keys;
  for (const std::string& t : texts) keys.push_back(MakeNaturalSortKey(t));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Each i is compared with itself and with every (1 + i % 7)-th later text, which keeps the
    // work well below all 4.5 million pairs of 3000 texts.
    for (std::size_t j = i; j < texts.size(); j += 1 + (i % 7)) {
      const int expected = Sign(NaturalCompare(texts[i], texts[j]));
      ASSERT_EQ(CompareNaturalKeys(keys[i], keys[j]), expected)
          << "'" << texts[i] << "' vs '" << texts[j] << "'";
      // The keys must also tell byte-identical texts apart from texts that natural comparison only
      // calls equal.
      ASSERT_EQ(SameBytes(keys[i], keys[j]), texts[i] == texts[j]);
    }
  }
}

// The sort by the plain rule: the same quicksort over the texts, comparing
// with NaturalCompare and byte equality directly.
void ReferenceSort(std::vector<std::pair<std::string, int>>& items, std::ptrdiff_t l,
                   std::ptrdiff_t r, int direction) {
  // Gives -1 when a belongs before b in the chosen direction, 0 only for identical bytes, and 1
  // otherwise. Texts that compare equal but differ are therefore treated as coming after.
  auto compare = [direction](const std::string& a, const std::string& b) {
    const int n = NaturalCompare(a, b);
    if (direction == 1 ? n < 0 : n > 0) return -1;
    return a == b ? 0 : 1;
  };
  while (l < r) {
    std::ptrdiff_t i = l;
    std::ptrdiff_t j = r;
    // The pivot is copied because the swaps below move the items it came from.
    const std::string pivot = items[l + ((r - l) >> 1)].first;
    // Both scans stop at the range bounds, so an inconsistent comparison cannot run them outside
    // [l, r].
    do {
      while (i <= r && compare(items[i].first, pivot) < 0) ++i;
      while (j >= l && compare(items[j].first, pivot) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(items[i], items[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // The left part is sorted by recursion, the right part by the next pass of the loop.
    if (l < j) ReferenceSort(items, l, j, direction);
    l = i;
  }
}

TEST(DatasetSortTest, SameOrderAsThePlainRule) {
  for (int direction : {1, 2}) {
    // A separate seed per direction gives each pass its own texts.
    Lcg rng(11 + direction);
    TVirtualDataSet ds;
    ds.AddFieldDef("Nr", FieldType::kInteger);
    ds.AddFieldDef("Text", FieldType::kString, 100);
    ds.Open();
    std::vector<std::pair<std::string, int>> reference;
    // Nr holds the insertion index, so the order of the Nr values shows the row order after the
    // sort, including where texts that compare equal end up.
    for (int i = 0; i < 4000; ++i) {
      const std::string text = RandomText(rng);
      reference.emplace_back(text, i);
      ds.Append();
      ds.Fields(0).SetAsInteger(i);
      ds.Fields(1).SetAsString(text);
      ds.Post();
    }
    ReferenceSort(reference, 0, static_cast<std::ptrdiff_t>(reference.size()) - 1, direction);
    ds.SortByField("Text", direction, false);
    std::vector<int> order;
    for (ds.First(); !ds.Eof(); ds.Next()) order.push_back(ds.Fields(0).AsInteger());
    std::vector<int> expected;
    for (const auto& item : reference) expected.push_back(item.second);
    // Exact equality requires the dataset to place equal-comparing rows just as the reference
    // quicksort does, not merely in some valid order.
    EXPECT_EQ(order, expected) << "direction " << direction;
  }
}

TEST(DatasetSortTest, InconsistentComparisonsStayInRange) {
  // Texts that NaturalCompare calls equal although they differ, mixed with
  // texts it orders against each other in a cycle.
  Texts texts;
  for (int i = 0; i < 500; ++i) {
    texts.push_back(i % 3 == 0 ? "a1" : (i % 3 == 1 ? "a1b" : "A01"));
    texts.push_back(i % 2 == 0 ? "a9" : "a10xxxxxxxx");
  }
  // There are 1000 texts; only the count is checked, since with such comparisons no single order
  // is right.
  const Texts sorted = SortedTexts(texts, 1);
  EXPECT_EQ(sorted.size(), texts.size());
}

}  // namespace
}  // namespace av
