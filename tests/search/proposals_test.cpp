#include "search/proposals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/code_page.h"
#include "search/word_store.h"

namespace av {
namespace {

// Windows-1252 text from the UTF-8 of this source file.
std::string A(const char* utf8) {
  return Utf8ToAnsi(utf8);
}

using Words = std::vector<std::string>;

TEST(ProposalsTest, EntrySideLowersOnlyAsciiLettersAndThreeUmlauts) {
  struct Case {
    unsigned char byte;
    unsigned char lowered;
  };
  const Case cases[] = {
      {'A', 'a'},   {'M', 'm'},   {'Z', 'z'},   {'a', 'a'},   {'z', 'z'},   {'@', '@'},
      {'[', '['},   {'0', '0'},   {0xC4, 0xE4}, {0xD6, 0xF6}, {0xDC, 0xFC},  // Ä Ö Ü
      {0xE4, 0xE4}, {0xC9, 0xC9}, {0xC0, 0xC0}, {0xDE, 0xDE},                // ä É À Þ
      {0x8A, 0x8A}, {0x8C, 0x8C}, {0x9F, 0x9F}, {0xDF, 0xDF},                // Š Œ Ÿ ß
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProposalLower(c.byte), c.lowered) << static_cast<int>(c.byte);
  }
}

WordStore SampleStore() {
  WordStore store;
  store.InsertAll({
      "KABELSCHUH",
      "Kabel",
      "kabel",
      "kAbel",
      "Kasse",
      "Kab",
      "Ka",
      A("Äpfel"),
      A("äpfel"),
      A("Épée"),
      A("épée"),
      A("Öl"),
      A("öl"),
      A("Übergang"),
      A("Straße"),
      "STRASSE",
      A("Ša"),
      "[Klammer]",
  });
  return store;
}

TEST(ProposalsTest, ProposesMatchingWordsInStoreOrder) {
  struct Case {
    std::string typed;
    Words expected;
  };
  const Case cases[] = {
      {"kab", {"KABELSCHUH", "Kab", "Kabel", "kAbel", "kabel"}},
      {"KAB", {"KABELSCHUH", "Kab", "Kabel", "kAbel", "kabel"}},
      {"ka", {"KABELSCHUH", "Ka", "Kab", "Kabel", "Kasse", "kAbel", "kabel"}},
      {"kabels", {"KABELSCHUH"}},
      {"kabelschuhe", {}},                  // longer than every word
      {A("äp"), {A("Äpfel"), A("äpfel")}},  // äp finds Äpfel and äpfel
      {A("ÄP"), {A("Äpfel"), A("äpfel")}},  // ÄP is lowered to äp first
      {A("ép"), {A("épée")}},               // ép: Épée's É is not lowered
      {A("Ép"), {A("épée")}},               // Ép typed is ép
      {A("öl"), {A("Öl"), A("öl")}},
      {A("ü"), {A("Übergang")}},
      {A("straß"), {A("Straße")}},  // ß has no upper case
      {"strass", {"STRASSE"}},
      {A("ša"), {}},  // š: Š of the word stays Š
      {"[", {"[Klammer]"}},
      {"x", {}},
      {"", {}},  // an empty box closes its drop-down
  };
  const WordStore store = SampleStore();
  for (const Case& c : cases) {
    EXPECT_EQ(ProposeWords(store, c.typed), c.expected) << c.typed;
  }
}

TEST(ProposalsTest, StopsAfterTheLimit) {
  WordStore store;
  char word[8];
  for (int i = 0; i < 750; ++i) {
    std::snprintf(word, sizeof word, "w%04d", i);
    store.Insert(word);
    std::snprintf(word, sizeof word, "W%04d", i);
    store.Insert(word);
  }
  const Words proposals = ProposeWords(store, "w");
  ASSERT_EQ(proposals.size(), kMaxProposals);
  EXPECT_EQ(kMaxProposals, 1000u);
  EXPECT_EQ(proposals.front(), "W0000");
  EXPECT_EQ(proposals[749], "W0749");
  EXPECT_EQ(proposals[750], "w0000");
  EXPECT_EQ(proposals.back(), "w0249");
  EXPECT_EQ(ProposeWords(store, "w07", 3), (Words{"W0700", "W0701", "W0702"}));
  EXPECT_EQ(ProposeWords(store, "w", 0), Words{});
}

// The walk over the whole store in ascending order, as the rule states it.
Words ProposeByWalking(const WordStore& store, const std::string& lower_text, std::size_t limit) {
  Words out;
  for (const std::string& word : store) {
    if (out.size() >= limit) break;
    if (IsProposal(word, lower_text)) out.push_back(word);
  }
  return out;
}

TEST(ProposalsTest, AgreesWithAWalkOverTheWholeStore) {
  // Letters with and without case partners, on either side of the rule.
  const std::string alphabet = "1 aAbB\xE4\xC4\xF6\xD6\xE9\xC9\xDF\x8A\x9A";
  std::mt19937 random(20240611);
  auto pick = [&](std::size_t n) {
    return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
  };
  auto word = [&](std::size_t max_length) {
    std::string w(1 + pick(max_length), ' ');
    for (char& c : w) c = alphabet[pick(alphabet.size())];
    return w;
  };
  for (int round = 0; round < 40; ++round) {
    WordStore store;
    const std::size_t count = 1 + pick(3000);
    for (std::size_t i = 0; i < count; ++i) store.Insert(word(6));
    for (int query = 0; query < 50; ++query) {
      const std::string typed = word(4);
      const std::size_t limit = query % 2 == 0 ? kMaxProposals : 1 + pick(20);
      std::string lower;
      for (char c : typed) {
        // What AnsiLowerCase gives for this alphabet.
        auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || b == 0xC4 || b == 0xD6 || b == 0xC9) b += 0x20;
        if (b == 0x8A) b = 0x9A;
        lower += static_cast<char>(b);
      }
      ASSERT_EQ(ProposeWords(store, typed, limit), ProposeByWalking(store, lower, limit))
          << "round " << round << " typed " << typed;
    }
  }
}

}  // namespace
}  // namespace av
