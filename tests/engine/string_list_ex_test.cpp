#include "engine/string_list_ex.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/code_page.h"

namespace av {
namespace {

using namespace std::string_view_literals;
using Fields = std::vector<std::string>;

Fields SplitStandard(char delimiter, std::string_view line) {
  TStringListEx list;
  list.SetDelimiter(delimiter);
  list.SetDelimitedText(line);
  return list.ToVector();
}

Fields SplitKeepSpaces(char delimiter, std::string_view line) {
  TStringListEx list;
  list.SetDelimiter(delimiter);
  list.SetDelimitedTextKeepSpaces(line);
  return list.ToVector();
}

struct SplitCase {
  char delimiter;
  std::string_view line;
  Fields standard;
  Fields keep_spaces;
};

const SplitCase kSplitCases[] = {
    {';', "a;b;c"sv, {"a", "b", "c"}, {"a", "b", "c"}},
    {';', ""sv, {}, {}},
    // A trailing delimiter gives one empty field; an inner pair one between.
    {';', "a;b;"sv, {"a", "b", ""}, {"a", "b", ""}},
    {';', "a;;b"sv, {"a", "", "b"}, {"a", "", "b"}},
    {';', ";"sv, {"", ""}, {"", ""}},
    // ... but only when the delimiter is the line's last byte.
    {';', "a;\r\n"sv, {"a"}, {"a"}},
    {';', "a; "sv, {"a"}, {"a", " "}},
    // Blanks: separators and skipped in the standard splitter, kept otherwise.
    {';', "  x ;y"sv, {"x", "y"}, {"  x ", "y"}},
    {';', "a b;c"sv, {"a", "b", "c"}, {"a b", "c"}},
    {';', "a ;b"sv, {"a", "b"}, {"a ", "b"}},
    {';', "   "sv, {}, {"   "}},
    {',', "a, b"sv, {"a", "b"}, {"a", " b"}},
    // Control characters end an unquoted field and are skipped.
    {';', "ab\tcd;x"sv, {"ab", "cd", "x"}, {"ab", "cd", "x"}},
    {';', "\x01z\x1f;b"sv, {"z", "b"}, {"z", "b"}},
    {';', "a;b\r\n"sv, {"a", "b"}, {"a", "b"}},
    // The delimiter TAB is a skipped character as well: no empty fields.
    {'\t', "a\t\tb"sv, {"a", "b"}, {"a", "b"}},
    {'\t', "\ta"sv, {"a"}, {"a"}},
    {'\t', "a\t"sv, {"a"}, {"a"}},
    {'\t', "a b\tc"sv, {"a", "b", "c"}, {"a b", "c"}},
    // Quoting.
    {';', "\"a;b\";c"sv, {"a;b", "c"}, {"a;b", "c"}},
    {';', "\"say \"\"hi\"\" now\";2"sv, {"say \"hi\" now", "2"}, {"say \"hi\" now", "2"}},
    {';', "\"\""sv, {""}, {""}},
    {';', "\"a\"\"\""sv, {"a\""}, {"a\""}},
    {';', "\"ab\"cd;x"sv, {"ab", "cd", "x"}, {"ab", "cd", "x"}},
    {';', "\"ab\" ;x"sv, {"ab", "x"}, {"ab", " ", "x"}},
    {';', "\"abc;def"sv, {"abc;def"}, {"abc;def"}},  // no closing quote: the rest
    {';', "a;\"b c"sv, {"a", "b c"}, {"a", "b c"}},
    {';', "x\"y;z"sv, {"x\"y", "z"}, {"x\"y", "z"}},  // a quote inside is a byte
    {';', " \"a\""sv, {"a"}, {" \"a\""}},
    // A NUL byte ends the line, even right after a delimiter.
    {';', "a;b\0;c"sv, {"a", "b"}, {"a", "b"}},
    {';', "a;\0b"sv, {"a", ""}, {"a", ""}},
    {';', "\"a\0\";b"sv, {"a"}, {"a"}},
    // Windows-1252 bytes above 127 are ordinary characters (Maß; no-break
    // space, x).
    {';', "Ma\xDF;\xA0x"sv, {"Ma\xDF", "\xA0x"}, {"Ma\xDF", "\xA0x"}},
};

TEST(StringListExTest, SplittersFollowTheRules) {
  for (const SplitCase& c : kSplitCases) {
    const std::string shown = testing::PrintToString(std::string(c.line));
    EXPECT_EQ(SplitStandard(c.delimiter, c.line), c.standard) << "standard: " << shown;
    EXPECT_EQ(SplitKeepSpaces(c.delimiter, c.line), c.keep_spaces) << "keep spaces: " << shown;
  }
}

TEST(StringListExTest, TabSplitterGivesEveryTabItsField) {
  struct Case {
    std::string_view line;
    Fields fields;
  };
  const Case cases[] = {
      {"a\tb"sv, {"a", "b"}},
      {""sv, {}},
      // Two TABs enclose an empty field, wherever they are.
      {"a\t\tb"sv, {"a", "", "b"}},
      {"a\t\t\tb"sv, {"a", "", "", "b"}},
      {"\ta\t"sv, {"", "a", ""}},
      {"\t"sv, {"", ""}},
      {"\t\t"sv, {"", "", ""}},
      // Blanks stay, ";" and "," are plain bytes.
      {"a b\t c \t"sv, {"a b", " c ", ""}},
      {"x;y,z\t1,5"sv, {"x;y,z", "1,5"}},
      // Quoting as in the other splitters; a quoted TAB is data.
      {"\"a\tb\"\tc"sv, {"a\tb", "c"}},
      {"\"say \"\"hi\"\"\"\t\t2"sv, {"say \"hi\"", "", "2"}},
      {"1/2\"\tx"sv, {"1/2\"", "x"}},
      // Other control characters are still skipped and end a field, and a
      // line end after the last TAB swallows the empty field, as a CR after a
      // final ";" does.
      {"a\x01z\tc"sv, {"a", "z", "c"}},
      {"a\t\r\n"sv, {"a"}},
      // A NUL ends the line.
      {"a\t\0b"sv, {"a", ""}},
      {"Ma\xDF\t\t\xA0x"sv, {"Ma\xDF", "", "\xA0x"}},
  };
  TStringListEx list;
  list.SetDelimiter(';');  // not used by the TAB splitter
  for (const Case& c : cases) {
    list.SetDelimitedTextTabs(c.line);
    EXPECT_EQ(list.ToVector(), c.fields) << testing::PrintToString(std::string(c.line));
  }
}

TEST(StringListExTest, ImportSplitterChoosesByTheDelimiter) {
  const std::string_view line = "a;;b\t\tc"sv;
  TStringListEx list;
  list.SetDelimiter('\t');
  list.SetDelimitedTextForImport(line);
  EXPECT_EQ(list.ToVector(), (Fields{"a;;b", "", "c"}));
  list.SetDelimiter(';');
  list.SetDelimitedTextForImport(line);
  EXPECT_EQ(list.ToVector(), (Fields{"a", "", "b", "c"}));
  list.SetDelimiter(',');
  list.SetDelimitedTextForImport(line);
  EXPECT_EQ(list.ToVector(), (Fields{"a;;b", "c"}));
}

TEST(StringListExTest, QuoteCharCanBeChanged) {
  TStringListEx list;
  list.SetDelimiter(';');
  list.SetQuoteChar('\'');
  list.SetDelimitedTextKeepSpaces("'a;''b''';\"c;d\"");
  EXPECT_EQ(list.ToVector(), (Fields{"a;'b'", "\"c", "d\""}));
}

TEST(StringListExTest, SettingsReadAsDefaultUntilSet) {
  TStringListEx list;
  EXPECT_EQ(list.Delimiter(), ',');
  EXPECT_EQ(list.QuoteChar(), '"');
  EXPECT_EQ(list.NameValueSeparator(), '=');
  EXPECT_FALSE(list.IsDelimiterSet());
  EXPECT_FALSE(list.IsQuoteCharSet());
  EXPECT_FALSE(list.IsNameValueSeparatorSet());
  EXPECT_FALSE(list.CaseSensitive());

  // Setting the default value still counts as set.
  list.SetDelimiter(',');
  list.SetQuoteChar('\'');
  list.SetNameValueSeparator(':');
  EXPECT_TRUE(list.IsDelimiterSet());
  EXPECT_TRUE(list.IsQuoteCharSet());
  EXPECT_TRUE(list.IsNameValueSeparatorSet());
  EXPECT_EQ(list.Delimiter(), ',');
  EXPECT_EQ(list.QuoteChar(), '\'');
  EXPECT_EQ(list.NameValueSeparator(), ':');
}

TEST(StringListExTest, ReusedListHoldsOnlyTheLatestLine) {
  TStringListEx list;
  list.SetDelimiter(';');
  list.SetDelimitedTextKeepSpaces("one;two;three;four");
  list.SetDelimitedTextKeepSpaces("x;y");
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.ToVector(), (Fields{"x", "y"}));
  EXPECT_EQ(Fields(list.begin(), list.end()), (Fields{"x", "y"}));
  ASSERT_EQ(list.Strings().size(), 2u);
  EXPECT_EQ(list.Strings()[1], "y");
  list.SetDelimitedTextKeepSpaces("");
  EXPECT_TRUE(list.empty());
}

TEST(StringListExTest, ReusedListKeepsTheFieldsStorage) {
  // Each supplier line is split into the same list; a field that fits into
  // the storage of the field before it must not allocate anew.
  TStringListEx list;
  list.SetDelimiter(';');
  list.SetDelimitedTextKeepSpaces(std::string(200, 'a') + ";" + std::string(300, 'b'));
  const char* first = list[0].data();
  const char* second = list[1].data();
  list.SetDelimitedTextKeepSpaces("\"" + std::string(150, 'c') + "\";" + std::string(250, 'd'));
  EXPECT_EQ(list[0], std::string(150, 'c'));
  EXPECT_EQ(list[0].data(), first);
  EXPECT_EQ(list[1].data(), second);
}

TEST(StringListExTest, AddAssignDelete) {
  TStringListEx list;
  list.Add("a");
  list.Add("b");
  list.Add("c");
  list.Delete(1);
  EXPECT_EQ(list.ToVector(), (Fields{"a", "c"}));
  list.Delete(5);  // out of range: nothing
  EXPECT_EQ(list.size(), 2u);
  const Fields lines{"x=1", "y=2"};
  list.Assign(lines);
  EXPECT_EQ(list.ToVector(), lines);
  list[0] = "z=3";
  EXPECT_EQ(list[0], "z=3");
  list.Clear();
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.begin(), list.end());
}

TEST(StringListExTest, NameValueLookups) {
  TStringListEx list;
  const Fields lines{
      "FindCols=Text1,Text2", "price=1,25",  "NoSeparator", "Empty=", "a=b=c", "=nameless",
      Utf8ToAnsi("Größe=10"), "PRICE=second"};
  list.Assign(lines);

  EXPECT_EQ(list.Names(0), "FindCols");
  EXPECT_EQ(list.ValueFromIndex(0), "Text1,Text2");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.ValueFromIndex(2), "");
  EXPECT_EQ(list.Names(4), "a");
  EXPECT_EQ(list.ValueFromIndex(4), "b=c");
  EXPECT_EQ(list.Names(5), "");
  EXPECT_EQ(list.ValueFromIndex(5), "nameless");
  EXPECT_EQ(list.Names(99), "");

  struct Lookup {
    std::string name;
    int index;
    std::string value;
  };
  const Lookup lookups[] = {
      {"FindCols", 0, "Text1,Text2"},
      {"findcols", 0, "Text1,Text2"},
      {"PRICE", 1, "1,25"},  // the first of two matching entries
      {"NoSeparator", -1, ""},
      {"Empty", 3, ""},
      {"a", 4, "b=c"},
      {"", 5, "nameless"},
      {Utf8ToAnsi("GRÖßE"), 6, "10"},
      {"Missing", -1, ""},
  };
  for (const Lookup& l : lookups) {
    EXPECT_EQ(list.IndexOfName(l.name), l.index) << l.name;
    EXPECT_EQ(list.Values(l.name), l.value) << l.name;
  }

  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOfName("findcols"), -1);
  EXPECT_EQ(list.IndexOfName("PRICE"), 7);
  EXPECT_EQ(list.Values("PRICE"), "second");
  EXPECT_EQ(list.IndexOfName(Utf8ToAnsi("GRÖßE")), -1);
}

TEST(StringListExTest, OtherNameValueSeparator) {
  TStringListEx list;
  list.SetNameValueSeparator(':');
  list.Add("key:value=x");
  list.Add("other=1");
  EXPECT_EQ(list.Values("key"), "value=x");
  EXPECT_EQ(list.IndexOfName("other"), -1);
  EXPECT_EQ(list.Names(1), "");
}

TEST(StringListExTest, SetValueReplacesAppendsAndRemoves) {
  TStringListEx list;
  list.Add("A=1");
  list.Add("B=2");
  list.SetValue("b", "20");  // replaces, written with the name as given
  list.SetValue("C", "3");
  list.SetValue("A", "");  // an empty value removes the entry
  list.SetValue("Missing", "");
  EXPECT_EQ(list.ToVector(), (Fields{"b=20", "C=3"}));
}

TEST(StringListExTest, CommaTextSplit) {
  struct Case {
    std::string_view text;
    Fields words;
  };
  const Case cases[] = {
      {"Text1,Text2", {"Text1", "Text2"}},
      {"alpha beta, \"gamma delta\"", {"alpha", "beta", "gamma delta"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},
      {", ", {""}},
      {"", {}},
      {"  ", {}},
      {"Schraube;M8", {"Schraube;M8"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommaTextSplit(c.text), c.words) << c.text;
  }
}

}  // namespace
}  // namespace av
