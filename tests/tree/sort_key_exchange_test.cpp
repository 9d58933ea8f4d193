/*
 * Tests SortKeyExchange, which writes or reads the three LastDatasetIndex entries of a name=value
 * list. Also tests ReadNameValue and WriteNameValue, whose names compare without case.
 */
#include "tree/sort_key_exchange.h"

#include <gtest/gtest.h>

#include "tree/name_values.h"

namespace av {
namespace {

TEST(SortKeyExchangeTest, SavingWritesTheThreeKeysAndLeavesOutEmptyNames) {
  StringList values = {"LastNode.UID=Node1", "lastdatasetindex.fieldname=Alt"};
  TLastDatasetIndex key{"Preis", kSortAscending, "Text"};
  // The existing entry is rewritten in place under the canonical spelling; the other two are
  // appended.
  SortKeyExchange(key, values, true);
  EXPECT_EQ(values, (StringList{"LastNode.UID=Node1", "LastDatasetIndex.FieldName=Preis",
                                "LastDatasetIndex.Direction=1",
                                "LastDatasetIndex.SelectedFieldName=Text"}));
  key = {"", kSortNone, ""};
  // Empty names remove their lines, while the direction line stays, here with 0.
  SortKeyExchange(key, values, true);
  EXPECT_EQ(values, (StringList{"LastNode.UID=Node1", "LastDatasetIndex.Direction=0"}));
}

TEST(SortKeyExchangeTest, ReadingTakesTheKeysIgnoringCase) {
  struct Case {
    StringList values;
    TLastDatasetIndex expected;
  };
  // Each unusable direction (not a number, 3, -1, no '=') resets the key to its default instead of
  // keeping "alt". "$2" is read as 2, and a value keeps any '=' after the first one.
  const Case cases[] = {
      {{}, {}},
      {{"LastDatasetIndex.FieldName=Nr", "LastDatasetIndex.Direction=2",
        "LastDatasetIndex.SelectedFieldName=Text=lang"},
       {"Nr", kSortDescending, "Text=lang"}},
      {{"LASTDATASETINDEX.FIELDNAME=Nr", "lastdatasetindex.direction= 1 "}, {"Nr", 1, ""}},
      {{"LastDatasetIndex.Direction=zwei"}, {}},
      {{"LastDatasetIndex.Direction=3"}, {}},
      {{"LastDatasetIndex.Direction=-1"}, {}},
      {{"LastDatasetIndex.Direction=$2"}, {"", kSortDescending, ""}},
      {{"LastDatasetIndex.Direction"}, {}},
  };
  for (const Case& c : cases) {
    StringList values = c.values;
    TLastDatasetIndex key{"alt", kSortAscending, "alt"};
    SortKeyExchange(key, values, false);
    EXPECT_EQ(key, c.expected) << (c.values.empty() ? "" : c.values.back());
    EXPECT_EQ(values, c.values) << "reading changes nothing";
  }
}

TEST(NameValuesTest, FirstLineOfTheNameWins) {
  StringList values = {"a=1", "A=2", "b==3"};
  EXPECT_EQ(ReadNameValue(values, "A"), "1");
  EXPECT_EQ(ReadNameValue(values, "b"), "=3");
  EXPECT_EQ(ReadNameValue(values, "c"), "");
  WriteNameValue(values, "a", "9");
  EXPECT_EQ(values, (StringList{"a=9", "A=2", "b==3"}));
  // Writing an empty value deletes the first line of that name, here "a=9".
  WriteNameValue(values, "A", "");
  EXPECT_EQ(values, (StringList{"A=2", "b==3"}));
}

}  // namespace
}  // namespace av
