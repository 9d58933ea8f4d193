/*
 * Checks IniFile, which parses INI text for reading by section and key, editing with Write and
 * EraseKey, and turning back into text with ToText. The tests fix how names are matched, which
 * lines count as sections and keys, and where written keys land. They also show that ToText keeps
 * unedited lines while ending every line with CR LF. ReadIntegerValue is checked on its own as a
 * static helper that takes a raw value and a default.
 */
#include "common/ini_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace av {
namespace {

// The text is parsed afresh for every lookup, so each check stands apart from the others.
std::optional<std::string> Value(const std::string& text, const char* section, const char* key) {
  return IniFile::Parse(text).Read(section, key);
}

TEST(IniFileTest, ReadsRawValuesTrimmedButNotUnquoted) {
  const std::string text =
      "[MODE]\r\n"
      "Plain=abc\r\n"
      "  Spaced \t=\t  two words  \t\r\n"
      "Quoted=\"  x \"\"y\"\" \"\r\n"
      "Single='z'\r\n"
      "Empty=\r\n"
      "Equals=a=b=c\r\n"
      "Comment=x ; not a comment\r\n";
  // The raw value is everything after the first "=", trimmed of blanks and tabs. Quotes stay, and
  // ";" after the value is kept as text. A missing key or section gives nullopt, while an empty
  // value gives an empty string.
  EXPECT_EQ(Value(text, "MODE", "Plain"), "abc");
  EXPECT_EQ(Value(text, "MODE", "Spaced"), "two words");
  EXPECT_EQ(Value(text, "MODE", "Quoted"), "\"  x \"\"y\"\" \"");
  EXPECT_EQ(Value(text, "MODE", "Single"), "'z'");
  EXPECT_EQ(Value(text, "MODE", "Empty"), "");
  EXPECT_EQ(Value(text, "MODE", "Equals"), "a=b=c");
  EXPECT_EQ(Value(text, "MODE", "Comment"), "x ; not a comment");
  EXPECT_EQ(Value(text, "MODE", "Missing"), std::nullopt);
  EXPECT_EQ(Value(text, "OTHER", "Plain"), std::nullopt);
}

TEST(IniFileTest, NamesMatchIgnoringCaseAndSurroundingBlanks) {
  // "GRÖSSE" / "größe" differ in Windows-1252 case only: Ö is D6, ö is F6.
  const std::string text =
      "[Country]\n"
      "Euro=0\n"
      "[GR\xD6SSE]\n"
      "\xC4nderung=1\n";
  // Section and key names compare without regard to case, Windows-1252 letters included, and
  // blanks or tabs around the requested names are ignored. A prefix of a key does not match.
  EXPECT_EQ(Value(text, "COUNTRY", "EURO"), "0");
  EXPECT_EQ(Value(text, "country", "euro"), "0");
  EXPECT_EQ(Value(text, " country ", " euro\t"), "0");
  EXPECT_EQ(Value(text, "gr\xF6sse", "\xE4NDERUNG"), "1");
  EXPECT_EQ(Value(text, "Country", "Eur"), std::nullopt);
}

TEST(IniFileTest, FirstSectionAndFirstKeyWin) {
  const std::string text =
      "[A]\r\n"
      "k=first\r\n"
      "K=second\r\n"
      "[B]\r\n"
      "k=other section\r\n"
      "[a]\r\n"
      "only=in second A\r\n";
  // Among keys that differ only in case the first line wins, and the later "[a]" section is never
  // searched.
  EXPECT_EQ(Value(text, "A", "k"), "first");
  EXPECT_EQ(Value(text, "B", "K"), "other section");
  // Only the first section of a name is searched.
  EXPECT_EQ(Value(text, "A", "only"), std::nullopt);
}

TEST(IniFileTest, CommentsOrphansAndOddLinesAreNotKeys) {
  const std::string text =
      "before=section\r\n"
      "[S]\r\n"
      ";k=commented\r\n"
      "  ; j=commented too\r\n"
      "no equals sign\r\n"
      "=no name\r\n"
      "[broken\r\n"
      "k=real\r\n"
      "  [ T ]  trailing\r\n"
      "x=1\r\n";
  // Lines before any section, comment lines (even after blanks), lines without "=" and lines with
  // an empty name are not keys. "  [ T ]  trailing" still opens section T, since leading blanks,
  // blanks inside the brackets and text after "]" are ignored.
  const IniFile ini = IniFile::Parse(text);
  EXPECT_EQ(ini.Read("S", "before"), std::nullopt);
  EXPECT_EQ(ini.Read("", "before"), std::nullopt);
  EXPECT_EQ(ini.Read("S", ";k"), std::nullopt);
  EXPECT_EQ(ini.Read("S", "j"), std::nullopt);
  EXPECT_EQ(ini.Read("S", "no equals sign"), std::nullopt);
  EXPECT_EQ(ini.Read("S", ""), std::nullopt);
  // "[broken" without "]" does not open a section: k still belongs to S.
  EXPECT_EQ(ini.Read("S", "k"), "real");
  EXPECT_EQ(ini.Read("T", "x"), "1");
  // Nothing was edited, so the text comes back as it was.
  EXPECT_EQ(ini.ToText(), text);
}

TEST(IniFileTest, AcceptsEveryLineEndAndSkipsByteOrderMark) {
  const std::string text = "\xEF\xBB\xBF[S]\ra=1\nb=2\r\n\r\rc=3";
  // A lone CR ends a line just as LF and CR LF do.
  const IniFile ini = IniFile::Parse(text);
  EXPECT_EQ(ini.Read("S", "a"), "1");
  EXPECT_EQ(ini.Read("S", "b"), "2");
  EXPECT_EQ(ini.Read("S", "c"), "3");
  // The two blank lines (each ended by a lone CR) stay, the mark does not,
  // and every line, the last one too, ends in CR LF.
  EXPECT_EQ(ini.ToText(), "[S]\r\na=1\r\nb=2\r\n\r\n\r\nc=3\r\n");
}

TEST(IniFileTest, EmptyTextGivesEmptyText) {
  // Empty text and a default IniFile both give empty text, while a single line end stays one empty
  // line.
  EXPECT_EQ(IniFile::Parse("").ToText(), "");
  EXPECT_EQ(IniFile().ToText(), "");
  EXPECT_EQ(IniFile::Parse("\r\n").ToText(), "\r\n");
}

TEST(IniFileTest, WriteReplacesValueInPlaceKeepingKeySpelling) {
  IniFile ini = IniFile::Parse(
      "; settings\r\n"
      "[MODE]\r\n"
      "  Width = 100  \r\n"
      "Height=50\r\n");
  // The section is matched without regard to case. The line is rewritten as key=value without its
  // surrounding blanks, keeping the file's spelling "Width" rather than the caller's "WIDTH".
  ini.Write("mode", "WIDTH", "640");
  EXPECT_EQ(ini.ToText(),
            "; settings\r\n"
            "[MODE]\r\n"
            "Width=640\r\n"
            "Height=50\r\n");
  EXPECT_EQ(ini.Read("MODE", "width"), "640");
}

TEST(IniFileTest, WriteAppendsKeyAfterLastEntryOfSection) {
  IniFile ini = IniFile::Parse(
      "[A]\n"
      "a=1\n"
      "; about b\n"
      "b=2\n"
      "\n"
      "; comment of B\n"
      "[B]\n"
      "x=9\n");
  // A new key goes right after the last key line of its section, ahead of the blank and comment
  // lines that precede the next header. Values are stored raw, quotes included.
  ini.Write("A", "c", "3");
  ini.Write("B", "y", "\"quoted\"");
  EXPECT_EQ(ini.ToText(),
            "[A]\r\n"
            "a=1\r\n"
            "; about b\r\n"
            "b=2\r\n"
            "c=3\r\n"
            "\r\n"
            "; comment of B\r\n"
            "[B]\r\n"
            "x=9\r\n"
            "y=\"quoted\"\r\n");
  EXPECT_EQ(ini.Read("B", "y"), "\"quoted\"");
}

TEST(IniFileTest, WriteIntoEmptySectionGoesRightAfterHeader) {
  IniFile ini = IniFile::Parse("[A]\r\n\r\n[B]\r\n");
  // With no key in the section yet, the new line follows the header directly, ahead of the blank
  // line.
  ini.Write("A", "k", "v");
  EXPECT_EQ(ini.ToText(), "[A]\r\nk=v\r\n\r\n[B]\r\n");
}

TEST(IniFileTest, WriteAppendsNewSectionAtEnd) {
  IniFile ini = IniFile::Parse("[A]\r\na=1");
  // A missing section is appended at the end, spelled as the caller gave it. The last line "a=1"
  // had no line end and gets CR LF first, and an empty value is written as "Other=".
  ini.Write("MODE", "TCSVRequest.LastDelivery", "3");
  ini.Write("MODE", "Other", "");
  EXPECT_EQ(ini.ToText(),
            "[A]\r\n"
            "a=1\r\n"
            "[MODE]\r\n"
            "TCSVRequest.LastDelivery=3\r\n"
            "Other=\r\n");

  IniFile fresh;
  fresh.Write("MODE", "key", "value");
  EXPECT_EQ(fresh.ToText(), "[MODE]\r\nkey=value\r\n");
  EXPECT_EQ(fresh.Read("mode", "KEY"), "value");
}

TEST(IniFileTest, WriteWithEmptyKeyNameWritesNothing) {
  IniFile ini = IniFile::Parse("[A]\r\n");
  // An empty or all-blank key writes nothing, and the section NEW is not created.
  ini.Write("A", "", "v");
  ini.Write("NEW", "  ", "v");
  EXPECT_EQ(ini.ToText(), "[A]\r\n");
}

TEST(IniFileTest, EraseKeyRemovesOnlyThatLine) {
  IniFile ini = IniFile::Parse(
      "[A]\r\n"
      "a=1\r\n"
      "b=2\r\n"
      "[B]\r\n"
      "b=3\r\n");
  // The section comes first and the key second, so this removes b from A. Erasing a missing key or
  // section changes nothing.
  ini.EraseKey("a", "B");
  ini.EraseKey("A", "missing");
  ini.EraseKey("MISSING", "a");
  EXPECT_EQ(ini.ToText(),
            "[A]\r\n"
            "a=1\r\n"
            "[B]\r\n"
            "b=3\r\n");
  EXPECT_EQ(ini.Read("A", "b"), std::nullopt);
  EXPECT_EQ(ini.Read("B", "b"), "3");
}

TEST(IniFileTest, ReadIntegerValueFollowsStrToIntDef) {
  struct Case {
    const char* raw;
    int expected;
  };
  // Accepted forms are decimal with an optional sign and leading zeros, and hex with "$" or "0x"
  // after the sign, with blanks around allowed. The result must fit in 32 signed bits, so
  // "$80000000" is rejected rather than wrapped, and any other text gives the default.
  const Case cases[] = {
      {"0", 0},
      {"12", 12},
      {"  12  ", 12},
      {"+7", 7},
      {"-7", -7},
      {"007", 7},
      {"$1F", 31},
      {"$1f", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"-$10", -16},
      {"-0x10", -16},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"$7FFFFFFF", INT_MAX},
      // Out of range or not a number: the default.
      {"2147483648", -99},
      {"-2147483649", -99},
      {"$80000000", -99},
      {"99999999999999999999999", -99},
      {"", -99},
      {"   ", -99},
      {"-", -99},
      {"$", -99},
      {"0x", -99},
      {"1.5", -99},
      {"1,5", -99},
      {"12a", -99},
      {"1 2", -99},
      {"$1G", -99},
      {"\"1\"", -99},
      {"true", -99},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IniFile::ReadIntegerValue(c.raw, -99), c.expected) << "raw: \"" << c.raw << "\"";
  }
}

}  // namespace
}  // namespace av
