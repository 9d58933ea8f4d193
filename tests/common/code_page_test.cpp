/*
 * Tests the Windows-1252 text routines. These cover round trips through UTF-8 and UTF-16, exact
 * mappings including the 0x80–0x9F block, and "?" for characters or bytes that cannot be mapped.
 * They also cover UTF-8 and UTF-16 conversion with U+FFFD, strict UTF-8 validation, code page 850
 * to Windows-1252, and the case tables. The last group checks case-insensitive equality, ordering,
 * search and replace. Three helpers build the inputs: Byte makes a one-byte string, A converts
 * UTF-8 literals, and Sign reduces comparison results to -1, 0 or 1.
 */
#include "common/code_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace av {
namespace {

std::string Byte(int b) {
  // The cast keeps bytes from 0x80 upward as raw byte values.
  return std::string(1, static_cast<char>(b));
}

// Windows-1252 source text written as UTF-8 literal.
std::string A(const char* utf8) {
  // A letter with no Windows-1252 byte would come back as "?" and silently change the test's
  // input.
  return Utf8ToAnsi(utf8);
}

int Sign(int v) {
  // For example, 5 gives 1 - 0 = 1, -3 gives 0 - 1 = -1, and 0 gives 0.
  return (v > 0) - (v < 0);
}

TEST(CodePageTest, EveryByteSurvivesUtf8AndUtf16) {
  std::string all;
  // All 256 bytes are used, including those undefined in Windows-1252, so every byte must survive
  // both routes.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_TRUE(IsValidUtf8(AnsiToUtf8(all)));
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
  const std::u16string wide = AnsiToUtf16(all);
  // UTF-16 has exactly one code unit per byte, because every target lies in the Basic Multilingual
  // Plane.
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(Utf16ToAnsi(wide), all);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(CodePointToAnsi(AnsiToCodePoint(static_cast<unsigned char>(b))), b) << b;
  }
}

TEST(CodePageTest, ExactBytesBothWays) {
  struct Case {
    int ansi;
    const char* utf8;
    char16_t utf16;
  };
  // Each case checks all six directions: bytes to and from UTF-8, UTF-16 and a single code point.
  const Case cases[] = {
      {0x41, "A", 0x0041},
      {0xE4, "\xC3\xA4", 0x00E4},      // ä
      {0xC4, "\xC3\x84", 0x00C4},      // Ä
      {0xDF, "\xC3\x9F", 0x00DF},      // ß
      {0x80, "\xE2\x82\xAC", 0x20AC},  // €
      {0x83, "\xC6\x92", 0x0192},      // ƒ
      {0x84, "\xE2\x80\x9E", 0x201E},  // „
      {0x93, "\xE2\x80\x9C", 0x201C},  // “
      {0x96, "\xE2\x80\x93", 0x2013},  // –
      {0x99, "\xE2\x84\xA2", 0x2122},  // ™
      {0x9F, "\xC5\xB8", 0x0178},      // Ÿ
      {0xA0, "\xC2\xA0", 0x00A0},      // no-break space
      {0xFF, "\xC3\xBF", 0x00FF},      // ÿ
      // Undefined in Windows-1252: kept as the code point of the same value.
      {0x81, "\xC2\x81", 0x0081},
      {0x8D, "\xC2\x8D", 0x008D},
      {0x8F, "\xC2\x8F", 0x008F},
      {0x90, "\xC2\x90", 0x0090},
      {0x9D, "\xC2\x9D", 0x009D},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ansi);
    EXPECT_EQ(AnsiToUtf8(Byte(c.ansi)), c.utf8);
    EXPECT_EQ(Utf8ToAnsi(c.utf8), Byte(c.ansi));
    EXPECT_EQ(AnsiToUtf16(Byte(c.ansi)), std::u16string(1, c.utf16));
    EXPECT_EQ(Utf16ToAnsi(std::u16string(1, c.utf16)), Byte(c.ansi));
    EXPECT_EQ(AnsiToCodePoint(static_cast<unsigned char>(c.ansi)), char32_t{c.utf16});
    EXPECT_EQ(CodePointToAnsi(c.utf16), c.ansi);
  }
  EXPECT_EQ(AnsiToUtf8("Stra\xDF"
                       "e 5\x80"),
            "Stra\xC3\x9F"
            "e 5\xE2\x82\xAC");
  // The explicit length of 3 keeps the leading NUL in the input, and it must survive the
  // conversion.
  EXPECT_EQ(Utf8ToAnsi(std::string("\0\xC3\xA4", 3)), std::string("\0\xE4", 2));
}

TEST(CodePageTest, CodePointsWithoutAnsiByteBecomeQuestionMark) {
  // A result of -1 means no byte exists. U+009F has none because byte 0x9F maps to U+0178.
  EXPECT_EQ(CodePointToAnsi(0x80), -1);  // the byte 0x80 is the euro sign
  EXPECT_EQ(CodePointToAnsi(0x9F), -1);
  EXPECT_EQ(CodePointToAnsi(0x100), -1);
  EXPECT_EQ(CodePointToAnsi(0x1F600), -1);
  EXPECT_EQ(Utf8ToAnsi("a\xC2\x80"
                       "b"),
            "a?b");                                            // U+0080
  EXPECT_EQ(Utf8ToAnsi("\xC4\x80"), "?");                      // U+0100
  EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xBD"), "?");                  // U+20BD
  // A four-byte sequence or a surrogate pair gives a single "?", not one per byte or code unit.
  EXPECT_EQ(Utf8ToAnsi("x\xF0\x9F\x98\x80y"), "x?y");          // U+1F600: one "?"
  EXPECT_EQ(Utf16ToAnsi(u"x\U0001F600y"), "x?y");              // surrogate pair: one "?"
  EXPECT_EQ(Utf16ToAnsi(std::u16string{0xD800, u'a'}), "?a");  // lone high surrogate
  EXPECT_EQ(Utf16ToAnsi(std::u16string{u'a', 0xDC00}), "a?");  // lone low surrogate
  // A low surrogate followed by a high one is not a pair, so each becomes its own "?".
  EXPECT_EQ(Utf16ToAnsi(std::u16string{0xDC00, 0xD800}), "??");
  EXPECT_EQ(Utf16ToAnsi(u"\u0100\u2018"), "?\x91");
}

TEST(CodePageTest, InvalidUtf8BytesBecomeQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string ansi;
  };
  const Case cases[] = {
      {"\xC3", "?"},    // truncated at the end
      {"\xC3(", "?("},  // missing continuation
      {"\xE2\x82"
       "A",
       "??A"},        // truncated three-byte sequence
      {"\x80", "?"},  // lone continuation byte
      {"a\xBF\xBF"
       "b",
       "a??b"},
      {"\xC0\xAF", "??"},                 // overlong "/"
      {"\xC1\xBF", "??"},                 // overlong
      {"\xE0\x80\xAF", "???"},            // overlong three-byte
      {"\xF0\x8F\xBF\xBF", "????"},       // overlong four-byte
      {"\xED\xA0\x80", "???"},            // surrogate U+D800
      {"\xF4\x90\x80\x80", "????"},       // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", "?????"},  // five-byte form
      {"\xFE\xFF", "??"},
      {"\xC3\xA4\xC3", "\xE4?"},  // valid ä, then truncated
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.utf8));
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
    // Every case is also rejected by IsValidUtf8.
    EXPECT_FALSE(IsValidUtf8(c.utf8));
  }
}

TEST(CodePageTest, Utf8AndUtf16OfEachOther) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } both_ways[] = {
      {"", u""},
      {"Gr\xC3\xB6\xC3\x9F"
       "e \xE2\x82\xAC",
       u"Gr\u00F6\u00DFe \u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
  };
  for (const auto& c : both_ways) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
  }
  // Invalid UTF-8 (a cut sequence, a lone continuation byte, an overlong
  // form) and lone surrogates become U+FFFD.
  EXPECT_EQ(Utf8ToUtf16("a\xC3"), u"a\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\x80x"), u"\uFFFDx");
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xDC00')), "\xEF\xBF\xBD");
}

// The valid entries sit on the edges of the surrogate range (U+D7FF and U+E000) and at U+10FFFF,
// and a BOM is accepted. The invalid entries include overlong forms, surrogates, leads above
// U+10FFFF, and a raw Windows-1252 byte at the end of "ok\xE4".
TEST(CodePageTest, IsValidUtf8IsStrict) {
  const char* valid[] = {"",
                         "plain",
                         "\xC3\xA4",
                         "\xE2\x82\xAC",
                         "\xED\x9F\xBF" /* U+D7FF */,
                         "\xEE\x80\x80" /* U+E000 */,
                         "\xF0\x90\x80\x80" /* U+10000 */,
                         "\xF4\x8F\xBF\xBF" /* U+10FFFF */,
                         "\xEF\xBB\xBF" /* BOM */};
  const char* invalid[] = {
      "\xC3",         "\x80",         "\xC0\x80",         "\xC1\xBF",         "\xE0\x9F\xBF",
      "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
      "\xFF",         "ok\xE4"};
  for (const char* v : valid) EXPECT_TRUE(IsValidUtf8(v)) << ::testing::PrintToString(v);
  for (const char* v : invalid) EXPECT_FALSE(IsValidUtf8(v)) << ::testing::PrintToString(v);
}

TEST(CodePageTest, OemToAnsiMapsCodePage850) {
  const std::pair<int, int> cases[] = {
      {0x84, 0xE4},  // ä
      {0x94, 0xF6},  // ö
      {0x81, 0xFC},  // ü
      {0xE1, 0xDF},  // ß
      {0x8E, 0xC4},  // Ä
      {0x99, 0xD6},  // Ö
      {0x9A, 0xDC},  // Ü
      {0x82, 0xE9},  // é
      {0x9C, 0xA3},  // £
      {0x9F, 0x83},  // ƒ lies in the 0x80 block of Windows-1252
      {0xE6, 0xB5},  // µ
      {0xF8, 0xB0},  // °
      {0xFD, 0xB2},  // ²
      {0xFF, 0xA0},  // no-break space
      {0xC4, '?'},   // box drawing ─
      {0xB3, '?'},   // box drawing │
      {0xDB, '?'},   // full block
      {0xD5, '?'},   // dotless i
      {0xF2, '?'},   // double low line
  };
  for (const auto& [oem, ansi] : cases) EXPECT_EQ(OemToAnsi(Byte(oem)), Byte(ansi)) << oem;
  std::string low;
  for (int b = 0; b < 128; ++b) low.push_back(static_cast<char>(b));
  // The lower 128 bytes pass through unchanged.
  EXPECT_EQ(OemToAnsi(low), low);
  EXPECT_EQ(OemToAnsi("Gr\x94\xE1"
                      "e"),
            "Gr\xF6\xDF"
            "e");
}

TEST(CodePageTest, UpperAndLowerTables) {
  // Every pair that changes; all other bytes map to themselves.
  std::vector<std::pair<int, int>> pairs;
  // This builds 26 letters plus 30 pairs from 0xE0..0xFE (31 bytes minus 0xF7), then adds 4 more,
  // giving the 60 asserted below.
  for (int b = 'a'; b <= 'z'; ++b) pairs.emplace_back(b, b - 32);
  for (int b = 0xE0; b <= 0xFE; ++b) {
    if (b != 0xF7) pairs.emplace_back(b, b - 32);
  }
  pairs.insert(pairs.end(), {{0xFF, 0x9F}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}});
  ASSERT_EQ(pairs.size(), 60u);
  const auto& upper = AnsiUpperTable();
  int changed_upper = 0;
  int changed_lower = 0;
  for (int b = 0; b < 256; ++b) {
    changed_upper += upper[b] != b;
    changed_lower += AnsiLower(static_cast<unsigned char>(b)) != b;
  }
  // Both directions change exactly these 60 bytes and no others.
  EXPECT_EQ(changed_upper, 60);
  EXPECT_EQ(changed_lower, 60);
  for (const auto& [lower, up] : pairs) {
    EXPECT_EQ(upper[lower], up) << lower;
    EXPECT_EQ(AnsiUpper(static_cast<unsigned char>(lower)), up) << lower;
    EXPECT_EQ(AnsiLower(static_cast<unsigned char>(up)), lower) << up;
  }
  // These bytes have no single-byte case partner, so both tables leave them unchanged.
  for (int b : {0xDF /* ß */, 0xB5 /* µ */, 0xF7 /* ÷ */, 0xD7 /* × */, 0xAA, 0xBA, 0x83}) {
    EXPECT_EQ(AnsiUpper(static_cast<unsigned char>(b)), b) << b;
    EXPECT_EQ(AnsiLower(static_cast<unsigned char>(b)), b) << b;
  }
  EXPECT_EQ(AnsiUpperCase("stra\xDF"
                          "e \xE4\xF6\xFC\xFF\x9C"),
            "STRA\xDF"
            "E \xC4\xD6\xDC\x9F\x8C");
  EXPECT_EQ(AnsiLowerCase("STRA\xDF"
                          "E \xC4\xD6\xDC\x9F\x8C"),
            "stra\xDF"
            "e \xE4\xF6\xFC\xFF\x9C");
}

TEST(CodePageTest, SameTextFoldsCaseThroughTheTable) {
  // Texts are equal when they match after upper-casing through the table. There is no expansion,
  // so "ß" is not "SS", and a trailing blank counts.
  EXPECT_TRUE(AnsiSameText("", ""));
  EXPECT_TRUE(AnsiSameText("Apfel", "aPFEL"));
  EXPECT_TRUE(AnsiSameText(A("Äpfel"), A("äPFEL")));
  EXPECT_TRUE(AnsiSameText(A("Größe ÿ œ"), A("GRÖßE Ÿ Œ")));
  EXPECT_FALSE(AnsiSameText(A("Größe"), "GROESSE"));
  EXPECT_FALSE(AnsiSameText("Apfel", A("Äpfel")));
  EXPECT_FALSE(AnsiSameText("Apfel", "Apfel "));
  EXPECT_FALSE(AnsiSameText(A("ß"), "SS"));
}

// Each entry sorts strictly before the next, as a German reader expects.
TEST(CodePageTest, CompareTextOrder) {
  // clang-format off
  const std::vector<std::string> sorted = {
      "",
      "\t",        // control characters first
      "\x7F",
      " ",         // then blanks
      "\xA0",      // no-break space weighs as a blank, its byte breaks the tie
      "!",         // then punctuation and symbols
      "-",
      "~",
      "\xA7",      // §
      "0",         // then digits
      "1",
      "10",
      "2",
      "\xB2",      // ² with 2
      "9",
      "a",         // then letters; a proper prefix first
      "apfel",
      A("Äpfel"),  // ties with "apfel" on letters, 'A' < 'Ä' breaks it
      "Apfelbaum",
      A("Ärger"),
      "B",
      "Ende",
      A("Été"),
      A("Maße"),   // ß sorts as s
      "Masse",
      "Ofen",
      A("Öl"),
      "Zange",
      "zz",
      A("µF"),     // the micro sign after the Latin letters
  };
  // clang-format on
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // All 30 entries are compared against all 30, which is 900 calls. Each pair in both orders
    // must give the sign expected from the two positions, and each entry compared with itself must
    // give 0.
    for (std::size_t j = 0; j < sorted.size(); ++j) {
      const int expected = i < j ? -1 : (i > j ? 1 : 0);
      EXPECT_EQ(Sign(AnsiCompareText(sorted[i], sorted[j])), expected)
          << ::testing::PrintToString(sorted[i]) << " vs " << ::testing::PrintToString(sorted[j]);
    }
  }
}

TEST(CodePageTest, CompareTextIsZeroExactlyForSameText) {
  EXPECT_EQ(AnsiCompareText("apfel", "APFEL"), 0);
  EXPECT_EQ(AnsiCompareText(A("äpfel"), A("ÄPFEL")), 0);
  EXPECT_EQ(AnsiCompareText(A("straße"), A("STRAßE")), 0);
  EXPECT_LT(AnsiCompareText("a", A("ä")), 0);
  EXPECT_GT(AnsiCompareText(A("Ä"), "a"), 0);
  // Every pair of single bytes: 0 exactly when the upper case is equal, and
  // the sign flips when the arguments swap.
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      const int xy = AnsiCompareText(Byte(x), Byte(y));
      ASSERT_EQ(xy == 0, AnsiSameText(Byte(x), Byte(y))) << x << " " << y;
      ASSERT_EQ(Sign(xy), -Sign(AnsiCompareText(Byte(y), Byte(x)))) << x << " " << y;
    }
  }
}

TEST(CodePageTest, CompareTextIsATotalOrder) {
  std::vector<std::string> pool;
  // The pool holds 3 × 256 byte strings plus 7 words, 775 strings in total.
  for (int b = 0; b < 256; ++b) {
    pool.push_back(Byte(b));
    pool.push_back("x" + Byte(b));
    pool.push_back(Byte(b) + "x");
  }
  for (const char* s : {"Apfel", "APFEL", "\xC4pfel", "\xE4pfel",
                        "Stra\xDF"
                        "e",
                        "Strasse", "STRASSE"}) {
    pool.push_back(s);
  }
  // std::sort needs a strict weak ordering. If the comparison were not transitive, the loop below
  // would find misordered pairs.
  std::sort(pool.begin(), pool.end(),
            [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
  for (std::size_t i = 0; i < pool.size(); ++i) {
    for (std::size_t j = i + 1; j < pool.size(); ++j) {
      ASSERT_LE(AnsiCompareText(pool[i], pool[j]), 0)
          << ::testing::PrintToString(pool[i]) << " vs " << ::testing::PrintToString(pool[j]);
    }
  }
}

TEST(CodePageTest, FindTextIgnoresCase) {
  const std::string text = A("Schraube M8 VERZINKT, größe 8; verzinkt");
  // "Schraube " takes 9 bytes and "M8 " takes 3, so "VERZINKT" starts at 12. Searching from 13
  // skips it and finds "verzinkt" at 31, and searching from 32 finds nothing.
  EXPECT_EQ(AnsiFindText(text, "verzinkt"), 12u);
  EXPECT_EQ(AnsiFindText(text, "verzinkt", 13), 31u);
  EXPECT_EQ(AnsiFindText(text, "verzinkt", 32), std::string::npos);
  // There is no expansion, so "GRÖSSE" does not match "größe".
  EXPECT_EQ(AnsiFindText(text, A("GRÖSSE")), std::string::npos);
  EXPECT_EQ(AnsiFindText(text, A("GRÖßE")), 22u);
  EXPECT_EQ(AnsiFindText(text, "schraube"), 0u);
  // An empty needle is found at the start offset, up to and including the text length. Past that
  // length the result is npos.
  EXPECT_EQ(AnsiFindText("abc", ""), 0u);
  EXPECT_EQ(AnsiFindText("abc", "", 3), 3u);
  EXPECT_EQ(AnsiFindText("abc", "", 4), std::string::npos);
  // A needle longer than the text, or a start offset beyond the text, gives npos.
  EXPECT_EQ(AnsiFindText("abc", "abcd"), std::string::npos);
  EXPECT_EQ(AnsiFindText("ab", "B", 5), std::string::npos);
  EXPECT_TRUE(AnsiContainsText(A("Ölwanne"), A("öl")));
  EXPECT_FALSE(AnsiContainsText(A("Ölwanne"), "ol"));
}

TEST(CodePageTest, ReplaceTextReplacesAllIgnoringCase) {
  EXPECT_EQ(AnsiReplaceText(A("Ein Äpfel, ein äpfel."), A("ÄPFEL"), "Apfel"),
            "Ein Apfel, ein Apfel.");
  // Matches are found left to right without overlap, at 0 and 2, so "aaaa" becomes "bb".
  EXPECT_EQ(AnsiReplaceText("aaaa", "AA", "b"), "bb");
  EXPECT_EQ(AnsiReplaceText("a;b;c", ";", "\r\n"), "a\r\nb\r\nc");
  // An empty pattern leaves the text unchanged, and an empty replacement deletes each match.
  EXPECT_EQ(AnsiReplaceText("abc", "", "x"), "abc");
  EXPECT_EQ(AnsiReplaceText("abc", "B", ""), "ac");
  EXPECT_EQ(AnsiReplaceText("abc", "x", "y"), "abc");
}

}  // namespace
}  // namespace av
