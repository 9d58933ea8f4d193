/*
 * Checks the DATANORM text helpers: how FileText chooses between decoding by the OEM table and
 * keeping the bytes, how NextLine and LineAt end lines at CR LF, CR or LF, how Fields and FieldAt
 * split at semicolons, and how AppendCsvValue quotes. The word-at-a-time cleaning and finishing
 * scanners are each run on 20000 random texts and compared with PlainClean and PlainTidy, the
 * byte-by-byte rules defined here, so any difference shows with the failing text printed.
 */
#include "sources/datanorm/datanorm_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/code_page.h"

namespace av::datanorm {
namespace {

// Random texts over a small alphabet, so that the interesting neighbours
// (blank pairs, tags, digits around separators) occur often, with lengths
// that cross the eight-byte steps of the scanners.
std::vector<std::string> RandomTexts(std::string_view alphabet, std::size_t count,
                                     std::uint32_t seed) {
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(seed);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < count; ++i) {
    // Lengths run from 0 to 40; the spaces are only placeholders and are overwritten next.
    std::string text(random() % 41, ' ');
    // The alphabet must not be empty, or the modulo divides by zero.
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    texts.push_back(std::move(text));
  }
  return texts;
}

TEST(DataNormTextTest, CodePageOfTheFile) {
  struct Case {
    std::string bytes;
    bool oem;
    std::string text;
    bool by_table;
  };
  // The expectations show three paths: without the option the bytes stay as they are; a file that
  // is valid UTF-8 is decoded from UTF-8, with characters it cannot hold turned into '?', and
  // by_table stays false; one broken sequence sends the whole file through the table, its valid
  // part included.
  const Case cases[] = {
      {"Kabel;grau", true, "Kabel;grau", false},
      {"Kabel f\x81r au\xE1\x65n;\xFD", true, "Kabel f\xFCr au\xDF\x65n;\xB2", true},
      {"Kabel f\x81r", false, "Kabel f\x81r", false},  // without the option: as it is
      {"Gr\xC3\xB6\xC3\x9F\x65 \xE2\x82\xAC \xF0\x9F\x98\x80", true, "Gr\xF6\xDF\x65 \x80 ?",
       false},
      {"valid \xC3\xA4 then broken \xC3", true, "valid ?\xF1 then broken ?", true},
  };
  for (const Case& c : cases) {
    const FileText text(c.bytes, c.oem);
    std::string scratch;
    EXPECT_EQ(text.Decode(text.bytes(), scratch), c.text) << c.bytes;
    EXPECT_EQ(text.by_table(), c.by_table) << c.bytes;
  }
}

TEST(DataNormTextTest, TableIsTheOemCodePage) {
  std::string all;
  // All 128 high bytes followed by ASCII, so the table must map every high byte and leave ASCII
  // untouched.
  for (int b = 0x80; b < 0x100; ++b) all += static_cast<char>(b);
  all += "ASCII stays";
  const FileText text(all, true);
  // The comparison with OemToAnsi means something only if the table path was taken.
  ASSERT_TRUE(text.by_table());
  std::string decoded;
  text.AppendDecoded(decoded, text.bytes());
  EXPECT_EQ(decoded, OemToAnsi(all));
}

TEST(DataNormTextTest, LinesEndAtCrLfCrOrLf) {
  // A lone CR ends a line, so "a\r\r\n" gives "a" and then an empty line. A final terminator opens
  // no extra empty line.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\rb\n", {"a", "b"}},
      {"a\r\r\n", {"a", ""}},
      {"a\n\rb", {"a", "", "b"}},
      {"\n", {""}},
      {"a\n\n", {"a", ""}},
      {"eine lange Zeile;mit;Feldern\r\nund noch eine",
       {"eine lange Zeile;mit;Feldern", "und noch eine"}},
  };
  for (const auto& [text, expected] : cases) {
    std::vector<std::string> lines;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* p = begin; p < end;) {
      // Each line's start offset, so LineAt must find the same line that NextLine returns from
      // that position.
      const auto offset = static_cast<std::uint64_t>(p - begin);
      std::string_view line;
      // NextLine returns the position after the terminator and sets line to the text before it.
      p = NextLine(p, end, line);
      EXPECT_EQ(LineAt(text, offset), line) << text;
      lines.emplace_back(line);
    }
    EXPECT_EQ(lines, expected) << text;
  }
}

TEST(DataNormTextTest, FieldsAtSemicolons) {
  // A trailing semicolon opens no empty last field ("a;" has one field), but ";" alone has one
  // empty field and an empty line has none.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {";", {""}},
      {"a;", {"a"}},
      {";;b", {"", "", "b"}},
      {"A;N;ART00000001;00;Mantelleitung;;", {"A", "N", "ART00000001", "00", "Mantelleitung", ""}},
      {"12345678;12345678;;", {"12345678", "12345678", ""}},
  };
  // One Fields object is reused for every line, so Split must drop the previous line's fields.
  Fields f;
  for (const auto& [line, expected] : cases) {
    f.Split(line);
    ASSERT_EQ(f.size(), expected.size()) << line;
    // Reading two places past the end checks that missing fields come back empty through both
    // operator[] and FieldAt.
    for (std::size_t i = 0; i < expected.size() + 2; ++i) {
      const std::string want = i < expected.size() ? expected[i] : "";
      EXPECT_EQ(f[i], want) << line << " field " << i;
      EXPECT_EQ(FieldAt(line, i), want) << line << " field " << i;
    }
  }
}

// The plain byte-by-byte forms of the cleaning and the finishing, against
// which the word-at-a-time scanners are checked.
std::string PlainClean(std::string_view text) {
  // Removes "<b>", "</b>" and "<br>", and drops any space that follows a space already in the
  // output. Because the check looks at the output, a tag between two spaces still collapses them:
  // " <b> " gives " ".
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (rest.substr(0, 3) == "<b>") {
      i += 3;
    } else if (rest.substr(0, 4) == "</b>" || rest.substr(0, 4) == "<br>") {
      i += 4;
    } else if (text[i] == ' ' && !out.empty() && out.back() == ' ') {
      ++i;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// CR LF becomes "<br>", a lone CR a space, and a lone LF is dropped. A dot or comma gets a
// following space unless it stands between two digits, so "1,5" stays but "a,b" becomes "a, b".
// The result is then uppercased at its first byte, trimmed of bytes up to the blank and closed
// with a dot.
std::string PlainTidy(std::string_view text) {
  if (text.empty()) return {};
  std::string out;
  const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "<br>";
      ++i;
    } else if (c == '\r') {
      out += ' ';
    } else if (c == '.' || c == ',') {
      out += c;
      // The digit test looks at the input's neighbours, not at what has been written so far.
      if (!(i > 0 && digit(i - 1) && i + 1 < text.size() && digit(i + 1))) out += ' ';
    } else if (c != '\n') {
      out += c;
    }
  }
  // Uppercasing comes before the trim, so a leading blank protects the letter behind it: " a"
  // gives "a.".
  if (!out.empty()) out[0] = static_cast<char>(AnsiUpper(static_cast<unsigned char>(out[0])));
  std::size_t first = 0;
  std::size_t last = out.size();
  while (first < last && static_cast<unsigned char>(out[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(out[last - 1]) <= ' ') --last;
  out = out.substr(first, last - first);
  // An input of only blanks trims to empty and becomes ".", while an empty input gives "" (see the
  // first line of the function).
  if (out.empty() || out.back() != '.') out += '.';
  return out;
}

TEST(DataNormTextTest, CleaningMatchesThePlainRule) {
  // The alphabet yields real tags, near misses such as "<r>" or "<B>", and runs of spaces.
  for (const std::string& text : RandomTexts(" <b>/rxB", 20000, 7)) {
    const std::string expected = PlainClean(text);
    EXPECT_EQ(CleanText(text), expected) << text;
    // NeedsCleaning is expected to be true exactly when there is a '<' or a double space, even a
    // '<' that starts no tag.
    const bool tagged = text.find('<') != std::string::npos || text.find("  ") != std::string::npos;
    EXPECT_EQ(NeedsCleaning(text), tagged) << text;
  }
}

TEST(DataNormTextTest, FinishingMatchesThePlainRule) {
  // CR, LF, separators between digits and letters, tabs and a high byte, so the digit rule, the
  // trim and the uppercasing of the first byte are all exercised.
  for (const std::string& text : RandomTexts("\r\n.,1a \t\xE4-", 20000, 11)) {
    EXPECT_EQ(TidyLongText(text), PlainTidy(text)) << text;
  }
}

TEST(DataNormTextTest, CsvValuesAreQuoted) {
  // Values are wrapped in double quotes and inner quotes are doubled; an empty value becomes a
  // pair of quotes.
  const std::pair<std::string, std::string> cases[] = {
      {"", "\"\""}, {"abc", "\"abc\""}, {"a\"b", "\"a\"\"b\""}, {"\"\"", "\"\"\"\"\"\""}};
  for (const auto& [value, expected] : cases) {
    // The "x;" prefix checks that the value is appended and that earlier content is left alone.
    std::string out = "x;";
    AppendCsvValue(out, value);
    EXPECT_EQ(out, "x;" + expected);
  }
}

}  // namespace
}  // namespace av::datanorm
