#include "engine/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace av {
namespace {

using Lines = std::vector<std::string>;

struct LinesCase {
  std::string_view text;
  Lines lines;
};

// string_view literals so that NUL bytes stay part of the text.
using namespace std::string_view_literals;

const LinesCase kCases[] = {
    {""sv, {}},
    {"a"sv, {"a"}},
    {"a\r\nb"sv, {"a", "b"}},
    {"a\rb"sv, {"a", "b"}},
    {"a\nb"sv, {"a", "b"}},
    {"a\n\rb"sv, {"a", "", "b"}},  // LF CR is two breaks
    {"a\n\r"sv, {"a", ""}},        // the CR ends an empty line
    {"a\r\r\nb"sv, {"a", "", "b"}},
    {"a\r\n"sv, {"a"}},  // no empty last line
    {"a\r\n\r\n"sv, {"a", ""}},
    {"\r\n"sv, {""}},
    {"\n\n"sv, {"", ""}},
    {"\r"sv, {""}},
    {" a \t;b\x01"sv, {" a \t;b\x01"}},  // blanks and control bytes stay
    {"ab\0cd\r\nef"sv, {"ab"}},          // a NUL ends the text
    {"\0abc"sv, {}},
    {"a\r\n\0b\r\n"sv, {"a"}},
    {"a\r\0\nb"sv, {"a"}},
    {"\xEF\xBB\xBFx\r\ny"sv, {"\xEF\xBB\xBFx", "y"}},  // bytes, no decoding here
};

TEST(TextLinesTest, CutsLinesByTheRule) {
  for (const LinesCase& c : kCases) {
    const std::string shown(c.text);
    EXPECT_EQ(SplitTextLines(c.text), c.lines) << "text: " << testing::PrintToString(shown);

    std::vector<std::string_view> views{"stale"};
    SplitTextLines(c.text, views);
    EXPECT_EQ(Lines(views.begin(), views.end()), c.lines)
        << "text: " << testing::PrintToString(shown);
  }
}

TEST(TextLinesTest, ViewsPointIntoTheText) {
  const std::string text = "first\r\nsecond\nthird";
  std::vector<std::string_view> lines;
  SplitTextLines(text, lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].data(), text.data());
  EXPECT_EQ(lines[1].data(), text.data() + 7);
  EXPECT_EQ(lines[2].data(), text.data() + 14);
  EXPECT_EQ(lines[2], "third");
}

TEST(TextLinesTest, LongTextWithMixedBreaks) {
  // Many lines with every kind of break, so the scan for each break byte has
  // to catch up with the other many times.
  std::string text;
  Lines expected;
  const char* breaks[] = {"\r\n", "\n", "\r", "\n\r"};
  for (int i = 0; i < 1000; ++i) {
    const std::string line = "line " + std::to_string(i);
    text += line;
    text += breaks[i % 4];
    expected.push_back(line);
    if (i % 4 == 3) expected.emplace_back();  // LF CR: an empty line between
  }
  EXPECT_EQ(SplitTextLines(text), expected);
}

}  // namespace
}  // namespace av
