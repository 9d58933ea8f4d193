// The name index: every name found at its first position, the tree kept
// balanced whatever the order of insertion, names compared by code unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "hostlink/ov_json_bal_tree.h"

namespace av {
namespace {

// Names are "Name" followed by the decimal digits of i, each digit widened to one UTF-16 unit. As
// text they are not in numeric order: "Name10" sorts before "Name2" because '1' is less than '2'.
std::vector<std::u16string> Names(int count) {
  std::vector<std::u16string> names;
  for (int i = 0; i < count; ++i) {
    std::u16string name = u"Name";
    for (char c : std::to_string(i)) name += static_cast<char16_t>(c);
    names.push_back(name);
  }
  return names;
}

TEST(JsonBalTreeTest, StaysBalancedInEveryInsertionOrder) {
  constexpr int kCount = 5000;
  std::vector<std::u16string> sorted = Names(kCount);
  // Sorted input in code-unit order is the worst case for a search tree that never rebalances. The
  // reversed copy is its mirror, and a fixed seed of 7 keeps the shuffled case repeatable.
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::u16string> reversed(sorted.rbegin(), sorted.rend());
  std::vector<std::u16string> shuffled = sorted;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));

  for (const auto* names : {&sorted, &reversed, &shuffled}) {
    TlkBalTree tree;
    // Every name is distinct, so each Insert must report true. The stored value is the name's
    // position in that insertion order.
    for (int i = 0; i < kCount; ++i) EXPECT_TRUE(tree.Insert((*names)[i], i));
    EXPECT_EQ(tree.Count(), kCount);
    // 2 * log2(5001) is about 24.6, the well-known height bound for red-black trees. An unbalanced
    // tree fed the sorted order would be 5000 high.
    EXPECT_LE(tree.Height(), 2 * std::log2(kCount + 1));
    // ASSERT stops at the first missed name, so a broken tree does not report thousands of
    // failures.
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(tree.Find((*names)[i]), i);
    // "Name" sorts before every stored name and "Name99999" after the largest, "Name999". Both
    // probes therefore run to the outer edges of the tree and must miss with -1.
    EXPECT_EQ(tree.Find(u"Name"), -1);
    EXPECT_EQ(tree.Find(u"Name99999"), -1);
  }
}

TEST(JsonBalTreeTest, TheFirstPositionOfANameStays) {
  TlkBalTree tree;
  EXPECT_TRUE(tree.Insert(u"a", 0));
  // The second insert is refused rather than overwriting. That is what lets a lookup by name
  // return the earliest of several equal names.
  EXPECT_FALSE(tree.Insert(u"a", 5));
  EXPECT_EQ(tree.Find(u"a"), 0);
  EXPECT_EQ(tree.Count(), 1);
  // Clear must reset the count and the height as well as the contents, so the same tree can be
  // filled again.
  tree.Clear();
  EXPECT_EQ(tree.Find(u"a"), -1);
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_EQ(tree.Height(), 0);
}

TEST(JsonBalTreeTest, NamesAreComparedByCodeUnitWithCase) {
  // Eight keys that must all stay distinct: a letter and its capital, the same for U+00E4 and
  // U+00C4, the empty name, and the prefix pair "a" and "ab". There is also "a" with a NUL after
  // it, built with an explicit length of 2 because the literal would stop at the NUL, and the
  // highest code unit 0xFFFF.
  const std::u16string names[] = {u"a",
                                  u"A",
                                  u"\u00e4",
                                  u"\u00c4",
                                  u"",
                                  u"ab",
                                  std::u16string(u"a\0", 2),
                                  std::u16string(1, char16_t{0xFFFF})};
  TlkBalTree tree;
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(tree.Insert(names[i], i));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(tree.Find(names[i]), i);
}

}  // namespace
}  // namespace av
