/*
 * Tests the byte comparison, lookup and stable ordering that the DATANORM converter uses for
 * article short texts. CompareTexts must agree in sign with string_view::compare. SortedTexts is
 * filled with Add, then Sort must be called before FindFirst, which returns the position of the
 * first added equal text or kNone. TextOrder also needs Add, then Sort, and then gives the article
 * index and text for each rank. Random texts from Texts serve as input, and the standard library's
 * results serve as reference.
 */
#include "sources/datanorm/datanorm_sorted_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace av::datanorm {
namespace {

using namespace std::string_literals;

// Texts that tie in their first eight bytes, differ only in length or by a
// NUL byte, repeat, and hold bytes above 127.
std::vector<std::string> Texts(std::size_t count, std::uint32_t seed) {
  // "\0"s holds one NUL byte, while a plain "\0" would give an empty std::string.
  const std::string pieces[] = {
      "Mantelleitung NYM-J ", "3x1,5", "5x2,5", " grau", "\xFC", "a", "\0"s, ""};
  std::mt19937 random(seed);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) {
    std::string text;
    // Zero to three pieces per text, so empty texts and repeats are frequent.
    for (unsigned n = random() % 4; n > 0; --n) text += pieces[random() % std::size(pieces)];
    texts.push_back(text);
  }
  return texts;
}

TEST(DataNormSortedTextsTest, CompareIsOrdinal) {
  const std::vector<std::string> texts = Texts(300, 3);
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      // string_view compares chars as unsigned bytes, so bytes above 127 sort after ASCII; only
      // the sign of the result is checked.
      const int expected = std::string_view(a).compare(b);
      const int got = CompareTexts(a, b);
      ASSERT_EQ(got < 0, expected < 0) << a << " | " << b;
      ASSERT_EQ(got == 0, expected == 0) << a << " | " << b;
    }
  }
}

TEST(DataNormSortedTextsTest, FindFirstGivesTheFirstArticleOfAText) {
  const std::vector<std::string> texts = Texts(2000, 5);
  SortedTexts sorted;
  for (const std::string& t : texts) sorted.Add(t);
  sorted.Sort();
  // In file order (the path of the hint) and in another order.
  std::vector<std::size_t> lookups(texts.size());
  std::iota(lookups.begin(), lookups.end(), 0);
  std::vector<std::size_t> shuffled = lookups;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(9));
  lookups.insert(lookups.end(), shuffled.begin(), shuffled.end());
  for (std::size_t i : lookups) {
    // The expected value is the position of the first equal text in the order the texts were
    // added.
    const auto first =
        static_cast<std::uint32_t>(std::find(texts.begin(), texts.end(), texts[i]) - texts.begin());
    EXPECT_EQ(sorted.FindFirst(texts[i]), first) << texts[i];
  }
  EXPECT_EQ(sorted.FindFirst("nicht da"), SortedTexts::kNone);
  // At most three pieces cannot produce three NULs after "3x1,5", so this text must not match a
  // shorter one that it equals up to the NULs.
  EXPECT_EQ(sorted.FindFirst("Mantelleitung NYM-J 3x1,5\0\0\0"s), SortedTexts::kNone);
}

TEST(DataNormSortedTextsTest, OrderIsStableByText) {
  // Enough distinct texts to grow the table of distinct texts a few times.
  for (const std::size_t count : {0u, 1u, 7u, 5000u}) {
    std::vector<std::string> texts = Texts(count, 13);
    // Appending the index to every third text makes many texts distinct.
    for (std::size_t i = 0; i < count; i += 3) texts[i] += std::to_string(i);
    TextOrder order;
    for (const std::string& t : texts) order.Add(t);
    order.Sort();
    std::vector<std::uint32_t> expected(count);
    std::iota(expected.begin(), expected.end(), 0u);
    // stable_sort keeps the added order among equal texts, which is the order TextOrder must
    // reproduce.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
    ASSERT_EQ(order.size(), count);
    for (std::size_t rank = 0; rank < count; ++rank) {
      ASSERT_EQ(order.Article(rank), expected[rank]) << rank;
      ASSERT_EQ(order.Text(rank), texts[expected[rank]]) << rank;
    }
  }
}

}  // namespace
}  // namespace av::datanorm
